#include <iostream>

#include "driver.hpp"
#include "reactance/number_text.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const char16_t separator = reactance::RegionalDecimalSeparator();
  const int status = reactance::cli::Run(argc, argv, separator, std::cin, std::cout, std::cerr);
  std::cout.flush();
  return status;
}

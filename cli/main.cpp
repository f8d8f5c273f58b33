#include <iostream>

#include "driver.hpp"

int main(int argc, char** argv) {
  std::ios::sync_with_stdio(false);
  const char16_t separator = reactance::cli::LocaleSeparator();
  const int status = reactance::cli::Run(argc, argv, separator, std::cin, std::cout, std::cerr);
  std::cout.flush();
  return status;
}

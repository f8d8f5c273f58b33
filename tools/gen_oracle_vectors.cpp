// Writes tests/core/oracle_vectors.txt: the x87 unit's results for a set of
// operations and conversions, which every target's core tests check.
//   gen_oracle_vectors > tests/core/oracle_vectors.txt
#include <cstdio>
#include <iostream>

#include "oracle_vectors.hpp"
#include "x87_unit.hpp"

int main() {
  if (!reactance::x87::kHaveX87) {
    std::fputs("gen_oracle_vectors: long double is not the x87 80-bit format here\n", stderr);
    return 1;
  }
  std::cout << reactance::oracle::GenerateVectors();
  return std::cout.good() ? 0 : 1;
}

// Vectors of operations and conversions with the results the x87 unit gives,
// kept in oracle_vectors.txt so that targets without the x87 format check
// against them too. Each line is one vector:
//
//   add|sub|mul|div A B R   R: the result's 20 hex digits, or the fault's name
//   dbl A R D               A rounded into a double: R as extended, D the double's
//                           16 hex digits; or OVERFLOW alone
//   read S R [TEXT]         TEXT read with the separator S: R, or INVALID
//   write S A [TEXT]        A written with the separator S
//
// Values are 20 hex digits: sign and exponent, then the significand.
#pragma once

#include <string>

namespace reactance::oracle {

// The whole vectors file, worked out on the x87 unit (only where it exists).
std::string GenerateVectors();

}  // namespace reactance::oracle

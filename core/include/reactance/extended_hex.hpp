// The bits of an extended value as 20 hex digits: the sign and exponent (4),
// then the significand with its integer bit (16). The exact, lossless form for
// tests, logs and the driver.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "reactance/extended.hpp"

namespace reactance {

// Upper-case digits, such as "4001C90FDAA22168C235" for the value nearest to 2*pi.
std::string ExtendedToHex(const Extended& x);
// Exactly 20 hex digits of either case; nothing for any other text.
std::optional<Extended> ExtendedFromHex(std::string_view hex) noexcept;

}  // namespace reactance

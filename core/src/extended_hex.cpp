/*
 * Converts an Extended to and from a 20-digit hex string. The first four digits hold the
 * sign-and-exponent word and the next sixteen hold the significand, most significant digit first.
 */
#include "reactance/extended_hex.hpp"

#include <cstdint>

namespace reactance {

std::string ExtendedToHex(const Extended& x) {
  constexpr char kDigits[] = "0123456789ABCDEF";
  std::string hex(20, '0');
  std::uint64_t se = x.SignExponent();
  // Digits fill each part from its right end, consuming one nibble per step, so se's low 16 bits
  // end up in hex[0..3].
  for (int i = 3; i >= 0; --i, se >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[se & 0xF];
  std::uint64_t sig = x.Significand();
  for (int i = 19; i >= 4; --i, sig >>= 4) hex[static_cast<std::size_t>(i)] = kDigits[sig & 0xF];
  return hex;
}

// Parsing accepts either letter case. Any length but 20, or any non-hex character, yields nullopt.
std::optional<Extended> ExtendedFromHex(std::string_view hex) noexcept {
  if (hex.size() != 20) return std::nullopt;
  std::uint64_t se = 0, sig = 0;
  for (std::size_t i = 0; i < hex.size(); ++i) {
    const char c = hex[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    // Digits 0..3 are shifted into the sign-and-exponent word and the other sixteen into the
    // significand.
    std::uint64_t& part = i < 4 ? se : sig;
    part = (part << 4) | digit;
  }
  return Extended::FromBits(static_cast<std::uint16_t>(se), sig);
}

}  // namespace reactance

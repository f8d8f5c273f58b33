// What the two writers share: the first estimate of a value's decimal
// exponent, and the layout of the text from its significant digits.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

#include "attributes.hpp"

namespace reactance {

// log10(2) * 2^16, rounded down.
inline constexpr std::int64_t kLog10Of2Times65536 = 19728;

// The number of decimal digits before the point of a value of 2^binary_exponent
// times a significand in [1, 2): floor(binary_exponent * log10(2)) + 1, give
// or take one, which the writers correct.
constexpr int DecimalExponentEstimate(int binary_exponent) noexcept {
  const std::int64_t product = static_cast<std::int64_t>(binary_exponent) * kLog10Of2Times65536;
  return static_cast<int>(product >= 0 ? product / 65536 : -((-product + 65535) / 65536)) + 1;
}

// The longest text a writer makes, "-1,23456789012346E-4932".
inline constexpr std::size_t kLongestNumberText = 23;

// "00" to "99", for writing two digits at a time.
inline constexpr std::array<char16_t, 200> kDigitPairs = [] {
  std::array<char16_t, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char16_t>(u'0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char16_t>(u'0' + i % 10);
  }
  return pairs;
}();

// Writes n in decimal so that it ends just before `end`; returns its start.
inline char16_t* WriteDecimal(std::uint64_t n, char16_t* end) noexcept {
  while (n >= 100) {
    const std::size_t pair = 2 * static_cast<std::size_t>(n % 100);
    n /= 100;
    *--end = kDigitPairs[pair + 1];
    *--end = kDigitPairs[pair];
  }
  if (n >= 10) {
    *--end = kDigitPairs[2 * n + 1];
    *--end = kDigitPairs[2 * n];
  } else {
    *--end = static_cast<char16_t>(u'0' + n);
  }
  return end;
}

// Lays out the text of a value of 0.d1d2...dn * 10^x from its 1 to 15
// significant digits (the last not zero): plain from 0,0001 up to 15 digits
// before the point, else one digit before the point and an exponent. Writes at
// out (room for kLongestNumberText characters) and returns the end.
REACTANCE_ATTRIBUTE(always_inline)
inline char16_t* LayOutDigits(char16_t* out, bool negative, const char16_t* digits, int count,
                              int x, char16_t separator) noexcept {
  if (negative) *out++ = u'-';
  auto put = [&](const char16_t* from, int length) {
    std::copy(from, from + length, out);
    out += length;
  };
  if (x >= -3 && x <= 0) {
    *out++ = u'0';
    *out++ = separator;
    for (int k = 0; k < -x; ++k) *out++ = u'0';
    put(digits, count);
  } else if (x >= 1 && x <= 15) {
    if (count <= x) {
      put(digits, count);
      for (int k = count; k < x; ++k) *out++ = u'0';
    } else {
      put(digits, x);
      *out++ = separator;
      put(digits + x, count - x);
    }
  } else {
    *out++ = digits[0];
    if (count > 1) {
      *out++ = separator;
      put(digits + 1, count - 1);
    }
    *out++ = u'E';
    int shown = x - 1;
    if (shown < 0) {
      *out++ = u'-';
      shown = -shown;
    }
    char16_t exponent_buffer[8];
    char16_t* const exponent_end = exponent_buffer + std::size(exponent_buffer);
    const char16_t* const exponent = WriteDecimal(static_cast<std::uint64_t>(shown), exponent_end);
    put(exponent, static_cast<int>(exponent_end - exponent));
  }
  return out;
}

}  // namespace reactance

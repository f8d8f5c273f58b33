// The writer done the plain way, through the general operations and digit by
// digit: the fast writer's fallback for the values it leaves, and the measure
// the tests hold it to.
#include <algorithm>
#include <cstdint>
#include <string>

#include "number_layout.hpp"
#include "reactance/number_text.hpp"
#include "wide_arith.hpp"

namespace reactance {

std::u16string detail::FormatNumberTextGeneral(const Extended& value, char16_t separator) {
  if (value.IsNaN()) return u"NAN";
  if (value.IsInfinity()) return value.IsNegative() ? u"-INF" : u"INF";

  // Unnormal encodings still have a value; bring them to the normal form first.
  std::uint64_t sig = value.Significand();
  int binary_exponent = (value.ExponentField() == 0 ? 1 : value.ExponentField()) - Extended::kBias;
  if (sig == 0) return u"0";
  while ((sig & kSignificandTop) == 0) {
    sig <<= 1;
    --binary_exponent;
  }
  if (binary_exponent < kMinNormalExponent) return u"0";  // below the normal range

  // Eighteen raw digits: scale |v| to about 10^17..10^18 and round to an integer.
  int d = DecimalExponentEstimate(binary_exponent);
  Extended scaled =
      Extended::FromBits(static_cast<std::uint16_t>(binary_exponent + Extended::kBias), sig);
  ScaleByPowerOfTen(scaled, 18 - d);
  Extended rounded = scaled.RoundedToInteger();
  constexpr std::uint64_t kTenTo18 = 1000000000000000000ULL;
  auto to_integer = [](const Extended& x) {
    const int shift = 63 - (x.ExponentField() - Extended::kBias);
    return x.IsZero() ? 0 : shift >= 64 ? 0 : x.Significand() >> shift;
  };
  std::uint64_t n = to_integer(rounded);
  if (n >= kTenTo18) {
    Extended tenth;
    Extended::Div(Extended::FromUInt64(n), Extended::FromUInt64(10), tenth);
    n = to_integer(tenth.RoundedToInteger());
    ++d;
  }

  char16_t raw[20];
  int count = 0;
  for (std::uint64_t rest = n; rest != 0; rest /= 10) {
    raw[count++] = static_cast<char16_t>(u'0' + rest % 10);
  }
  std::reverse(raw, raw + count);
  int x = count >= 18 ? d : d - 1;

  // Fifteen digits, the sixteenth rounding half up; later raw digits never count.
  int digits = count < 15 ? count : 15;
  if (count > 15 && raw[15] >= u'5') {
    int j = 14;
    while (j >= 0 && raw[j] == u'9') raw[j--] = u'0';
    if (j >= 0) {
      ++raw[j];
    } else {
      raw[0] = u'1';
      digits = 1;
      ++x;
    }
  }
  while (digits > 1 && raw[digits - 1] == u'0') --digits;

  char16_t text[kLongestNumberText];
  const char16_t* const end = LayOutDigits(text, value.IsNegative(), raw, digits, x, separator);
  return std::u16string(text, static_cast<std::size_t>(end - text));
}

}  // namespace reactance

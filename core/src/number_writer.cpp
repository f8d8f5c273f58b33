// The fast writer: the same steps as the plain writer, on integers. The raw
// digits are one 64-bit integer, the correction above 10^18 is its rounded
// tenth (N / 10 has at least three bits below the point in the extended
// format, so rounding it there first never moves it across a half), and the
// text is built in place.
#include <algorithm>
#include <bit>
#include <cstdint>
#include <string>

#include "number_layout.hpp"
#include "power_scaling.hpp"
#include "reactance/number_text.hpp"
#include "wide_arith.hpp"

namespace reactance {
namespace {

// top has at most fifteen digits and is not zero, so at most fourteen trailing
// zeros: 8 + 4 + 2 + 1 covers them, each step taken at most once.
constexpr std::uint64_t kTrailingZeroSteps[] = {100000000, 10000, 100, 10};

}  // namespace

std::u16string FormatNumberText(const Extended& value, char16_t separator) {
  const NumberText text(value, separator);
  return std::u16string(text.View());
}

NumberText::NumberText(const Extended& value, char16_t separator) noexcept {
  auto set = [this](std::u16string_view text) {
    std::copy(text.begin(), text.end(), chars_);
    size_ = text.size();
  };
  // Not the common case; a string of up to 23 characters is all it costs.
  auto general = [&] { set(detail::FormatNumberTextGeneral(value, separator)); };
  if (value.IsSpecial()) {
    general();
    return;
  }
  // Unnormal encodings still have a value; bring them to the normal form first.
  std::uint64_t sig = value.Significand();
  int binary_exponent = (value.ExponentField() == 0 ? 1 : value.ExponentField()) - Extended::kBias;
  if (sig == 0) {
    set(u"0");
    return;
  }
  const int lead = std::countl_zero(sig);
  sig <<= lead;
  binary_exponent -= lead;
  if (binary_exponent < kMinNormalExponent) {
    set(u"0");
    return;
  }  // below the normal range

  int d = DecimalExponentEstimate(binary_exponent);
  NormalParts scaled{false, binary_exponent, sig};
  if (d != 18 && !ScaleNormal(scaled, 18 - d)) {
    general();
    return;
  }
  // About 10^17..10^19, so 56 <= exp <= 63: round to an integer, ties to even.
  if (scaled.exp < 0 || scaled.exp > 63) {
    general();
    return;
  }
  const int drop = 63 - scaled.exp;
  std::uint64_t n = drop == 0 ? scaled.sig : scaled.sig >> drop;
  if (drop != 0) {
    const std::uint64_t rest = scaled.sig << (64 - drop);
    if (rest > kSignificandTop || (rest == kSignificandTop && (n & 1) != 0)) ++n;
  }
  constexpr std::uint64_t kTenTo17 = 100000000000000000ULL;
  if (n >= 10 * kTenTo17) {
    const std::uint64_t tenth = n / 10, last = n % 10;
    n = tenth + (last > 5 || (last == 5 && (tenth & 1) != 0) ? 1 : 0);
    ++d;
  }
  // 18 raw digits, or 17 for some values far below 1.
  if (n < kTenTo17 / 10) {
    general();
    return;
  }
  const bool eighteen = n >= kTenTo17;
  int x = eighteen ? d : d - 1;
  // Fifteen digits, the sixteenth rounding half up; later raw digits never count.
  const std::uint64_t sixteen = eighteen ? n / 100 : n / 10;
  std::uint64_t top = sixteen / 10 + (sixteen % 10 >= 5 ? 1 : 0);
  if (top == 1000000000000000ULL) {  // carried out of the first digit
    top = 1;
    ++x;
  }
  // Trailing zeros off, up to eight, four, two and one at a time: a value with
  // few significant digits (100, 1e15) has up to fourteen, and dividing them
  // off one by one is a chain of fourteen dependent divisions. Most results
  // have none, and one test settles that.
  if (top % 10 == 0) {
    for (const std::uint64_t step : kTrailingZeroSteps) {
      if (top % step == 0) top /= step;
    }
  }
  char16_t digit_buffer[20];
  char16_t* const digits_end = digit_buffer + std::size(digit_buffer);
  const char16_t* const digits = WriteDecimal(top, digits_end);
  const int count = static_cast<int>(digits_end - digits);
  const char16_t* const end = LayOutDigits(chars_, value.IsNegative(), digits, count, x, separator);
  size_ = static_cast<std::size_t>(end - chars_);
}

}  // namespace reactance

#include "reference_number_text.hpp"

#include <cstdint>

#include "reactance/number_text.hpp"

namespace testing_support {

using reactance::Extended;
using reactance::Fault;

namespace {

constexpr bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Decimal digits accumulated from the left, m := m * 10 + digit with each step
// rounded. While m stays below 2^64 every step is exact, so plain integers give
// the same bits much faster; past that the extended operations take over.
class DigitAccumulator {
 public:
  bool Push(unsigned digit) noexcept {
    if (!wide_) {
      if (small_ <= (UINT64_MAX - 9) / 10) {
        small_ = small_ * 10 + digit;
        return true;
      }
      wide_ = true;
      value_ = Extended::FromUInt64(small_);
    }
    static const Extended kTen = Extended::FromUInt64(10);
    return Extended::Mul(value_, kTen, value_) == Fault::kNone &&
           Extended::Add(value_, Extended::FromUInt64(digit), value_) == Fault::kNone;
  }
  Extended Value() const noexcept { return wide_ ? value_ : Extended::FromUInt64(small_); }

 private:
  std::uint64_t small_ = 0;
  bool wide_ = false;
  Extended value_;
};

// The digits after the separator; saturating, since anything beyond the
// scaling range reads as zero anyway.
void CountFractionDigit(std::int64_t& count) noexcept {
  if (count < INT32_MAX) ++count;
}

}  // namespace

bool ReadNumberTextPlainly(std::u16string_view text, char16_t separator, Extended& value) noexcept {
  const std::size_t n = text.size();
  std::size_t i = 0;
  while (i < n && text[i] == u' ') ++i;
  bool negative = false;
  if (i < n && (text[i] == u'+' || text[i] == u'-')) {
    negative = text[i] == u'-';
    ++i;
  }
  DigitAccumulator mantissa;
  bool in_range = true;  // false once the digit value left the extended range
  const std::size_t number_start = i;
  for (; i < n && IsDigit(text[i]); ++i) {
    in_range = in_range && mantissa.Push(text[i] - u'0');
  }
  std::int64_t fraction_digits = 0;
  if (i < n && text[i] == separator) {
    for (++i; i < n && IsDigit(text[i]); ++i) {
      in_range = in_range && mantissa.Push(text[i] - u'0');
      CountFractionDigit(fraction_digits);
    }
  }
  if (i == number_start) return false;
  int exponent = 0;
  if (i < n && (text[i] == u'E' || text[i] == u'e')) {
    ++i;
    bool exponent_negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) {
      exponent_negative = text[i] == u'-';
      ++i;
    }
    // At most four digits count once leading zeros are passed: taking stops
    // right after the digit that brings the value to 500 or more.
    while (i < n && IsDigit(text[i])) {
      exponent = exponent * 10 + (text[i] - u'0');
      ++i;
      if (exponent >= 500) break;
    }
    if (exponent_negative) exponent = -exponent;
  }
  while (i < n && text[i] == u' ') ++i;
  if (i != n || !in_range) return false;

  Extended result = mantissa.Value();
  const std::int64_t e = exponent - fraction_digits;
  if (reactance::ScaleByPowerOfTen(result, e < -5120 ? -5120 : static_cast<int>(e)) !=
      Fault::kNone) {
    return false;
  }
  value = negative ? result.Negated() : result;
  return true;
}

}  // namespace testing_support

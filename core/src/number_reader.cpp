// The fast reader: the reading rules in one pass over the text, with integers
// and the short ways of the arithmetic where they give the same bits as the
// general operations.
#include <array>
#include <bit>
#include <cstdint>
#include <string_view>

#include "attributes.hpp"
#include "digit_window.hpp"
#include "power_scaling.hpp"
#include "reactance/errors.hpp"
#include "reactance/number_text.hpp"
#include "wide_arith.hpp"

namespace reactance {
namespace {

constexpr std::uint32_t kPowersOfTenTo8[9] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};

// What the readers that return a value give for a text that is not a number:
// a NaN, which no reading gives otherwise.
constexpr Extended kNotANumber =
    Extended::FromBits(Extended::kMaxExponentField, 0xC000000000000000ULL);

constexpr bool IsDigit(char16_t c) noexcept { return c >= u'0' && c <= u'9'; }

// Digits taken from the left, m := m * 10 + digit with each step rounded. While
// m stays below 2^64 every step is exact and plain integers do it; past that a
// step is a rounded multiplication by ten and a rounded addition of the digit.
class DigitRun {
 public:
  // Takes the digits at p and returns where they end.
  const char16_t* Take(const char16_t* p, const char16_t* end) noexcept {
    if (wide_) return TakeRounded(p, end);
    while (end - p >= 8 && small_ <= kExactLimitForEight) {
      const LeadingDigits run = ReadLeadingDigits(p);
      small_ = small_ * kPowersOfTenTo8[run.count] + run.value;
      p += run.count;
      if (run.count != 8) return p;
    }
    for (; p != end; ++p) {
      const unsigned digit = static_cast<unsigned>(*p) - u'0';
      if (digit > 9) return p;
      if (small_ > kExactLimit) {
        Widen();
        return TakeRounded(p, end);
      }
      small_ = small_ * 10 + digit;
    }
    return p;
  }

  // False once the digits left the range.
  bool InRange() const noexcept { return !wide_ || m_.exp <= kMaxNormalExponent; }
  bool IsZero() const noexcept { return !wide_ && small_ == 0; }
  Extended Value() const noexcept { return JoinNormal(Parts()); }
  // The value taken apart; not for zero.
  NormalParts Parts() const noexcept {
    if (wide_) return m_;
    const int shift = std::countl_zero(small_);
    return {false, 63 - shift, small_ << shift};
  }

 private:
  static constexpr std::uint64_t kExactLimit = (UINT64_MAX - 9) / 10;
  static constexpr std::uint64_t kExactLimitForEight = (UINT64_MAX - 99999999) / 100000000;

  // The digits past 2^64.
  const char16_t* TakeRounded(const char16_t* p, const char16_t* end) noexcept {
    std::uint64_t sig = m_.sig;
    int exp = m_.exp;
    while (p != end) {
      const unsigned digit = static_cast<unsigned>(*p) - u'0';
      if (digit > 9) break;
      ++p;
      TimesTenRounded(sig, exp);
      // From a last place of 2^5 on, a digit is below half of it and rounds
      // away: the digits after this one only scale.
      if (exp >= 63 + 5) break;
      if (digit != 0) AddRounded(sig, exp, digit);
    }
    for (; p != end && exp <= kMaxNormalExponent; ++p) {
      if (static_cast<unsigned>(*p) - u'0' > 9) break;
      TimesTenRounded(sig, exp);
    }
    // Past the range only the text is checked: the exponent shows it.
    while (p != end && IsDigit(*p)) ++p;
    m_ = {false, exp, sig};
    return p;
  }

  void Widen() noexcept {
    wide_ = true;
    const int shift = std::countl_zero(small_);  // small_ > kExactLimit, so not zero
    m_ = {false, 63 - shift, small_ << shift};
  }

  // m = sig * 2^(exp - 63) is above 2^60 here, and a whole number.
  // m * 10 rounded to nearest, ties to even, as Mul by ten would give it:
  // sig * 10 has 67 or 68 bits and keeps its top 64, that is sig * 5 / 2^k
  // for k = 2 or 3.
  static void TimesTenRounded(std::uint64_t& sig, int& exp) noexcept {
    if (sig >= 0xCCCCCCCCCCCCCCCDULL) {  // sig * 10 >= 2^67
      sig = FiveTimesOverRounded<3>(sig);
      exp += 4;
    } else {
      sig = FiveTimesOverRounded<2>(sig);
      exp += 3;
    }
  }

  // sig * 5 / 2^K to nearest, ties to even, for sig >= 2^63. The rounding never
  // carries out of 64 bits: the quotient is all ones only for
  // sig = (2^67 - 8) / 10, which divides exactly.
  template <int K>
  static std::uint64_t FiveTimesOverRounded(std::uint64_t sig) noexcept {
    constexpr std::uint64_t kMask = (std::uint64_t{1} << K) - 1;
    const std::uint64_t q = (sig >> K) * 5 + ((sig & kMask) * 5 >> K);
    return q + ((kRoundsUp<K> >> (sig & 63)) & 1);
  }

  // Whether sig * 5 / 2^K rounds up depends on sig's last K + 1 bits alone:
  // they give the part that falls off, rest / 2^K, and the parity of the
  // quotient (times five keeps it). Bit j holds the answer for every sig that
  // ends in j, so the answer does not wait for the quotient.
  template <int K>
  static constexpr std::uint64_t kRoundsUp = [] {
    std::uint64_t bits = 0;
    for (unsigned j = 0; j < 64; ++j) {
      const unsigned low = (j & ((1u << K) - 1)) * 5;
      const unsigned odd = ((j >> K) + (low >> K)) & 1;
      const unsigned rest = low & ((1u << K) - 1);
      // Up past half, or at half when the quotient is odd.
      if (2 * rest + odd > (1u << K)) bits |= std::uint64_t{1} << j;
    }
    return bits;
  }();

  // m + digit rounded, for a last place of 2^0..2^4; from 2^5 on a digit is
  // below half the last place and rounds away.
  static void AddRounded(std::uint64_t& sig, int& exp, unsigned digit) noexcept {
    const int last_place = exp - 63;
    // In units of the last place the sum is sig + whole + part / 2^last_place.
    const unsigned whole = digit >> last_place;
    const unsigned part = digit & ((1u << last_place) - 1);
    const std::uint64_t sum = sig + whole;
    // Up past half, or at half when the sum is odd; at a last place of 2^0
    // there is no part.
    const bool up = 2 * part + static_cast<unsigned>(sum & 1) > (1u << last_place);
    if (sum >= sig && sum + up != 0) {
      sig = sum + up;
      return;
    }
    // Carried out of 64 bits: the exact sum in 128 bits, rounded at the next
    // place up.
    std::uint64_t top = last_place == 0 ? 0 : sig >> (64 - last_place);
    std::uint64_t bottom = (sig << last_place) + digit;
    if (bottom < digit) ++top;
    const int lead = top != 0 ? std::countl_zero(top) : 64;
    if (lead == 64) {
      top = bottom;
      bottom = 0;
    } else if (lead != 0) {
      top = (top << lead) | (bottom >> (64 - lead));
      bottom <<= lead;
    }
    NormalParts m;
    RoundNormal(top, bottom, false, 127 - lead, m);  // never fails: m only grows
    sig = m.sig;
    exp = m.exp;
  }

  std::uint64_t small_ = 0;
  bool wide_ = false;
  NormalParts m_;
};

// Scaling by the general operations, for values that leave the normal range
// on the way; kNotANumber when it faults. By value, so that the readers keep
// their values in registers.
REACTANCE_ATTRIBUTE(noinline)
Extended ScaledOrNaN(Extended x, std::int64_t e) noexcept {
  if (ScaleByPowerOfTen(x, e < -kScalingLimit ? -kScalingLimit : static_cast<int>(e)) !=
      Fault::kNone) {
    return kNotANumber;
  }
  return x;
}

// The digits at p appended to n; returns where they stop. Past 19 digits in
// all n wraps round, and the caller, counting, does not use it.
inline const char16_t* TakeDigitsWrapping(const char16_t* p, const char16_t* end,
                                          std::uint64_t& n) noexcept {
  while (end - p >= 8) {
    const LeadingDigits run = ReadLeadingDigits(p);
    n = n * kPowersOfTenTo8[run.count] + run.value;
    p += run.count;
    if (run.count != 8) return p;
  }
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned>(*p) - u'0';
    if (digit > 9) break;
    n = n * 10 + digit;
  }
  return p;
}

// Opening spaces and a sign; returns where the number proper starts. The
// readers look for them only when a text does not open with a digit, which is
// seldom.
inline const char16_t* SkipSpacesAndSign(const char16_t* p, const char16_t* end,
                                         bool& negative) noexcept {
  while (p != end && *p == u' ') ++p;
  if (p != end && (*p == u'+' || *p == u'-')) {
    negative = *p == u'-';
    ++p;
  }
  return p;
}

// The exponent part and the closing spaces at p; false when anything else
// follows them.
inline bool ReadExponentToEnd(const char16_t* p, const char16_t* end, int& exponent) noexcept {
  exponent = 0;
  if (p != end && (*p == u'E' || *p == u'e')) {
    ++p;
    bool exponent_negative = false;
    if (p != end && (*p == u'+' || *p == u'-')) {
      exponent_negative = *p == u'-';
      ++p;
    }
    // Taking stops right after the digit that brings the value to 500 or more.
    while (p != end) {
      const unsigned digit = static_cast<unsigned>(*p) - u'0';
      if (digit > 9) break;
      exponent = exponent * 10 + static_cast<int>(digit);
      ++p;
      if (exponent >= 500) break;
    }
    if (exponent_negative) exponent = -exponent;
  }
  while (p != end && *p == u' ') ++p;
  return p == end;
}

enum class ShortReading { kValue, kNotANumber, kTooLong, kOutOfNormalRange };

// What kOutOfNormalRange leaves to the general scaling: the reading is
// n * 10^e, negated when negative (n is not zero).
struct ShortDigits {
  std::uint64_t n;
  int e;
  bool negative;
};

// The common texts, with at most 19 digits in all: those make an exact
// integer, and the reading is that integer scaled. Longer digit runs are left
// to the full reader, which gives the same bits for these.
REACTANCE_ATTRIBUTE(always_inline)
inline ShortReading ReadShortNumberText(const char16_t* p, const char16_t* const end,
                                        char16_t separator, Extended& value,
                                        ShortDigits& scaled) noexcept {
  bool negative = false;
  const char16_t* number_start = p;
  std::uint64_t n = 0;
  p = TakeDigitsWrapping(p, end, n);
  if (p == number_start) {
    number_start = p = SkipSpacesAndSign(p, end, negative);
    p = TakeDigitsWrapping(p, end, n);
  }
  std::ptrdiff_t digits = p - number_start;
  int fraction_digits = 0;
  if (p != end && *p == separator) {
    const char16_t* const fraction_start = ++p;
    p = TakeDigitsWrapping(p, end, n);
    fraction_digits = static_cast<int>(p - fraction_start);
    digits += fraction_digits;
  }
  if (digits > 19) return ShortReading::kTooLong;  // more than an exact integer holds
  if (p == number_start) return ShortReading::kNotANumber;
  int exponent;
  if (!ReadExponentToEnd(p, end, exponent)) return ShortReading::kNotANumber;

  if (n == 0) {  // zero stays +0 whatever the scaling
    value = negative ? Extended().Negated() : Extended();
    return ShortReading::kValue;
  }
  const int e = exponent - fraction_digits;  // |e| < 5020
  const int shift = std::countl_zero(n);
  NormalParts m{false, 63 - shift, n << shift};
  if (e == 0 || ScaleNormal(m, e)) {
    m.sign = negative;
    value = JoinNormal(m);
    return ShortReading::kValue;
  }
  scaled = {n, e, negative};
  return ShortReading::kOutOfNormalRange;
}

// The readings that leave the normal range on the way: n * 10^e scaled the
// general way, negated when negative; kNotANumber when that faults. Out of line
// and by value, so that the short reader keeps nothing across the call.
REACTANCE_ATTRIBUTE(noinline)
Extended ScaledGenerally(std::uint64_t n, int e, bool negative) noexcept {
  const Extended result = ScaledOrNaN(Extended::FromUInt64(n), e);
  return negative && !result.IsNaN() ? result.Negated() : result;
}

// The full reader, for any number of digits: those past 2^64 are rounded in.
// kNotANumber when the text is not one.
REACTANCE_ATTRIBUTE(always_inline)
inline Extended ReadFullNumberText(const char16_t* p, const char16_t* const end,
                                   char16_t separator) noexcept {
  bool negative = false;
  const char16_t* number_start = p;
  DigitRun digits;
  p = digits.Take(p, end);
  if (p == number_start) {
    number_start = p = SkipSpacesAndSign(p, end, negative);
    p = digits.Take(p, end);
  }
  std::int64_t fraction_digits = 0;
  if (p != end && *p == separator) {
    const char16_t* const fraction_start = ++p;
    p = digits.Take(p, end);
    fraction_digits = p - fraction_start;
  }
  if (p == number_start) return kNotANumber;
  int exponent;
  if (!ReadExponentToEnd(p, end, exponent) || !digits.InRange()) return kNotANumber;

  Extended result;  // zero stays +0 whatever the scaling
  if (!digits.IsZero()) {
    const std::int64_t e = exponent - fraction_digits;
    NormalParts m = digits.Parts();
    if (e == 0 ||
        (e > -kScalingLimit && e < kScalingLimit && ScaleNormal(m, static_cast<int>(e)))) {
      m.sign = negative;
      return JoinNormal(m);
    }
    result = ScaledOrNaN(digits.Value(), e);
    if (result.IsNaN()) return kNotANumber;
  }
  return negative ? result.Negated() : result;
}

// Out of line: building the error in the reader itself costs every reading a
// stack guard and a larger frame.
REACTANCE_ATTRIBUTE(noinline)
REACTANCE_ATTRIBUTE(cold) [[noreturn]] void ThrowNotANumber(std::u16string_view text) {
  throw EConvertError::ForText(text);
}

}  // namespace

// What the reader does with a text that is not a number, the one difference
// between the two entry points.
struct detail::RaiseError {
  [[noreturn]] static Extended NotANumber(std::u16string_view text) { ThrowNotANumber(text); }
  static Extended Checked(const Extended& reading, std::u16string_view text) {
    if (reading.IsNaN()) ThrowNotANumber(text);
    return reading;
  }
};
struct detail::GiveNotANumber {
  static Extended NotANumber(std::u16string_view) noexcept { return kNotANumber; }
  static Extended Checked(const Extended& reading, std::u16string_view) noexcept { return reading; }
};

// The stages of the reader past the short whole numbers. Each hands its
// outcome to OnError itself, so that the entry point hands a text on without a
// frame of its own.

namespace {

template <class OnError>
REACTANCE_ATTRIBUTE(noinline)
Extended ScaledGenerallyChecked(std::uint64_t n, int e, bool negative, std::u16string_view text) {
  return OnError::Checked(ScaledGenerally(n, e, negative), text);
}

}  // namespace

// Long texts go straight to the full reader.
template <class OnError>
REACTANCE_ATTRIBUTE(noinline)
Extended detail::ReadLongText(std::u16string_view text, char16_t separator) {
  return OnError::Checked(ReadFullNumberText(text.data(), text.data() + text.size(), separator),
                          text);
}

// The short reader in full. Every way out of it that needs more work returns
// what another function gives, so that none of the reader's state is kept
// across a call.
template <class OnError>
REACTANCE_ATTRIBUTE(noinline)
Extended detail::ReadShortText(std::u16string_view text, char16_t separator) {
  Extended value;
  ShortDigits scaled;
  switch (ReadShortNumberText(text.data(), text.data() + text.size(), separator, value, scaled)) {
    case ShortReading::kValue:
      return value;
    case ShortReading::kNotANumber:
      return OnError::NotANumber(text);
    case ShortReading::kOutOfNormalRange:
      return ScaledGenerallyChecked<OnError>(scaled.n, scaled.e, scaled.negative, text);
    case ShortReading::kTooLong:
      break;
  }
  return ReadLongText<OnError>(text, separator);
}

template Extended detail::ReadShortText<detail::RaiseError>(std::u16string_view, char16_t);
template Extended detail::ReadShortText<detail::GiveNotANumber>(std::u16string_view, char16_t);
template Extended detail::ReadLongText<detail::RaiseError>(std::u16string_view, char16_t);
template Extended detail::ReadLongText<detail::GiveNotANumber>(std::u16string_view, char16_t);

}  // namespace reactance

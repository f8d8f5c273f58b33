#include "reactance/number_text.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <clocale>
#include <cstdint>
#include <cstring>
#include <string>

#include "reactance/errors.hpp"
#include "reactance/utf.hpp"
#include "wide_arith.hpp"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace reactance {
namespace {

#include "pow10_tables.inc"

// Each table of powers in the form one way of scaling takes it, worked out
// once, at compile time.
template <std::size_t N, typename Form>
constexpr auto EachPower(const Extended (&powers)[N], Form form) {
  std::array<decltype(form(powers[0])), N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = form(powers[i]);
  return out;
}

// The general scaling down divides by the same few constants over and over,
// with their reciprocals.
constexpr auto kSmallDivisors = EachPower(kSmallPowers, Prepare);
constexpr auto kMiddleDivisors = EachPower(kMiddlePowers, Prepare);
constexpr auto kLargeDivisors = EachPower(kLargePowers, Prepare);

// The short way of scaling takes the powers apart.
constexpr auto kSplit = [](const Extended& power) {
  NormalParts parts;
  SplitNormal(power, parts);
  return parts;
};
constexpr auto kSmallParts = EachPower(kSmallPowers, kSplit);
constexpr auto kMiddleParts = EachPower(kMiddlePowers, kSplit);
constexpr auto kLargeParts = EachPower(kLargePowers, kSplit);
constexpr auto kSmallDivisorParts = EachPower(kSmallPowers, PrepareNormal);
constexpr auto kMiddleDivisorParts = EachPower(kMiddlePowers, PrepareNormal);
constexpr auto kLargeDivisorParts = EachPower(kLargePowers, PrepareNormal);

std::atomic<char16_t> g_separator{u'.'};

// The scaling steps of ScaleByPowerOfTen for 0 < |e| < 5120 on a normal value,
// the short way: false as soon as a step leaves the normal range (m is then
// spoiled, and the caller starts again from its value the general way).
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool
ScaleNormal(NormalParts& m, int e) noexcept {
  const unsigned k = static_cast<unsigned>(e > 0 ? e : -e);
  if (k < 32) {  // one step, the usual case
    return e > 0 ? MultiplyNormal(m, kSmallParts[k], m) : DivideNormal(m, kSmallDivisorParts[k], m);
  }
  const unsigned small = k % 32, middle = (k / 32) % 16, large = k / 512;
  // Multiplying or dividing by 10^0 is exact, so that step can be left out.
  if (e > 0) {
    return (small == 0 || MultiplyNormal(m, kSmallParts[small], m)) &&
           (middle == 0 || MultiplyNormal(m, kMiddleParts[middle - 1], m)) &&
           (large == 0 || MultiplyNormal(m, kLargeParts[large - 1], m));
  }
  return (small == 0 || DivideNormal(m, kSmallDivisorParts[small], m)) &&
         (middle == 0 || DivideNormal(m, kMiddleDivisorParts[middle - 1], m)) &&
         (large == 0 || DivideNormal(m, kLargeDivisorParts[large - 1], m));
}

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

void SetDecimalSeparator(char16_t separator) noexcept {
  g_separator.store(separator, std::memory_order_relaxed);
}

char16_t DecimalSeparator() noexcept { return g_separator.load(std::memory_order_relaxed); }

char16_t SeparatorForSymbol(std::u16string_view symbol) noexcept {
  return symbol.size() == 1 ? symbol[0] : u'.';
}

std::span<const Extended> SmallPowersOfTen() noexcept { return kSmallPowers; }
std::span<const Extended> MiddlePowersOfTen() noexcept { return kMiddlePowers; }
std::span<const Extended> LargePowersOfTen() noexcept { return kLargePowers; }

Fault ScaleByPowerOfTen(Extended& x, int e) noexcept {
  if (e == 0) return Fault::kNone;
  if (e <= -5120) {
    x = Extended();
    return Fault::kNone;
  }
  if (e >= 5120) return Fault::kInvalidOp;  // beyond the tables; no reading or writing gets here
  NormalParts m;
  if (SplitNormal(x, m) && ScaleNormal(m, e)) {
    x = JoinNormal(m);
    return Fault::kNone;
  }
  const unsigned k = static_cast<unsigned>(e > 0 ? e : -e);
  const unsigned small = k % 32, middle = (k / 32) % 16, large = k / 512;
  Fault fault = Fault::kNone;
  if (e > 0) {
    if (small != 0) fault = Extended::Mul(x, kSmallPowers[small], x);
    if (fault == Fault::kNone && middle != 0) {
      fault = Extended::Mul(x, kMiddlePowers[middle - 1], x);
    }
    if (fault == Fault::kNone && large != 0) fault = Extended::Mul(x, kLargePowers[large - 1], x);
  } else {
    if (small != 0) fault = Extended::DivPrepared(x, kSmallDivisors[small], x);
    if (fault == Fault::kNone && middle != 0) {
      fault = Extended::DivPrepared(x, kMiddleDivisors[middle - 1], x);
    }
    if (fault == Fault::kNone && large != 0) {
      fault = Extended::DivPrepared(x, kLargeDivisors[large - 1], x);
    }
  }
  return fault;
}

namespace {

constexpr std::uint32_t kPowersOfTenTo8[9] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};

// What the readers that return a value give for a text that is not a number:
// a NaN, which no reading gives otherwise.
constexpr Extended kNotANumber =
    Extended::FromBits(Extended::kMaxExponentField, 0xC000000000000000ULL);

// The digits that open the eight UTF-16 code units at p: how many (0..8), and
// their value.
struct LeadingDigits {
  unsigned count;
  std::uint32_t value;
};

#if defined(__SSE2__)
// The constant vectors of a digit window, one row each.
enum WindowConstant { kZeroChars, kNines, kTensAndOnes, kHundredsAndOnes, kTenThousandsAndOnes };
alignas(16) constexpr std::int16_t kWindowConstants[5][8] = {
    {u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0'},
    {9, 9, 9, 9, 9, 9, 9, 9},
    {10, 1, 10, 1, 10, 1, 10, 1},
    {100, 1, 100, 1, 100, 1, 100, 1},
    {10000, 1, 10000, 1, 10000, 1, 10000, 1}};

// Where the window constants are read. Hidden from the compiler, they are read
// from memory by the instructions that use them. Seen, they are set up in
// registers at the start of every reader, and most texts have too few windows
// to pay for that.
inline const __m128i* WindowConstants() noexcept {
  const __m128i* constants = reinterpret_cast<const __m128i*>(kWindowConstants);
#if defined(__GNUC__)
  __asm__("" : "+r"(constants));
#endif
  return constants;
}
#endif

inline LeadingDigits ReadLeadingDigits(const char16_t* p) noexcept {
#if defined(__SSE2__)
  const __m128i* const k = WindowConstants();
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i digits = _mm_sub_epi16(chars, _mm_load_si128(k + kZeroChars));
  // Less '0', a digit is at most 9; anything else is above 9 or wraps round.
  const __m128i excess = _mm_subs_epu16(digits, _mm_load_si128(k + kNines));
  const unsigned is_digit =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(excess, _mm_setzero_si128())));
  const unsigned count = static_cast<unsigned>(std::countr_one(is_digit)) / 2;
  if (count != 8) {
    // Lanes past the run count as zeros: the sum below is then the run's
    // value times 10^(8 - count).
    alignas(16) static constexpr std::uint16_t kKeep[16] = {
        0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0};
    digits =
        _mm_and_si128(digits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 8 - count)));
  }
  // Pairs, fours, then the eight, the first digit weighing most.
  __m128i sum = _mm_madd_epi16(digits, _mm_load_si128(k + kTensAndOnes));
  sum = _mm_packs_epi32(sum, sum);
  sum = _mm_madd_epi16(sum, _mm_load_si128(k + kHundredsAndOnes));
  sum = _mm_packs_epi32(sum, sum);
  sum = _mm_madd_epi16(sum, _mm_load_si128(k + kTenThousandsAndOnes));
  std::uint32_t value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
  if (count != 8) {
    // An exact division by 10^k: by 2^k with a shift, then by 5^k as a
    // multiplication by its inverse modulo 2^32.
    static constexpr auto kInverseOfFiveTo = [] {
      std::array<std::uint32_t, 9> inverses{};
      std::uint32_t power = 1;
      for (std::uint32_t& inverse : inverses) {
        // An odd number is its own inverse modulo 8, and each Newton step
        // doubles the bits that are right.
        std::uint32_t x = power;
        for (int step = 0; step < 4; ++step) x *= 2 - power * x;
        inverse = x;
        power *= 5;
      }
      return inverses;
    }();
    const unsigned k = 8 - count;
    value = (value >> k) * kInverseOfFiveTo[k];
  }
  return {count, value};
#else
  std::uint32_t sum = 0;
  unsigned count = 0;
  for (; count < 8; ++count) {
    const unsigned digit = static_cast<unsigned>(p[count]) - u'0';
    if (digit > 9) break;
    sum = sum * 10 + digit;
  }
  return {count, sum};
#endif
}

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
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
Extended
ScaledOrNaN(Extended x, std::int64_t e) noexcept {
  if (ScaleByPowerOfTen(x, e < -5120 ? -5120 : static_cast<int>(e)) != Fault::kNone) {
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

// Past 24 code units a text more often than not has more than 19 digits: the
// short reader leaves those to the full one.
constexpr std::size_t kLongestShortText = 24;

#if defined(__GNUC__)
[[gnu::noinline]]
#endif
Extended
ReadLongNumberText(const char16_t* p, const char16_t* end, char16_t separator) noexcept;

// The common texts, with at most 19 digits in all: those make an exact
// integer, and the reading is that integer scaled. Longer digit runs are left
// to the full reader, which gives the same bits for these.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline ShortReading
ReadShortNumberText(const char16_t* p, const char16_t* const end, char16_t separator,
                    Extended& value, ShortDigits& scaled) noexcept {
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

// Whole numbers of up to three digits, the most common field texts: false for
// any other text.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool
ReadShortWholeNumber(std::u16string_view text, Extended& value) noexcept {
  if (text.size() - 1 >= 3) return false;
  std::uint32_t whole = 0;
  for (const char16_t c : text) {
    const unsigned digit = static_cast<unsigned>(c) - u'0';
    if (digit > 9) return false;
    whole = whole * 10 + digit;
  }
  value = Extended::FromUInt64(whole);
  return true;
}

// The readings that leave the normal range on the way: n * 10^e scaled the
// general way, negated when negative; kNotANumber when that faults. Out of line
// and by value, so that the short reader keeps nothing across the call.
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
Extended
ScaledGenerally(std::uint64_t n, int e, bool negative) noexcept {
  const Extended result = ScaledOrNaN(Extended::FromUInt64(n), e);
  return negative && !result.IsNaN() ? result.Negated() : result;
}

// A reading that came back as a value or kNotANumber, as the bool readers
// give it: false for kNotANumber, value left untouched.
inline bool TakeIfANumber(const Extended& reading, Extended& value) noexcept {
  if (reading.IsNaN()) return false;
  value = reading;
  return true;
}

// Any text, the short ways first.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline bool
ReadOtherNumberText(std::u16string_view text, char16_t separator, Extended& value) noexcept {
  const char16_t* const p = text.data();
  const char16_t* const end = p + text.size();
  if (text.size() <= kLongestShortText) {
    ShortDigits scaled;
    switch (ReadShortNumberText(p, end, separator, value, scaled)) {
      case ShortReading::kValue:
        return true;
      case ShortReading::kNotANumber:
        return false;
      case ShortReading::kOutOfNormalRange:
        return TakeIfANumber(ScaledGenerally(scaled.n, scaled.e, scaled.negative), value);
      case ShortReading::kTooLong:
        break;
    }
  }
  return TakeIfANumber(ReadLongNumberText(p, end, separator), value);
}

// The reading rules in one pass over the text, with integers and the short
// ways of the arithmetic where they give the same bits as the general
// operations; detail::TryParseNumberTextGeneral is the plain version.
inline bool ReadNumberText(std::u16string_view text, char16_t separator, Extended& value) noexcept {
  return ReadShortWholeNumber(text, value) || ReadOtherNumberText(text, separator, value);
}

// The full reader, for any number of digits: those past 2^64 are rounded in.
// kNotANumber when the text is not one. Written out in ReadLongNumberText and
// again in ParseLongNumberText, which then needs no call of its own.
#if defined(__GNUC__)
[[gnu::always_inline]]
#endif
inline Extended
ReadFullNumberText(const char16_t* p, const char16_t* const end, char16_t separator) noexcept {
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
    if (e == 0 || (e > -5120 && e < 5120 && ScaleNormal(m, static_cast<int>(e)))) {
      m.sign = negative;
      return JoinNormal(m);
    }
    result = ScaledOrNaN(digits.Value(), e);
    if (result.IsNaN()) return kNotANumber;
  }
  return negative ? result.Negated() : result;
}

Extended ReadLongNumberText(const char16_t* p, const char16_t* const end,
                            char16_t separator) noexcept {
  return ReadFullNumberText(p, end, separator);
}

// Out of line: building the error in the reader itself costs every reading a
// stack guard and a larger frame.
#if defined(__GNUC__)
[[gnu::noinline, gnu::cold]]
#endif
[[noreturn]] void
ThrowNotANumber(std::u16string_view text) {
  throw EConvertError::ForText(text);
}

// A reading that came back as a value or kNotANumber, with the error raised
// for kNotANumber.
inline Extended ValueOrThrow(const Extended& reading, std::u16string_view text) {
  if (reading.IsNaN()) ThrowNotANumber(text);
  return reading;
}

// What the short whole numbers leave: long texts go straight to the full
// reader, the others try the short one first. Each raises the error itself, so
// that ParseNumberText hands a text on without a frame of its own.
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
Extended
ParseLongNumberText(std::u16string_view text) {
  return ValueOrThrow(
      ReadFullNumberText(text.data(), text.data() + text.size(), DecimalSeparator()), text);
}

#if defined(__GNUC__)
[[gnu::noinline]]
#endif
Extended
ScaledGenerallyOrThrow(std::uint64_t n, int e, bool negative, std::u16string_view text) {
  return ValueOrThrow(ScaledGenerally(n, e, negative), text);
}

// The short reader in full. Every way out of it that needs more work returns
// what another function gives, so that none of the reader's state is kept
// across a call.
#if defined(__GNUC__)
[[gnu::noinline]]
#endif
Extended
ParseOtherNumberText(std::u16string_view text) {
  Extended value;
  ShortDigits scaled;
  switch (ReadShortNumberText(text.data(), text.data() + text.size(), DecimalSeparator(), value,
                              scaled)) {
    case ShortReading::kValue:
      return value;
    case ShortReading::kNotANumber:
      ThrowNotANumber(text);
    case ShortReading::kOutOfNormalRange:
      return ScaledGenerallyOrThrow(scaled.n, scaled.e, scaled.negative, text);
    case ShortReading::kTooLong:
      break;
  }
  return ParseLongNumberText(text);
}

}  // namespace

bool TryParseNumberText(std::u16string_view text, Extended& value) noexcept {
  return ReadNumberText(text, DecimalSeparator(), value);
}

bool detail::TryParseNumberTextGeneral(std::u16string_view text, char16_t separator,
                                       Extended& value) noexcept {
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
  if (ScaleByPowerOfTen(result, e < -5120 ? -5120 : static_cast<int>(e)) != Fault::kNone) {
    return false;
  }
  value = negative ? result.Negated() : result;
  return true;
}

Extended ParseNumberText(std::u16string_view text) {
  // The short whole numbers return before the frame of the full reader is set
  // up.
  Extended value;
  if (ReadShortWholeNumber(text, value)) return value;
  return text.size() > kLongestShortText ? ParseLongNumberText(text) : ParseOtherNumberText(text);
}

std::u16string detail::FormatNumberTextGeneral(const Extended& value) {
  if (value.IsNaN()) return u"NAN";
  if (value.IsInfinity()) return value.IsNegative() ? u"-INF" : u"INF";

  // Unnormal encodings still have a value; bring them to the normal form first.
  std::uint64_t sig = value.Significand();
  int binary_exponent = (value.ExponentField() == 0 ? 1 : value.ExponentField()) - Extended::kBias;
  if (sig == 0) return u"0";
  while ((sig & 0x8000000000000000ULL) == 0) {
    sig <<= 1;
    --binary_exponent;
  }
  if (binary_exponent < 1 - Extended::kBias) return u"0";  // below the normal range

  // Eighteen raw digits: scale |v| to about 10^17..10^18 and round to an integer.
  const std::int64_t product = static_cast<std::int64_t>(binary_exponent) * 19728;
  int d = static_cast<int>(product >= 0 ? product / 65536 : -((-product + 65535) / 65536)) + 1;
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

  char raw[20];
  int count = 0;
  for (std::uint64_t rest = n; rest != 0; rest /= 10)
    raw[count++] = static_cast<char>('0' + rest % 10);
  for (int a = 0, b = count - 1; a < b; ++a, --b) std::swap(raw[a], raw[b]);
  int x = count >= 18 ? d : d - 1;

  // Fifteen digits, the sixteenth rounding half up; later raw digits never count.
  int digits = count < 15 ? count : 15;
  if (count > 15 && raw[15] >= '5') {
    int j = 14;
    while (j >= 0 && raw[j] == '9') raw[j--] = '0';
    if (j >= 0) {
      ++raw[j];
    } else {
      raw[0] = '1';
      digits = 1;
      ++x;
    }
  }
  while (digits > 1 && raw[digits - 1] == '0') --digits;

  const char16_t separator = DecimalSeparator();
  std::u16string out;
  out.reserve(24);
  if (value.IsNegative()) out += u'-';
  auto put_digits = [&](int from, int to) {
    for (int j = from; j < to; ++j) out += static_cast<char16_t>(raw[j]);
  };
  if (x >= -3 && x <= 0) {
    out += u'0';
    out += separator;
    out.append(static_cast<std::size_t>(-x), u'0');
    put_digits(0, digits);
  } else if (x >= 1 && x <= 15) {
    if (digits <= x) {
      put_digits(0, digits);
      out.append(static_cast<std::size_t>(x - digits), u'0');
    } else {
      put_digits(0, x);
      out += separator;
      put_digits(x, digits);
    }
  } else {
    put_digits(0, 1);
    if (digits > 1) {
      out += separator;
      put_digits(1, digits);
    }
    out += u'E';
    int shown = x - 1;
    if (shown < 0) {
      out += u'-';
      shown = -shown;
    }
    char exponent_digits[8];
    int m = 0;
    do {
      exponent_digits[m++] = static_cast<char>('0' + shown % 10);
      shown /= 10;
    } while (shown != 0);
    while (m > 0) out += static_cast<char16_t>(exponent_digits[--m]);
  }
  return out;
}

namespace {

// "00" to "99", for writing two digits at a time.
constexpr std::array<char16_t, 200> kDigitPairs = [] {
  std::array<char16_t, 200> pairs{};
  for (int i = 0; i < 100; ++i) {
    pairs[static_cast<std::size_t>(2 * i)] = static_cast<char16_t>(u'0' + i / 10);
    pairs[static_cast<std::size_t>(2 * i + 1)] = static_cast<char16_t>(u'0' + i % 10);
  }
  return pairs;
}();

// Writes n > 0 in decimal so that it ends just before `end`; returns its start.
char16_t* WriteDecimal(std::uint64_t n, char16_t* end) noexcept {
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

}  // namespace

// The same steps as the general version, on integers: the raw digits are one
// 64-bit integer, the correction above 10^18 is its rounded tenth (N / 10 has
// at least three bits below the point in the extended format, so rounding it
// there first never moves it across a half), and the text is built in place.
std::u16string FormatNumberText(const Extended& value) {
  const NumberText text(value);
  return std::u16string(text.View());
}

NumberText::NumberText(const Extended& value) noexcept {
  auto set = [this](std::u16string_view text) {
    std::copy(text.begin(), text.end(), chars_);
    size_ = text.size();
  };
  // Not the common case; a string of up to 23 characters is all it costs.
  auto general = [&] { set(detail::FormatNumberTextGeneral(value)); };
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

  const std::int64_t product = static_cast<std::int64_t>(binary_exponent) * 19728;
  int d = static_cast<int>(product >= 0 ? product / 65536 : -((-product + 65535) / 65536)) + 1;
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
    if (rest > 0x8000000000000000ULL || (rest == 0x8000000000000000ULL && (n & 1) != 0)) ++n;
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
  while (top % 10 == 0) top /= 10;
  char16_t digit_buffer[20];
  char16_t* const digits_end = digit_buffer + std::size(digit_buffer);
  const char16_t* const digits = WriteDecimal(top, digits_end);
  const int count = static_cast<int>(digits_end - digits);

  const char16_t separator = DecimalSeparator();
  char16_t* out = chars_;
  if (value.IsNegative()) *out++ = u'-';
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
  size_ = static_cast<std::size_t>(out - chars_);
}

}  // namespace reactance

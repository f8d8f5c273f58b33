#include "reactance/number_text.hpp"

#include <array>
#include <atomic>
#include <bit>
#include <clocale>
#include <cstdint>
#include <string>

#include "reactance/errors.hpp"
#include "reactance/utf.hpp"
#include "wide_arith.hpp"

namespace reactance {
namespace {

#include "pow10_tables.inc"

// Scaling down divides by the same few constants over and over, so their
// reciprocals are worked out once, at compile time.
template <std::size_t N>
constexpr std::array<PreparedDivisor, N> PrepareAll(const Extended (&powers)[N]) {
  std::array<PreparedDivisor, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = Prepare(powers[i]);
  return out;
}
constexpr auto kSmallDivisors = PrepareAll(kSmallPowers);
constexpr auto kMiddleDivisors = PrepareAll(kMiddlePowers);
constexpr auto kLargeDivisors = PrepareAll(kLargePowers);

std::atomic<char16_t> g_separator{u'.'};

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
  const unsigned k = static_cast<unsigned>(e > 0 ? e : -e);
  const unsigned small = k % 32, middle = (k / 32) % 16, large = k / 512;
  // Multiplying or dividing by 10^0 is exact, so that step can be left out.
  Fault fault = Fault::kNone;
  if (e > 0) {
    if (small != 0) fault = Extended::Mul(x, kSmallPowers[small], x);
    if (fault == Fault::kNone && middle != 0)
      fault = Extended::Mul(x, kMiddlePowers[middle - 1], x);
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

// m / 10^k for an integer m >= 1 and 1 <= k <= 19, rounded exactly as the
// general division rounds it. The quotient is always a normal number, which
// leaves out every special case of the general operation.
Extended DividePlainDecimal(std::uint64_t m, unsigned k) noexcept {
  constexpr std::uint64_t kTop = 0x8000000000000000ULL;
  const PreparedDivisor& divisor = kSmallDivisors[k];
  const std::uint64_t v = divisor.value.Significand();
  const int shift = std::countl_zero(m);
  std::uint64_t rem = m << shift;
  const bool leading = rem >= v;
  if (leading) rem -= v;
  std::uint64_t sig = DivideWideByReciprocal(rem, 0, v, divisor.reciprocal, rem);
  int exponent =
      (63 - shift) - (divisor.value.ExponentField() - Extended::kBias) - (leading ? 0 : 1);
  // What is left, rem / v, decides the rounding: at least a half, and beyond it.
  const std::uint64_t complement = v - rem;
  const bool half = rem >= complement;
  bool guard = half;
  bool rest = half ? rem != complement : rem != 0;
  if (leading) {
    guard = (sig & 1) != 0;
    rest = rem != 0;
    sig = (sig >> 1) | kTop;
  }
  if (guard && (rest || (sig & 1) != 0) && ++sig == 0) {
    sig = kTop;
    ++exponent;
  }
  return Extended::FromBits(static_cast<std::uint16_t>(exponent + Extended::kBias), sig);
}

// The usual field text: an optional "-", at most 19 digits with at most one
// separator among them, nothing else. Its digit value is exact in 64 bits, so
// the reading rules come down to one scaling step. Returns false for anything
// else, which the general reader then handles.
bool TryParsePlainDecimal(std::u16string_view text, char16_t separator, Extended& value) noexcept {
  std::size_t i = 0;
  const std::size_t n = text.size();
  const bool negative = n != 0 && text[0] == u'-';
  if (negative) i = 1;
  if (n - i > 20 || n == i) return false;
  std::uint64_t digits = 0;
  int fraction_digits = -1;  // -1 until the separator is seen
  for (; i < n; ++i) {
    const char16_t c = text[i];
    if (IsDigit(c)) {
      digits = digits * 10 + static_cast<unsigned>(c - u'0');
      if (fraction_digits >= 0) ++fraction_digits;
    } else if (c == separator && fraction_digits < 0) {
      fraction_digits = 0;
    } else {
      return false;
    }
  }
  const std::size_t digit_count = n - (negative ? 1 : 0) - (fraction_digits >= 0 ? 1 : 0);
  if (digit_count == 0 || digit_count > 19) return false;
  const Extended result = fraction_digits > 0 && digits != 0
                              ? DividePlainDecimal(digits, static_cast<unsigned>(fraction_digits))
                              : Extended::FromUInt64(digits);
  value = negative ? result.Negated() : result;
  return true;
}

}  // namespace

bool TryParseNumberText(std::u16string_view text, Extended& value) noexcept {
  const char16_t separator = DecimalSeparator();
  return TryParsePlainDecimal(text, separator, value) ||
         detail::TryParseNumberTextGeneral(text, separator, value);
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
  Extended value;
  if (!TryParseNumberText(text, value)) throw EConvertError::ForText(text);
  return value;
}

std::u16string FormatNumberText(const Extended& value) {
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

}  // namespace reactance

#include "reactance/number_text.hpp"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "reactance/errors.hpp"
#include "reference_number_text.hpp"
#include "test_support.hpp"

namespace reactance {
namespace {

using testing_support::ReadNumberTextPlainly;
using testing_support::U;
using testing_support::Utf8;

Extended Bits(std::uint16_t se, std::uint64_t sig) { return Extended::FromBits(se, sig); }
Extended D(double d) { return Extended::FromDouble(d); }
Extended Pow2(int e) {  // exact, normal range
  return Bits(static_cast<std::uint16_t>(e + Extended::kBias), 0x8000000000000000ULL);
}

// The texts of these tests are written with the separator ",".
class NumberTextTest : public ::testing::Test {};

TEST_F(NumberTextTest, ReadsValidTexts) {
  struct Case {
    const char* text;
    Extended value;
  };
  const Case cases[] = {
      {"12,5", D(12.5)},
      {"  12,5  ", D(12.5)},
      {"+12,5", D(12.5)},
      {"-12,5", D(-12.5)},
      {"1,5e2", D(150)},
      {"1e3", D(1000)},
      {"1E3", D(1000)},
      {"1e+3", D(1000)},
      {"1e0003", D(1000)},
      {"1e0005", D(1e5)},
      {",5", D(0.5)},
      {"5,", D(5)},
      {",", D(0.0)},
      {",e5", D(0.0)},
      {"-,", D(-0.0)},
      {"-0", D(-0.0)},
      {"1e", D(1)},
      {"1e+", D(1)},
      {"1e-", D(1)},
      {"0e4999", D(0.0)},
      {"1e-4999", D(0.0)},
      {"1e500", Bits(0x467B, 0xF9B2FF649B8695D7ULL)},
      {"1e4932", Bits(0x7FFE, 0xD72CB2A95C7EF6CDULL)},
      {"0,1", Bits(0x3FFB, 0xCCCCCCCCCCCCCCCDULL)},
      {"1e-3", Bits(0x3FF5, 0x83126E978D4FDF3BULL)},
      // The roundings of accumulation and scaling miss the nearest value here,
      // by one place in each direction.
      {"1e-30", Bits(0x3F9B, 0xA2425FF75E14FC31ULL)},
      {"1e33", Bits(0x406C, 0xC5371912364CE306ULL)},
      {"18446744073709551615", Bits(0x403E, 0xFFFFFFFFFFFFFFFFULL)},
      {"18446744073709551617", Bits(0x403F, 0x8000000000000000ULL)},  // a tie, to even
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseNumberText(U(c.text), u','), c.value) << c.text;
  }
}

TEST_F(NumberTextTest, ReadsTinyAndHugeTextsToTheirWrittenForms) {
  const std::pair<const char*, const char*> cases[] = {
      {"1e-4940", "0"},  // an extended denormal
      {"123456789012345678901234567890", "1,23456789012346E29"},
      {"0,000000000000000000001", "1E-21"},
  };
  for (const auto& [text, written] : cases) {
    const Extended v = ParseNumberText(U(text), u',');
    EXPECT_EQ(Utf8(FormatNumberText(v, u',')), written) << text;
  }
  const Extended denormal = ParseNumberText(u"1e-4940", u',');
  EXPECT_EQ(denormal.ExponentField(), 0);
  EXPECT_NE(denormal.Significand(), 0u);
}

TEST_F(NumberTextTest, RejectsInvalidTextsQuotingThemExactly) {
  const std::vector<std::u16string> texts = {
      u"",
      u" ",
      u"12.5",
      u"1 000",
      u" 1 000",
      u"5 5",
      u"- 5",
      u"+-5",
      u"--5",
      u"5-",
      u"+",
      u"-",
      u"e",
      u"e5",
      u"5e 3",
      u"1e2,5",
      u"1,2,3",
      u"0x10",
      u"INF",
      u"NAN",
      u"\t5",
      u"5\t",
      u"1e4933",
      u"2e4932",
      u"1e4999",
      u"1e5000",
      u"1e05000",
      u"0e5000",
      u"5\u00A0",
      u"\uFF15",  // a fullwidth digit
      u"\u0665",  // an Arabic-Indic digit
      std::u16string(u"1\0"
                     u"2",
                     3),
      std::u16string{u'1', char16_t{0xD800}},
      std::u16string{char16_t{0xDC00}},
      u"12,5\n",
      u"1" + std::u16string(5000, u'0'),  // the digits alone leave the range
  };
  for (const std::u16string& text : texts) {
    try {
      ParseNumberText(text, u',');
      ADD_FAILURE() << "accepted: " << Utf8(text);
    } catch (const EConvertError& e) {
      EXPECT_EQ(e.Message(), u"'" + text + u"' is not a valid floating point value");
      EXPECT_EQ(e.Kind(), "EConvertError");
    }
  }
}

TEST_F(NumberTextTest, SeparatorIsTheOnlyOneAccepted) {
  EXPECT_THROW(ParseNumberText(u"12.5", u','), EConvertError);
  EXPECT_EQ(ParseNumberText(u"12.5", u'.'), D(12.5));
  EXPECT_THROW(ParseNumberText(u"12,5", u'.'), EConvertError);
  EXPECT_EQ(FormatNumberText(D(12.5), u'.'), u"12.5");
}

TEST(DecimalSeparator, OnlyASingleCharacterSymbolCounts) {
  EXPECT_EQ(SeparatorForSymbol(u","), u',');
  EXPECT_EQ(SeparatorForSymbol(u"."), u'.');
  EXPECT_EQ(SeparatorForSymbol(u""), u'.');
  EXPECT_EQ(SeparatorForSymbol(u",,"), u'.');
}

#if !defined(_WIN32)
// LC_ALL and the process's LC_NUMERIC for one test, both put back as they were
// however the test ends, so that a failure leaves no other test a changed
// environment.
class LocaleScope {
 public:
  LocaleScope() : numeric_(std::setlocale(LC_NUMERIC, nullptr)) {
    if (const char* all = std::getenv("LC_ALL")) all_ = all;
  }
  ~LocaleScope() {
    if (all_) {
      ::setenv("LC_ALL", all_->c_str(), 1);
    } else {
      ::unsetenv("LC_ALL");
    }
    std::setlocale(LC_NUMERIC, numeric_.c_str());
  }
  LocaleScope(const LocaleScope&) = delete;
  LocaleScope& operator=(const LocaleScope&) = delete;

 private:
  std::string numeric_;
  std::optional<std::string> all_;
};
#endif

TEST(DecimalSeparator, ReadFromTheEnvironmentsNumericLocale) {
#if defined(_WIN32)
  GTEST_SKIP() << "locales are named differently on Windows";
#elif defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "WebAssembly's C library takes any locale name and has only the C locale's data";
#else
  const LocaleScope restore;
  if (!std::setlocale(LC_NUMERIC, "ru_RU.UTF-8")) GTEST_SKIP() << "no ru_RU.UTF-8 locale here";
  std::setlocale(LC_NUMERIC, "C");
  ::setenv("LC_ALL", "ru_RU.UTF-8", 1);
  EXPECT_EQ(RegionalDecimalSeparator(), u',');
  ::setenv("LC_ALL", "C", 1);
  EXPECT_EQ(RegionalDecimalSeparator(), u'.');
  EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "C");  // left as it was
#endif
}

TEST_F(NumberTextTest, WritesValues) {
  struct Case {
    Extended value;
    const char* text;
  };
  const Extended one = D(1), three = D(3);
  const Case cases[] = {
      {D(0.0), "0"},
      {D(-0.0), "0"},
      {D(12.5), "12,5"},
      {D(-12.5), "-12,5"},
      {D(0.5), "0,5"},
      {D(100), "100"},
      {one / three, "0,333333333333333"},
      {D(2) / three, "0,666666666666667"},
      {Bits(0x3FFB, 0xCCCCCCCCCCCCCCCDULL), "0,1"},
      {D(0.1), "0,1"},
      {D(1e14), "100000000000000"},
      {D(999999999999999), "999999999999999"},
      {D(1e15), "1E15"},
      {D(1.5e15), "1,5E15"},
      {Bits(0x4030, 0xE35FA9319FFFF99AULL), "1E15"},             // 999999999999999.9
      {Bits(0x402D, 0xE0910C1BBEF33333ULL), "123456789012346"},  // 123456789012345.6
      {D(1234567890123456), "1,23456789012346E15"},
      {Extended::FromUInt64(123456789012345678ULL), "1,23456789012346E17"},
      {D(0.0001), "0,0001"},
      {D(0.00012), "0,00012"},
      {Bits(0x3FF1, 0xD1B71758E2195F45ULL), "0,0001"},  // 0.00009999999999999999
      {D(0.00001), "1E-5"},
      {D(-0.00001), "-1E-5"},
      {D(0.000015), "1,5E-5"},
      {Bits(0x3EB2, 0xDFF9772470297EBDULL), "1E-100"},
      {D(1e-100), "1E-100"},
      {Bits(0x43E3, 0xBF21E44003ACDD2DULL), "1E300"},
      {D(1e300), "1E300"},
      {D(1.000000000000145), "1,00000000000015"},
      {D(std::numeric_limits<double>::max()), "1,79769313486232E308"},
      {D(std::numeric_limits<double>::min()), "2,2250738585072E-308"},
      {D(std::numeric_limits<double>::denorm_min()), "4,94065645841247E-324"},
      {D(std::ldexp(1.0, -681)), "9,96719495109757E-206"},
      {Pow2(-16382), "3,36210314311209E-4932"},
      {Bits(0x0000, 0x0000200000000000ULL), "0"},  // 2^-16400, a denormal
      {Extended::Infinity(false), "INF"},
      {Extended::Infinity(true), "-INF"},
      {Extended::QuietNaN(), "NAN"},
      {Extended::QuietNaN().Negated(), "NAN"},
      {Bits(0x7FFE, 0xFFFFFFFFFFFFFFFFULL), "1,18973149535723E4932"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8(FormatNumberText(c.value, u',')), c.text) << Hex(c.value);
  }
}

TEST_F(NumberTextTest, WorkedArithmetic) {
  const Extended ohms = D(1e9) / ((D(100) * Bits(0x4001, 0xC90FDAA22168C235ULL)) * D(50));
  EXPECT_EQ(FormatNumberText(ohms, u','), u"31830,9886183791");

  EXPECT_THROW(D(1e12) / (D(0.0) * D(5)), EZeroDivide);
  EXPECT_THROW(D(0.0) / D(0.0), EInvalidOp);
  const Extended e4000 = ParseNumberText(u"1e4000", u','), e1000 = ParseNumberText(u"1e1000", u',');
  EXPECT_THROW(e4000 * e1000, EOverflow);

  const Extended big = ParseNumberText(u"1e300", u',') * ParseNumberText(u"1e9", u',');
  EXPECT_EQ(FormatNumberText(big, u','), u"1E309");
  EXPECT_THROW(big.RoundedToDouble(), EOverflow);

  const Extended tiny = ParseNumberText(u"1e-300", u',') * ParseNumberText(u"1e-10", u',');
  EXPECT_EQ(FormatNumberText(tiny, u','), u"1E-310");
  EXPECT_EQ(FormatNumberText(tiny.RoundedToDouble(), u','), u"9,99999999999997E-311");
}

TEST_F(NumberTextTest, FaultMessages) {
  EXPECT_EQ(EZeroDivide().Message(), u"Floating point division by zero");
  EXPECT_EQ(EInvalidOp().Message(), u"Invalid floating point operation");
  EXPECT_EQ(EOverflow().Message(), u"Floating point overflow");
  EXPECT_EQ(EUnderflow().Message(), u"Floating point underflow");
  const EZeroDivide fault;
  const Exception& base = fault;
  EXPECT_EQ(base.Kind(), "EZeroDivide");
  EXPECT_NE(dynamic_cast<const EMathError*>(&base), nullptr);
  EXPECT_NE(dynamic_cast<const EExternal*>(&base), nullptr);
}

// Exact powers of ten in base 2^32, for checking the tables independently of
// the generator that wrote them.
class BigNumber {
 public:
  explicit BigNumber(std::uint32_t v) : limbs_{v} {}
  void MultiplyBy(std::uint32_t m) {
    std::uint64_t carry = 0;
    for (auto& limb : limbs_) {
      const std::uint64_t p = std::uint64_t{limb} * m + carry;
      limb = static_cast<std::uint32_t>(p);
      carry = p >> 32;
    }
    if (carry) limbs_.push_back(static_cast<std::uint32_t>(carry));
  }
  int BitLength() const {
    return static_cast<int>(32 * (limbs_.size() - 1)) + 32 - std::countl_zero(limbs_.back());
  }
  bool Bit(int i) const { return i >= 0 && ((limbs_[i / 32] >> (i % 32)) & 1) != 0; }
  bool AnyBitBelow(int i) const {
    for (int k = 0; k < i; ++k)
      if (Bit(k)) return true;
    return false;
  }
  // Nearest extended value, ties to even.
  Extended Nearest() const {
    const int length = BitLength();
    std::uint64_t sig = 0;
    for (int k = 0; k < 64; ++k) sig = (sig << 1) | (Bit(length - 1 - k) ? 1 : 0);
    int exponent = length - 1;
    const int guard = length - 65;
    if (guard >= 0 && Bit(guard) && (AnyBitBelow(guard) || (sig & 1))) {
      if (++sig == 0) {
        sig = 0x8000000000000000ULL;
        ++exponent;
      }
    }
    return Extended::FromBits(static_cast<std::uint16_t>(exponent + Extended::kBias), sig);
  }

 private:
  std::vector<std::uint32_t> limbs_;
};

TEST(PowersOfTen, EachEntryIsTheNearestValue) {
  BigNumber power(1);
  int k = 0;
  auto check_up_to = [&](int target, const Extended& entry) {
    for (; k < target; ++k) power.MultiplyBy(10);
    EXPECT_EQ(entry, power.Nearest()) << "1e" << target;
  };
  const auto small = SmallPowersOfTen(), middle = MiddlePowersOfTen(), large = LargePowersOfTen();
  ASSERT_EQ(small.size(), 32u);
  ASSERT_EQ(middle.size(), 15u);
  ASSERT_EQ(large.size(), 9u);
  for (int i = 0; i < 32; ++i) check_up_to(i, small[i]);
  for (int j = 1; j <= 15; ++j) check_up_to(32 * j, middle[j - 1]);
  for (int m = 1; m <= 9; ++m) check_up_to(512 * m, large[m - 1]);
}

// The tables reach 10^(5120 - 1); a larger exponent is refused, not read past
// their end. Far below, the value is +0.
TEST(PowersOfTen, ScalingRange) {
  const Extended one = Extended::FromUInt64(1);
  for (int e : {5120, 5121, 9999, std::numeric_limits<int>::max()}) {
    Extended x = one;
    EXPECT_EQ(ScaleByPowerOfTen(x, e), Fault::kInvalidOp) << e;
    EXPECT_EQ(x, one) << e;
  }
  Extended x = Bits(0x3FFF + 16000, 0x8000000000000000ULL);
  EXPECT_EQ(ScaleByPowerOfTen(x, -5120), Fault::kNone);
  EXPECT_EQ(x, Extended());
  x = one;
  EXPECT_EQ(ScaleByPowerOfTen(x, std::numeric_limits<int>::min()), Fault::kNone);
  EXPECT_EQ(x, Extended());
  x = Bits(0x0001, 0x8000000000000000ULL);  // 2^-16382 times 10^5119 is in range
  EXPECT_EQ(ScaleByPowerOfTen(x, 5119), Fault::kNone);
  EXPECT_EQ(Utf8(FormatNumberText(x, u',')), "3,36210314311209E187");
}

// Any finite value, every fourth one near the bottom of the range.
Extended ScalingOperand(std::mt19937_64& random, int i) {
  const auto field = static_cast<std::uint16_t>(i % 4 == 0 ? random() % 200 : random() % 0x7FFF);
  const std::uint64_t sig = random() | (field != 0 ? 0x8000000000000000ULL : 0);
  return Extended::FromBits(field, sig);
}

// Scaling down divides by prepared reciprocals of the table entries; it must
// give exactly what plain division by those entries gives.
TEST(PowersOfTen, ScalingDownMatchesPlainDivision) {
  std::mt19937_64 random(5120);
  const auto small = SmallPowersOfTen(), middle = MiddlePowersOfTen(), large = LargePowersOfTen();
  // Besides random operands, the significands at the edges of the quotient's
  // two lengths: the divisors' own (a quotient of exactly 1), their
  // neighbours, and the extremes.
  std::vector<std::uint64_t> edges = {0x8000000000000000ULL, 0xFFFFFFFFFFFFFFFFULL};
  for (const auto powers : {small, middle, large}) {
    for (const Extended& power : powers) {
      for (const std::uint64_t step : {0ULL, 1ULL, ~0ULL}) {
        edges.push_back((power.Significand() + step) | 0x8000000000000000ULL);
      }
    }
  }
  for (int i = 0; i < 200000; ++i) {
    Extended x = ScalingOperand(random, i);
    if (i % 2 == 0 && x.ExponentField() != 0) {
      x = Extended::FromBits(x.ExponentField(), edges[random() % edges.size()]);
    }
    const int k = static_cast<int>(random() % 5120);
    Extended expected = x;
    if (k % 32) Extended::Div(expected, small[k % 32], expected);
    if ((k / 32) % 16) Extended::Div(expected, middle[(k / 32) % 16 - 1], expected);
    if (k / 512) Extended::Div(expected, large[k / 512 - 1], expected);
    Extended scaled = x;
    ASSERT_EQ(ScaleByPowerOfTen(scaled, -k), Fault::kNone);
    ASSERT_EQ(scaled, expected) << Hex(x) << " 1e-" << k;
  }
}

// Scaling up multiplies normal numbers without the general operation's
// special cases; it must give exactly what plain multiplication gives, faults
// included.
TEST(PowersOfTen, ScalingUpMatchesPlainMultiplication) {
  std::mt19937_64 random(4608);
  const auto small = SmallPowersOfTen(), middle = MiddlePowersOfTen(), large = LargePowersOfTen();
  for (int i = 0; i < 200000; ++i) {
    const Extended x = ScalingOperand(random, i);
    const int k = static_cast<int>(random() % 5120);
    Extended expected = x;
    Fault expected_fault = Fault::kNone;
    auto step = [&](const Extended& power) {
      if (expected_fault == Fault::kNone) expected_fault = Extended::Mul(expected, power, expected);
    };
    if (k % 32) step(small[k % 32]);
    if ((k / 32) % 16) step(middle[(k / 32) % 16 - 1]);
    if (k / 512) step(large[k / 512 - 1]);
    Extended scaled = x;
    const Fault fault = ScaleByPowerOfTen(scaled, k);
    ASSERT_EQ(fault, expected_fault) << Hex(x) << " 1e" << k;
    if (fault == Fault::kNone) {
      ASSERT_EQ(scaled, expected) << Hex(x) << " 1e" << k;
    }
  }
}

// The fast reader against the plain one on one text: both ways into the fast
// reader (ParseNumberText leaves it by other paths than TryParseNumberText)
// must read the plain reader's bits, or fail where it fails.
::testing::AssertionResult ReadsAsThePlainReader(const std::u16string& text, char16_t separator) {
  auto failure = [&] {
    return ::testing::AssertionFailure()
           << "'" << Utf8(text) << "' separator '" << Utf8(std::u16string(1, separator)) << "': ";
  };
  Extended plain;
  const bool plain_ok = ReadNumberTextPlainly(text, separator, plain);
  Extended quiet;
  const bool quiet_ok = TryParseNumberText(text, separator, quiet);
  if (quiet_ok != plain_ok) return failure() << "TryParseNumberText gives " << quiet_ok;
  if (quiet_ok && quiet != plain) {
    return failure() << "TryParseNumberText reads " << Hex(quiet) << ", not " << Hex(plain);
  }
  try {
    const Extended parsed = ParseNumberText(text, separator);
    if (!plain_ok) return failure() << "ParseNumberText reads " << Hex(parsed);
    if (parsed != plain) {
      return failure() << "ParseNumberText reads " << Hex(parsed) << ", not " << Hex(plain);
    }
  } catch (const EConvertError&) {
    if (plain_ok) return failure() << "ParseNumberText raises EConvertError";
  }
  return ::testing::AssertionSuccess();
}

// Plain decimals take a shortcut; it must read exactly what the general reader
// reads, and leave everything else to it.
TEST(NumberTextShortcut, ReadsWhatTheGeneralReaderReads) {
  std::mt19937_64 random(19);
  for (int i = 0; i < 200000; ++i) {
    std::u16string text;
    if (random() % 3 == 0) text += u'-';
    const int length = static_cast<int>(random() % 22);
    const int separator_at = static_cast<int>(random() % 24);
    for (int k = 0; k < length; ++k) {
      if (k == separator_at) text += u',';
      text += static_cast<char16_t>(u'0' + random() % 10);
    }
    if (random() % 8 == 0) text += u',';
    ASSERT_TRUE(ReadsAsThePlainReader(text, u','));
  }
}

// Digits are read up to eight at a time, a run may end anywhere in those
// eight, and past 2^64 they are rounded in: every pair of run lengths, with
// digits that make every rounding case (all nines carry, fives tie), must read
// as the general reader reads.
TEST(NumberTextShortcut, ReadsEveryRunLengthAsTheGeneralReader) {
  const std::u16string patterns[] = {
      u"99999999999999999999999999999999", u"18446744073709551615999999999999",
      u"50000000000000000000500000000005", u"31415926535897932384626433832795"};
  for (const std::u16string& digits : patterns) {
    for (std::size_t whole = 0; whole <= 24; ++whole) {
      for (std::size_t fraction = 0; fraction <= 30; ++fraction) {
        for (const std::u16string_view tail : {u"", u"e-7", u" "}) {
          std::u16string text = digits.substr(0, whole);
          if (fraction != 0) text += u'.' + digits.substr(digits.size() - fraction);
          text += tail;
          ASSERT_TRUE(ReadsAsThePlainReader(text, u'.'));
        }
      }
    }
  }
}

// The same under any separator, over texts built from every character the
// reading rules give a meaning to: a separator that is also a blank, a sign,
// an exponent letter or a digit must not change how the fast reader reads.
// Long digit runs and exponents reach the rounded accumulation and every
// scaling step, the ends of the range included.
TEST(NumberTextShortcut, ReadsWhatTheGeneralReaderReadsUnderAnySeparator) {
  for (const auto& [separator, text] : {std::pair{u'+', u"+5"}, {u' ', u" 5"}, {u' ', u"  5 "}}) {
    EXPECT_EQ(ParseNumberText(text, separator), Extended::FromUInt64(5)) << Utf8(text);
  }
  std::mt19937_64 random(1251);
  const std::u16string separators = u",. +-eE0x";
  const std::u16string pieces[] = {u" ", u"+", u"-", u"e", u"E", u"e-", u"e+", u"x"};
  for (int i = 0; i < 300000; ++i) {
    const char16_t separator = separators[random() % separators.size()];
    std::u16string text;
    auto digits = [&](std::size_t count) {
      for (std::size_t k = 0; k < count; ++k) text += static_cast<char16_t>(u'0' + random() % 10);
    };
    const int parts = 1 + static_cast<int>(random() % 6);
    for (int p = 0; p < parts; ++p) {
      switch (random() % 5) {
        case 0:
          text += separator;
          break;
        case 1:
          text += pieces[random() % std::size(pieces)];
          break;
        case 2:
          digits(random() % 4);
          break;
        case 3:
          digits(random() % 40);  // past the 19 digits that stay exact
          break;
        default:
          text += u'e';
          if (random() % 2) text += u'-';
          text += U(std::to_string(random() % (random() % 2 ? 60 : 5100)));
          break;
      }
    }
    ASSERT_TRUE(ReadsAsThePlainReader(text, separator));
  }
}

// The writer works on integers; it must write exactly what the plain version
// writes. Values next to powers of ten reach the correction above 10^18 and
// the carry out of the fifteenth digit; unnormal encodings and denormals the
// normalisation.
TEST(NumberTextWriter, WritesWhatThePlainVersionWrites) {
  std::mt19937_64 random(1518);
  const auto small = SmallPowersOfTen(), middle = MiddlePowersOfTen();
  for (int i = 0; i < 300000; ++i) {
    Extended v;
    switch (i % 4) {
      case 0: {  // anything, unnormals and specials included
        v = Extended::FromBits(static_cast<std::uint16_t>(random()), random());
        break;
      }
      case 1: {  // a few places either side of a power of ten, or of 10^15 - 1/2 etc.
        Extended power = small[random() % 32];
        if (random() % 2) power = power * middle[random() % 15];
        if (random() % 2) power = Extended::FromUInt64(1) / power;
        const std::uint64_t sig = power.Significand() + (random() % 9) - 4;
        v = Extended::FromBits(power.SignExponent(), sig | 0x8000000000000000ULL);
        break;
      }
      case 2: {  // fifteen-digit values and their halfway points
        const std::uint64_t digits = 100000000000000ULL + random() % 900000000000000ULL;
        v = Extended::FromUInt64(digits * 10 + (random() % 3 == 0 ? 5 : random() % 10));
        v = v / small[random() % 32];
        break;
      }
      default: {
        v = Extended::FromBits(static_cast<std::uint16_t>(random() % 0x7FFF),
                               random() | 0x8000000000000000ULL);
        break;
      }
    }
    ASSERT_EQ(FormatNumberText(v, u','), detail::FormatNumberTextGeneral(v, u',')) << Hex(v);
  }
}

TEST(NumberTextRoundTrip, EveryWrittenFiniteValueReadsBack) {
  std::mt19937_64 random(20261215);
  for (char16_t separator : {u',', u'.'}) {
    for (int i = 0; i < 100000; ++i) {
      const auto field = static_cast<std::uint16_t>(random() % 0x7FFF);
      const std::uint64_t sig = random() | (field != 0 ? 0x8000000000000000ULL : 0);
      const Extended v = Extended::FromBits(static_cast<std::uint16_t>(field | (i & 1) << 15), sig);
      const std::u16string text = FormatNumberText(v, separator);
      Extended back;
      ASSERT_TRUE(TryParseNumberText(text, separator, back)) << Hex(v) << " " << Utf8(text);
      // What comes back carries the 15 digits that were written.
      EXPECT_EQ(FormatNumberText(back, separator), text) << Hex(v);
    }
  }
}

TEST(NumberTextBadInput, HugeTextsGiveAValueOrOneErrorQuotingAll) {
  // A few megabytes of leading and fraction zeros: a value.
  std::u16string text =
      u"-" + std::u16string(3'000'000, u'0') + u"," + std::u16string(3'000'000, u'0') + u"1e4999";
  EXPECT_EQ(ParseNumberText(text, u','), D(-0.0));
  // A few megabytes of digits: one error, quoting all of it.
  std::u16string digits(4'000'000, u'7');
  try {
    ParseNumberText(digits, u',');
    ADD_FAILURE();
  } catch (const EConvertError& e) {
    EXPECT_EQ(e.Message().size(), digits.size() + 38);
  }
}

}  // namespace
}  // namespace reactance

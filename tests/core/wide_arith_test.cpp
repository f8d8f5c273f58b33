// The portable ways of the core's integer steps against the processor's: the
// 128-by-64-bit division and product, and the digit window. Builds for other
// processors (32-bit x86, ARM, s390x) take the portable ways, so each must give
// exactly what the fast one gives here.
#include "wide_arith.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "digit_window.hpp"

namespace reactance {
namespace {

TEST(WideArithmetic, PortableDivisionGivesTheProcessorsQuotientAndRemainder) {
  std::mt19937_64 random(128);
  std::vector<std::array<u64, 3>> cases = {
      // u1, u0, v: the ends of the divisor's and the dividend's range.
      {0, 0, kSignificandTop},
      {0, ~u64{0}, kSignificandTop},
      {kSignificandTop - 1, ~u64{0}, kSignificandTop},
      {~u64{0} - 1, ~u64{0}, ~u64{0}},
      {~u64{0} - 1, 0, ~u64{0}},
      {0x7FFFFFFFFFFFFFFFULL, 0xFFFFFFFF00000000ULL, 0x8000000000000001ULL},
      {0xFFFFFFFEFFFFFFFFULL, 0xFFFFFFFFFFFFFFFFULL, 0xFFFFFFFF00000000ULL},
      {0x00000000FFFFFFFFULL, 0x0000000100000000ULL, 0x8000000080000000ULL},
  };
  for (int i = 0; i < 200000; ++i) {
    u64 v = random() | kSignificandTop;
    if (i % 4 == 0) v &= 0xFFFFFFFF00000000ULL | (random() & 1);  // low half mostly zero
    u64 u1 = random() % v;
    if (i % 8 == 1) u1 = v - 1 - random() % 3;  // the largest quotients
    cases.push_back({u1, random(), v});
  }
  for (const auto& [u1, u0, v] : cases) {
    u64 r_fast = 0, r_portable = 0;
    const u64 q_fast = DivideWide(u1, u0, v, r_fast);
    const u64 q_portable = DivideWidePortable(u1, u0, v, r_portable);
    ASSERT_EQ(q_portable, q_fast) << std::hex << u1 << ":" << u0 << " / " << v;
    ASSERT_EQ(r_portable, r_fast) << std::hex << u1 << ":" << u0 << " / " << v;
    // And the quotient is the true one: q * v + r = u1:u0, r < v.
    u64 hi = 0, lo = 0;
    MultiplyWidePortable(q_portable, v, hi, lo);
    lo += r_portable;
    hi += lo < r_portable ? 1 : 0;
    ASSERT_TRUE(hi == u1 && lo == u0 && r_portable < v)
        << std::hex << u1 << ":" << u0 << " / " << v;
  }
}

TEST(WideArithmetic, PortableProductGivesTheCompilersProduct) {
  std::mt19937_64 random(64);
  for (int i = 0; i < 200000; ++i) {
    const u64 a = i == 0 ? ~u64{0} : random(), b = i == 0 ? ~u64{0} : random() >> (i % 64);
    u64 hi_fast = 0, lo_fast = 0, hi_portable = 0, lo_portable = 0;
    MultiplyWide(a, b, hi_fast, lo_fast);
    MultiplyWidePortable(a, b, hi_portable, lo_portable);
    ASSERT_EQ(hi_portable, hi_fast) << std::hex << a << " * " << b;
    ASSERT_EQ(lo_portable, lo_fast) << std::hex << a << " * " << b;
  }
}

// Every length of a digit run in the window, ended by every kind of code unit
// that lies next to the digits or wraps round to them when '0' is taken away.
TEST(DigitWindow, PlainReadingGivesWhatTheReadersOwnGives) {
  const std::u16string stoppers = {u'/', u':',   u' ',   u',',   u'.',  u'e',
                                   0,    0xFFFF, 0x8030, 0x0130, 0xFF10};
  std::mt19937_64 random(8);
  for (int i = 0; i < 100000; ++i) {
    char16_t window[8];
    const unsigned run = static_cast<unsigned>(random() % 9);
    std::uint32_t expected = 0;
    for (unsigned k = 0; k < 8; ++k) {
      if (k < run) {
        const unsigned digit = i % 3 == 0 ? 9 : static_cast<unsigned>(random() % 10);
        window[k] = static_cast<char16_t>(u'0' + digit);
        expected = expected * 10 + digit;
      } else {
        window[k] = random() % 2 ? stoppers[random() % stoppers.size()]
                                 : static_cast<char16_t>(u'0' + random() % 10);
      }
    }
    if (run < 8) window[run] = stoppers[random() % stoppers.size()];
    const LeadingDigits plain = ReadLeadingDigitsScalar(window);
    ASSERT_EQ(plain.count, run) << i;
    ASSERT_EQ(plain.value, expected) << i;
    const LeadingDigits own = ReadLeadingDigits(window);
    ASSERT_EQ(own.count, plain.count) << i;
    ASSERT_EQ(own.value, plain.value) << i;
  }
}

}  // namespace
}  // namespace reactance

/*
 * Checks the Extended 80-bit arithmetic type in two ways. Fixed cases cover exact construction,
 * ties-to-even rounding, faults and the silent underflow cases, rounding into a double and
 * rounding to integers. The parameterised suite then uses the machine's x87 unit as an oracle,
 * comparing fault and result bit for bit over 200000 generated operand pairs per operation. Both
 * oracle tests skip where long double is not the x87 format.
 */
#include "reactance/extended.hpp"

#include <gtest/gtest.h>

#include <cfenv>
#include <limits>

#include "reactance/errors.hpp"
#include "test_support.hpp"
#include "x87_unit.hpp"

namespace reactance {
namespace {

Extended Bits(std::uint16_t se, std::uint64_t sig) { return Extended::FromBits(se, sig); }
// The explicit integer bit of the 64-bit significand, set in every normal value.
constexpr std::uint64_t kTop = 0x8000000000000000ULL;

TEST(Extended, ExactConstruction) {
  // 1 is the biased exponent 0x3FFF with only the integer bit set; -3 adds the sign bit 0x8000
  // and, as binary 1.1 times 2^1, has exponent 0x4000 and significand 0xC000....
  EXPECT_EQ(Extended::FromUInt64(1), Bits(0x3FFF, kTop));
  EXPECT_EQ(Extended::FromInt64(-3), Bits(0xC000, 0xC000000000000000ULL));
  EXPECT_EQ(Extended::FromUInt64(UINT64_MAX), Bits(0x403E, UINT64_MAX));
  EXPECT_EQ(Extended::FromDouble(-0.0), Bits(0x8000, 0));
  // The smallest double, 2^-1074, is a normal number in this format, so it keeps the integer bit
  // and only the exponent moves down.
  EXPECT_EQ(Extended::FromDouble(std::numeric_limits<double>::denorm_min()),
            Bits(0x3FFF - 1074, kTop));
  EXPECT_EQ(Extended::FromDouble(std::numeric_limits<double>::infinity()),
            Extended::Infinity(false));
  // Round trips include a double subnormal and the largest double.
  for (double d : {0.1, -2.5, 1e-310, 1.7976931348623157e308, 3.0}) {
    EXPECT_EQ(Extended::FromDouble(d).ToDouble(), d);
  }
}

TEST(Extended, RoundsTiesToEven) {
  const Extended one = Extended::FromUInt64(1);
  // One's last place is 2^-63, so the sum lies exactly halfway, and one's significand ends in an
  // even bit.
  const Extended half_ulp = Bits(0x3FFF - 64, kTop);  // 2^-64: half of one's last place
  EXPECT_EQ(one + half_ulp, one);                     // tie, stays even
  const Extended one_plus = Bits(0x3FFF, kTop | 1);
  EXPECT_EQ(one_plus + half_ulp, Bits(0x3FFF, kTop | 2));  // tie, up to even
  EXPECT_EQ(one - one, Extended());                        // +0, not -0
  // Under round to nearest, x - x gives +0, while -0 plus -0 keeps the sign.
  EXPECT_EQ(Extended().Negated() + Extended().Negated(), Extended().Negated());
}

TEST(Extended, FaultsAndSilentCases) {
  // The largest finite value: the top exponent below the all-ones field, every significand bit
  // set.
  const Extended zero, one = Extended::FromUInt64(1), max = Bits(0x7FFE, UINT64_MAX);
  EXPECT_THROW(one / zero, EZeroDivide);
  EXPECT_THROW(one / zero.Negated(), EZeroDivide);
  EXPECT_THROW(zero / zero, EInvalidOp);
  EXPECT_THROW(max * Extended::FromUInt64(2), EOverflow);
  EXPECT_THROW(max + max, EOverflow);
  // Underflow is silent: the smallest denormal halves to a tie and rounds to zero.
  const Extended smallest = Bits(0x0000, 1);
  EXPECT_EQ(smallest / Extended::FromUInt64(2), zero);
  EXPECT_EQ(smallest * Extended::FromUInt64(3), Bits(0x0000, 3));
  // A denormal that rounds up into the normal range.
  EXPECT_EQ(Bits(0x0000, UINT64_MAX >> 1) + Bits(0x0000, 1), Bits(0x0001, kTop));
  // A faulting operation leaves the destination untouched.
  Extended out = one;
  EXPECT_EQ(Extended::Div(one, zero, out), Fault::kZeroDivide);
  EXPECT_EQ(out, one);
}

TEST(Extended, RoundsIntoADoubleSlot) {
  // Double keeps 53 of the 64 significand bits, and 0x43FE is 0x3FFF + 1023, the double's top
  // exponent.
  const Extended just_below = Bits(0x43FE, 0xFFFFFFFFFFFFF7FFULL);  // rounds down to DBL_MAX
  EXPECT_EQ(just_below.RoundedToDouble().ToDouble(), std::numeric_limits<double>::max());
  // The dropped 11 bits are exactly 0x400, half a double place, and the kept last bit is odd, so
  // rounding carries up to 2^1024 and overflows.
  EXPECT_THROW(Bits(0x43FE, 0xFFFFFFFFFFFFFC00ULL).RoundedToDouble(), EOverflow);  // tie, up
  // 2^-1075 is half the smallest double subnormal; the tie rounds to even, which is +0.
  EXPECT_EQ(Bits(0x3FFF - 1075, kTop).RoundedToDouble(), Extended());              // tie to 0
  EXPECT_EQ(Bits(0x3FFF - 1075, kTop | 1).RoundedToDouble().ToDouble(),
            std::numeric_limits<double>::denorm_min());
}

TEST(Extended, RoundsToIntegers) {
  // Halves round to the even integer, and a result of zero keeps the operand's sign.
  EXPECT_EQ(Extended::FromDouble(2.5).RoundedToInteger(), Extended::FromUInt64(2));
  EXPECT_EQ(Extended::FromDouble(3.5).RoundedToInteger(), Extended::FromUInt64(4));
  EXPECT_EQ(Extended::FromDouble(0.5).RoundedToInteger(), Extended());
  EXPECT_EQ(Extended::FromDouble(-0.75).RoundedToInteger(), Extended::FromInt64(-1));
  EXPECT_EQ(Extended::FromDouble(-0.25).RoundedToInteger(), Extended().Negated());
}

// ---- The x87 unit as an oracle -------------------------------------------

using x87::FromHardware;
using x87::HardwareFault;
using x87::kHaveX87;
using x87::OperandSource;
using x87::ToHardware;

// The parameter picks the operation: 0 add, 1 subtract, 2 multiply, anything else divide.
class X87Oracle : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 80-bit format here";
  }
};

TEST_P(X87Oracle, OperationsMatchBitForBit) {
  const int op = GetParam();
  // A seed per operation gives each instantiation its own operand stream, and the same one on
  // every run.
  OperandSource source(0x5EED0000u + static_cast<unsigned>(op));
  constexpr int kPairs = 200000;
  int faults = 0;
  for (int i = 0; i < kPairs; ++i) {
    const Extended a = source.Next(), b = source.Next();
    // volatile keeps the compiler from folding or reordering the hardware operation, so it runs at
    // this point on these values.
    volatile long double ha = ToHardware(a), hb = ToHardware(b);
    // Clearing the flags first makes the fault read after the switch belong to this operation
    // alone.
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile long double hr;
    Extended ours;
    Fault fault;
    switch (op) {
      case 0:
        hr = ha + hb;
        fault = Extended::Add(a, b, ours);
        break;
      case 1:
        hr = ha - hb;
        fault = Extended::Sub(a, b, ours);
        break;
      case 2:
        hr = ha * hb;
        fault = Extended::Mul(a, b, ours);
        break;
      default:
        hr = ha / hb;
        fault = Extended::Div(a, b, ours);
        break;
    }
    const Fault expected = HardwareFault();
    // Faults must agree first; results are compared only when neither side faulted.
    ASSERT_EQ(fault, expected) << Hex(a) << " op" << op << " " << Hex(b);
    if (fault == Fault::kNone) {
      ASSERT_EQ(ours, FromHardware(hr)) << Hex(a) << " op" << op << " " << Hex(b);
    } else {
      ++faults;
    }
  }
  RecordProperty("faults", faults);
}

INSTANTIATE_TEST_SUITE_P(AddSubMulDiv, X87Oracle, ::testing::Values(0, 1, 2, 3));

// Only the overflow flag is compared; any other flag the conversion raises is not checked.
TEST(X87OracleDouble, RoundingIntoADoubleMatches) {
  if (!kHaveX87) GTEST_SKIP() << "long double is not the x87 80-bit format here";
  OperandSource source(0xD0B1E);
  for (int i = 0; i < 200000; ++i) {
    const Extended a = source.Next();
    volatile long double ha = ToHardware(a);
    std::feclearexcept(FE_ALL_EXCEPT);
    volatile double hd = static_cast<double>(ha);
    Extended ours;
    const Fault fault = Extended::RoundToDouble(a, ours);
    const bool overflow = std::fetestexcept(FE_OVERFLOW) != 0;
    ASSERT_EQ(fault == Fault::kOverflow, overflow) << Hex(a);
    if (!overflow) {
      // Checked both as Extended bits and after conversion back to double.
      ASSERT_EQ(ours, Extended::FromDouble(hd)) << Hex(a);
      ASSERT_EQ(ours.ToDouble(), static_cast<double>(hd)) << Hex(a);
    }
  }
}

}  // namespace
}  // namespace reactance

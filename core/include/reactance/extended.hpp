// The 80-bit extended binary format (sign, 15-bit exponent with bias 16383,
// 64-bit significand with an explicit integer bit), done in portable integer
// code so that every result is the same on every compiler and word size.
#pragma once

#include <bit>
#include <cstdint>

namespace reactance {

// What an operation ran into. Underflow, denormal operands and inexact results
// are deliberately absent: they are silent.
enum class Fault { kNone, kInvalidOp, kZeroDivide, kOverflow };

struct PreparedDivisor;

class Extended {
 public:
  static constexpr int kBias = 16383;
  static constexpr std::uint16_t kMaxExponentField = 0x7FFF;

  constexpr Extended() noexcept = default;  // +0

  static constexpr Extended FromBits(std::uint16_t sign_exponent,
                                     std::uint64_t significand) noexcept {
    Extended x;
    x.se_ = sign_exponent;
    x.sig_ = significand;
    return x;
  }
  // Exact: every 64-bit integer fits the significand.
  static constexpr Extended FromUInt64(std::uint64_t value) noexcept {
    if (value == 0) return Extended();
    const int shift = std::countl_zero(value);
    return FromBits(static_cast<std::uint16_t>(kBias + 63 - shift), value << shift);
  }
  static Extended FromInt64(std::int64_t value) noexcept;
  // Exact: every double is an extended value.
  static Extended FromDouble(double value) noexcept;
  static Extended Infinity(bool negative) noexcept;
  static Extended QuietNaN() noexcept;

  constexpr std::uint16_t SignExponent() const noexcept { return se_; }
  constexpr std::uint64_t Significand() const noexcept { return sig_; }
  constexpr std::uint16_t ExponentField() const noexcept { return se_ & 0x7FFF; }
  constexpr bool IsNegative() const noexcept { return (se_ & 0x8000) != 0; }
  constexpr bool IsZero() const noexcept { return sig_ == 0 && ExponentField() == 0; }
  constexpr bool IsSpecial() const noexcept { return ExponentField() == kMaxExponentField; }
  constexpr bool IsInfinity() const noexcept {
    return IsSpecial() && sig_ == 0x8000000000000000ULL;
  }
  constexpr bool IsNaN() const noexcept { return IsSpecial() && !IsInfinity(); }
  constexpr bool IsFinite() const noexcept { return !IsSpecial(); }

  constexpr Extended Negated() const noexcept { return FromBits(se_ ^ 0x8000, sig_); }
  constexpr Extended Abs() const noexcept { return FromBits(se_ & 0x7FFF, sig_); }

  // The four operations, each rounded to nearest, ties to even. On a fault
  // `out` is left untouched: a faulting operation delivers no result.
  static Fault Add(const Extended& a, const Extended& b, Extended& out) noexcept;
  static Fault Sub(const Extended& a, const Extended& b, Extended& out) noexcept;
  static Fault Mul(const Extended& a, const Extended& b, Extended& out) noexcept;
  static Fault Div(const Extended& a, const Extended& b, Extended& out) noexcept;
  // The same as Div, faster for a constant divisor prepared once.
  static Fault DivPrepared(const Extended& a, const PreparedDivisor& b, Extended& out) noexcept;
  // Rounds into the double format (53 bits, double range and denormals) and
  // gives the rounded value back as an extended value.
  static Fault RoundToDouble(const Extended& a, Extended& out) noexcept;

  // Throwing forms for the calculations: a fault becomes its Calculation error.
  Extended RoundedToDouble() const;
  // The double with the same value; only meaningful after rounding into a double.
  double ToDouble() const noexcept;
  // Nearest integer, ties to even (exact, never faults); keeps the sign of zero.
  Extended RoundedToInteger() const noexcept;

  friend constexpr bool operator==(const Extended&, const Extended&) = default;  // same bits

 private:
  std::uint16_t se_ = 0;
  std::uint64_t sig_ = 0;
};

// A divisor with its reciprocal worked out beforehand (see wide_arith.hpp).
struct PreparedDivisor {
  Extended value;
  std::uint64_t reciprocal = 0;
};

// Throw the Calculation error that matches the fault (no-op for kNone).
void RaiseFault(Fault fault);
// The same error described rather than thrown; for a fault, not kNone.
struct CalculationFailure;
CalculationFailure DescribeFault(Fault fault);

Extended operator+(const Extended& a, const Extended& b);
Extended operator-(const Extended& a, const Extended& b);
Extended operator*(const Extended& a, const Extended& b);
Extended operator/(const Extended& a, const Extended& b);

}  // namespace reactance

#include "reactance/extended.hpp"

#include <bit>
#include <cstdint>

#include "reactance/errors.hpp"
#include "wide_arith.hpp"

namespace reactance {
namespace {

constexpr u64 kQuietBit = 0x4000000000000000ULL;

enum class Class { kZero, kFinite, kInfinity, kQuietNaN, kSignalingNaN, kUnsupported };

Class Classify(const Extended& x, NormalParts& u) noexcept {
  u.sign = x.IsNegative();
  const int field = x.ExponentField();
  u64 sig = x.Significand();
  if (field == Extended::kMaxExponentField) {
    // The integer bit must be set; without it the encoding is no number at all.
    if ((sig & kSignificandTop) == 0) return Class::kUnsupported;
    if ((sig << 1) == 0) return Class::kInfinity;
    return (sig & kQuietBit) != 0 ? Class::kQuietNaN : Class::kSignalingNaN;
  }
  if (field == 0) {
    if (sig == 0) return Class::kZero;
    const int shift = std::countl_zero(sig);
    u.sig = sig << shift;
    u.exp = kMinNormalExponent - shift;
    return Class::kFinite;
  }
  if ((sig & kSignificandTop) == 0) return Class::kUnsupported;  // an unnormal
  u.sig = sig;
  u.exp = field - Extended::kBias;
  return Class::kFinite;
}

constexpr Extended Make(bool sign, std::uint16_t field, u64 sig) noexcept {
  return Extended::FromBits(static_cast<std::uint16_t>((sign ? 0x8000 : 0) | field), sig);
}

constexpr Extended Zero(bool sign) noexcept { return Make(sign, 0, 0); }

// Shifts hi:lo right by n bits; every bit shifted out is or-ed into sticky.
void ShiftRightJam(u64& hi, u64& lo, bool& sticky, int n) noexcept {
  if (n <= 0) return;
  if (n < 64) {
    sticky |= (lo << (64 - n)) != 0;
    lo = (lo >> n) | (hi << (64 - n));
    hi >>= n;
  } else if (n == 64) {
    sticky |= lo != 0;
    lo = hi;
    hi = 0;
  } else if (n < 128) {
    sticky |= lo != 0 || (hi << (128 - n)) != 0;
    lo = hi >> (n - 64);
    hi = 0;
  } else {
    sticky |= (hi | lo) != 0;
    hi = lo = 0;
  }
}

void ShiftLeft(u64& hi, u64& lo, int n) noexcept {
  if (n <= 0) return;
  if (n < 64) {
    hi = (hi << n) | (lo >> (64 - n));
    lo <<= n;
  } else {
    hi = lo << (n - 64);
    lo = 0;
  }
}

// Rounds value = (hi:lo + a fraction if sticky) * 2^(exp - 127), hi's top bit
// set, to the format: nearest, ties to even, with denormals below the normal
// range and an overflow when the rounded magnitude reaches 2^16384.
Fault RoundPack(bool sign, std::int32_t exp, u64 hi, u64 lo, bool sticky, Extended& out) noexcept {
  std::int32_t field = exp + Extended::kBias;
  if (field < 1) {
    ShiftRightJam(hi, lo, sticky, 1 - field);
    field = 0;
  }
  if (RoundAtLowHalf(hi, lo, sticky)) ++field;
  if (field == 0 && (hi & kSignificandTop) != 0) field = 1;  // a denormal rounded up to normal
  if (field >= Extended::kMaxExponentField) return Fault::kOverflow;
  out = Make(sign, static_cast<std::uint16_t>(field), hi);
  return Fault::kNone;
}

// The result of an operation with a NaN operand: a signaling one is an invalid
// operation, quiet ones propagate (the larger significand wins).
Fault PropagateNaN(Class ca, const Extended& a, Class cb, const Extended& b,
                   Extended& out) noexcept {
  if (ca == Class::kSignalingNaN || cb == Class::kSignalingNaN) return Fault::kInvalidOp;
  if (ca == Class::kQuietNaN && cb == Class::kQuietNaN) {
    out = a.Significand() >= b.Significand() ? a : b;
  } else {
    out = ca == Class::kQuietNaN ? a : b;
  }
  return Fault::kNone;
}

bool IsNaNClass(Class c) noexcept { return c == Class::kQuietNaN || c == Class::kSignalingNaN; }

// Common screening of operands that are not both finite and nonzero.
// Returns true when the outcome is settled (fault or out written).
bool ScreenUnsupported(Class ca, Class cb, Fault& fault) noexcept {
  if (ca == Class::kUnsupported || cb == Class::kUnsupported) {
    fault = Fault::kInvalidOp;
    return true;
  }
  return false;
}

Fault AddMagnitudes(const NormalParts& a, const NormalParts& b, Extended& out) noexcept {
  // |a| >= |b| here; the result has a's sign.
  u64 hi = b.sig, lo = 0;
  bool sticky = false;
  ShiftRightJam(hi, lo, sticky, a.exp - b.exp);
  hi += a.sig;
  std::int32_t exp = a.exp;
  const bool overflowed = hi < a.sig;
  if (overflowed) {
    ShiftRightJam(hi, lo, sticky, 1);
    hi |= kSignificandTop;
    ++exp;
  }
  return RoundPack(a.sign, exp, hi, lo, sticky, out);
}

Fault SubtractMagnitudes(const NormalParts& a, const NormalParts& b, Extended& out) noexcept {
  // |a| >= |b| here; the result has a's sign unless it is zero.
  u64 bhi = b.sig, blo = 0;
  bool sticky = false;
  ShiftRightJam(bhi, blo, sticky, a.exp - b.exp);
  // With bits shifted out, the true subtrahend lies strictly above bhi:blo, so
  // the difference lies strictly between (a - b - 1) and (a - b).
  u64 lo = 0 - blo;
  u64 hi = a.sig - bhi - (blo != 0 ? 1 : 0);
  if (sticky) {
    if (lo == 0) --hi;
    --lo;
  }
  if (hi == 0 && lo == 0 && !sticky) {
    out = Zero(false);  // x - x is +0 when rounding to nearest
    return Fault::kNone;
  }
  const int shift = hi != 0 ? std::countl_zero(hi) : 64 + std::countl_zero(lo);
  ShiftLeft(hi, lo, shift);
  return RoundPack(a.sign, a.exp - shift, hi, lo, sticky, out);
}

bool MagnitudeLess(const NormalParts& a, const NormalParts& b) noexcept {
  return a.exp < b.exp || (a.exp == b.exp && a.sig < b.sig);
}

Fault MultiplyFinite(const NormalParts& ua, const NormalParts& ub, Extended& out) noexcept {
  u64 hi = 0, lo = 0;
  MultiplyWide(ua.sig, ub.sig, hi, lo);
  std::int32_t exp = ua.exp + ub.exp + 1;
  if ((hi & kSignificandTop) == 0) {
    ShiftLeft(hi, lo, 1);
    --exp;
  }
  return RoundPack(ua.sign != ub.sign, exp, hi, lo, false, out);
}

// The cases of a division that need no digits: faults, NaNs, infinities and
// zeros. Returns true when `fault` or `out` is settled.
bool ScreenDivision(Class ca, const Extended& a, Class cb, const Extended& b, bool sign,
                    Fault& fault, Extended& out) noexcept {
  if (ScreenUnsupported(ca, cb, fault)) return true;
  if (IsNaNClass(ca) || IsNaNClass(cb)) {
    fault = PropagateNaN(ca, a, cb, b, out);
    return true;
  }
  if (ca == Class::kInfinity) {
    if (cb == Class::kInfinity) {
      fault = Fault::kInvalidOp;
    } else {
      out = Extended::Infinity(sign);
    }
    return true;
  }
  if (cb == Class::kInfinity) {
    out = Zero(sign);
    return true;
  }
  if (cb == Class::kZero) {
    fault = ca == Class::kZero ? Fault::kInvalidOp : Fault::kZeroDivide;
    return true;
  }
  if (ca == Class::kZero) {
    out = Zero(sign);
    return true;
  }
  return false;
}

// a / b for finite nonzero operands; `divide` is a 128-by-64-bit division
// (u1:u0 / b.sig with u1 < b.sig) giving the quotient and the remainder.
template <class WideDivide>
Fault DivideFinite(const NormalParts& ua, const NormalParts& ub, bool sign, WideDivide divide,
                   Extended& out) noexcept {
  // Quotient digits of a.sig * 2^64 / b.sig: one leading bit, then 64 more.
  u64 rem = ua.sig;
  const bool leading = rem >= ub.sig;
  if (leading) rem -= ub.sig;
  u64 hi = divide(rem, 0, rem);
  const std::int32_t exp = ua.exp - ub.exp - (leading ? 0 : 1);
  u64 lo;
  bool sticky;
  if (exp + Extended::kBias >= 1) {
    // A normal result needs of the rest only whether it reaches one half and
    // whether anything is left beyond that, which the remainder tells without
    // a second division.
    const u64 complement = ub.sig - rem;
    const bool half = rem >= complement;
    lo = half ? kSignificandTop : 0;
    sticky = half ? rem != complement : rem != 0;
  } else {
    // A denormal result shifts further digits into the rounding place.
    lo = divide(rem, 0, rem);
    sticky = rem != 0;
  }
  if (leading) {
    ShiftRightJam(hi, lo, sticky, 1);
    hi |= kSignificandTop;
  }
  return RoundPack(sign, exp, hi, lo, sticky, out);
}

}  // namespace

Extended Extended::FromInt64(std::int64_t value) noexcept {
  const u64 magnitude = value < 0 ? 0 - static_cast<u64>(value) : static_cast<u64>(value);
  const Extended x = FromUInt64(magnitude);
  return value < 0 ? x.Negated() : x;
}

// __builtin_bit_cast rather than std::bit_cast: the libc++ that Emscripten
// brings has no std::bit_cast yet; GCC and clang know the builtin.
Extended Extended::FromDouble(double value) noexcept {
  const u64 bits = __builtin_bit_cast(u64, value);
  const bool sign = (bits >> 63) != 0;
  const int field = static_cast<int>((bits >> 52) & 0x7FF);
  const u64 fraction = bits & 0xFFFFFFFFFFFFFULL;
  if (field == 0x7FF) {
    return fraction == 0 ? Infinity(sign)
                         : Make(sign, kMaxExponentField, kSignificandTop | (fraction << 11));
  }
  if (field == 0) {
    if (fraction == 0) return Zero(sign);
    const int shift = std::countl_zero(fraction);
    return Make(sign, static_cast<std::uint16_t>(kBias - 1022 - (shift - 11)), fraction << shift);
  }
  return Make(sign, static_cast<std::uint16_t>(field - 1023 + kBias),
              kSignificandTop | (fraction << 11));
}

Extended Extended::Infinity(bool negative) noexcept {
  return Make(negative, kMaxExponentField, kSignificandTop);
}

Extended Extended::QuietNaN() noexcept {
  return Make(true, kMaxExponentField, 0xC000000000000000ULL);
}

Fault Extended::Add(const Extended& a, const Extended& b, Extended& out) noexcept {
  NormalParts ua, ub;
  if (SplitNormal(a, ua) && SplitNormal(b, ub)) {
    const bool swap = MagnitudeLess(ua, ub);
    const NormalParts& big = swap ? ub : ua;
    const NormalParts& small = swap ? ua : ub;
    return ua.sign == ub.sign ? AddMagnitudes(big, small, out)
                              : SubtractMagnitudes(big, small, out);
  }
  const Class ca = Classify(a, ua), cb = Classify(b, ub);
  Fault fault = Fault::kNone;
  if (ScreenUnsupported(ca, cb, fault)) return fault;
  if (IsNaNClass(ca) || IsNaNClass(cb)) return PropagateNaN(ca, a, cb, b, out);
  if (ca == Class::kInfinity || cb == Class::kInfinity) {
    if (ca == Class::kInfinity && cb == Class::kInfinity && ua.sign != ub.sign) {
      return Fault::kInvalidOp;
    }
    out = ca == Class::kInfinity ? a : b;
    return Fault::kNone;
  }
  if (ca == Class::kZero || cb == Class::kZero) {
    if (ca == Class::kZero && cb == Class::kZero) {
      out = Zero(ua.sign && ub.sign);
    } else {
      out = ca == Class::kZero ? b : a;
    }
    return Fault::kNone;
  }
  const bool swap = MagnitudeLess(ua, ub);
  const NormalParts& big = swap ? ub : ua;
  const NormalParts& small = swap ? ua : ub;
  return ua.sign == ub.sign ? AddMagnitudes(big, small, out) : SubtractMagnitudes(big, small, out);
}

Fault Extended::Sub(const Extended& a, const Extended& b, Extended& out) noexcept {
  return Add(a, b.Negated(), out);
}

Fault Extended::Mul(const Extended& a, const Extended& b, Extended& out) noexcept {
  NormalParts na, nb;
  if (SplitNormal(a, na) && SplitNormal(b, nb) && MultiplyNormal(na, nb, na)) {
    out = JoinNormal(na);
    return Fault::kNone;
  }
  NormalParts ua, ub;
  if (SplitNormal(a, ua) && SplitNormal(b, ub)) return MultiplyFinite(ua, ub, out);
  const Class ca = Classify(a, ua), cb = Classify(b, ub);
  Fault fault = Fault::kNone;
  if (ScreenUnsupported(ca, cb, fault)) return fault;
  if (IsNaNClass(ca) || IsNaNClass(cb)) return PropagateNaN(ca, a, cb, b, out);
  const bool sign = ua.sign != ub.sign;
  if (ca == Class::kInfinity || cb == Class::kInfinity) {
    if (ca == Class::kZero || cb == Class::kZero) return Fault::kInvalidOp;
    out = Infinity(sign);
    return Fault::kNone;
  }
  if (ca == Class::kZero || cb == Class::kZero) {
    out = Zero(sign);
    return Fault::kNone;
  }
  return MultiplyFinite(ua, ub, out);
}

Fault Extended::Div(const Extended& a, const Extended& b, Extended& out) noexcept {
  NormalParts ua, ub;
  if (!SplitNormal(a, ua) || !SplitNormal(b, ub)) {
    const Class ca = Classify(a, ua), cb = Classify(b, ub);
    Fault fault = Fault::kNone;
    if (ScreenDivision(ca, a, cb, b, ua.sign != ub.sign, fault, out)) return fault;
  }
  const bool sign = ua.sign != ub.sign;
  const u64 d = ub.sig;
  return DivideFinite(
      ua, ub, sign, [d](u64 u1, u64 u0, u64& r) { return DivideWide(u1, u0, d, r); }, out);
}

Fault Extended::DivPrepared(const Extended& a, const PreparedDivisor& b, Extended& out) noexcept {
  NormalParts ua, ub;
  // The reciprocal belongs to a normal divisor; everything unusual takes the
  // general way.
  if (!SplitNormal(a, ua) || !SplitNormal(b.value, ub)) return Div(a, b.value, out);
  const bool sign = ua.sign != ub.sign;
  const u64 d = ub.sig, reciprocal = b.reciprocal;
  return DivideFinite(
      ua, ub, sign,
      [d, reciprocal](u64 u1, u64 u0, u64& r) {
        return DivideWideByReciprocal(u1, u0, d, reciprocal, r);
      },
      out);
}

Fault Extended::RoundToDouble(const Extended& a, Extended& out) noexcept {
  NormalParts u;
  const Class c = Classify(a, u);
  switch (c) {
    case Class::kUnsupported:
    case Class::kSignalingNaN:
      return Fault::kInvalidOp;
    case Class::kZero:
    case Class::kInfinity:
    case Class::kQuietNaN:
      out = a;
      return Fault::kNone;
    case Class::kFinite:
      break;
  }
  // Bits below the double's last place: 11 for a normal double, more below 2^-1022.
  const int drop = u.exp >= -1022 ? 11 : 11 + (-1022 - u.exp);
  u64 kept;
  bool guard, rest;
  if (drop >= 65) {
    kept = 0;
    guard = false;
    rest = true;
  } else if (drop == 64) {
    kept = 0;
    guard = (u.sig & kSignificandTop) != 0;
    rest = (u.sig << 1) != 0;
  } else {
    kept = u.sig >> drop;
    guard = ((u.sig >> (drop - 1)) & 1) != 0;
    rest = (u.sig & ((u64{1} << (drop - 1)) - 1)) != 0;
  }
  if (guard && (rest || (kept & 1) != 0)) ++kept;
  if (kept == 0) {
    out = Zero(u.sign);
    return Fault::kNone;
  }
  // value = kept * 2^(exp - 63 + drop); bring kept back to a full significand.
  const int shift = std::countl_zero(kept);
  const std::int32_t exp = u.exp - 63 + drop + (63 - shift);
  if (exp >= 1024) return Fault::kOverflow;
  out = Make(u.sign, static_cast<std::uint16_t>(exp + kBias), kept << shift);
  return Fault::kNone;
}

Extended Extended::RoundedToDouble() const {
  Extended out;
  const Fault fault = RoundToDouble(*this, out);
  if (fault != Fault::kNone) RaiseFault(fault);
  return out;
}

double Extended::ToDouble() const noexcept {
  NormalParts u;
  const Class c = Classify(*this, u);
  const u64 sign = IsNegative() ? u64{1} << 63 : 0;
  u64 bits = sign;
  switch (c) {
    case Class::kZero:
      break;
    case Class::kInfinity:
      bits |= 0x7FF0000000000000ULL;
      break;
    case Class::kQuietNaN:
    case Class::kSignalingNaN:
    case Class::kUnsupported:
      bits |= 0x7FF8000000000000ULL;
      break;
    case Class::kFinite:
      if (u.exp >= 1024) {
        bits |= 0x7FF0000000000000ULL;
      } else if (u.exp >= -1022) {
        bits |= (static_cast<u64>(u.exp + 1023) << 52) | ((u.sig >> 11) & 0xFFFFFFFFFFFFFULL);
      } else {
        const int drop = 11 + (-1022 - u.exp);
        bits |= drop >= 64 ? 0 : u.sig >> drop;
      }
      break;
  }
  return __builtin_bit_cast(double, bits);
}

Extended Extended::RoundedToInteger() const noexcept {
  NormalParts u;
  if (Classify(*this, u) != Class::kFinite || u.exp >= 63) return *this;
  if (u.exp < -1) return Zero(u.sign);
  const int drop = 63 - u.exp;  // fraction bits, 1..64
  u64 kept = drop == 64 ? 0 : u.sig >> drop;
  const bool guard = ((u.sig >> (drop - 1)) & 1) != 0;
  const bool rest = (u.sig & ((u64{1} << (drop - 1)) - 1)) != 0;
  if (guard && (rest || (kept & 1) != 0)) ++kept;
  const Extended x = FromUInt64(kept);
  return u.sign ? x.Negated() : x;
}

namespace {
// The Calculation error that matches the fault, made and handed to `use`;
// nothing for kNone.
template <class Use>
void WithFaultError(Fault fault, Use&& use) {
  switch (fault) {
    case Fault::kNone:
      return;
    case Fault::kInvalidOp:
      use(EInvalidOp());
      return;
    case Fault::kZeroDivide:
      use(EZeroDivide());
      return;
    case Fault::kOverflow:
      use(EOverflow());
      return;
  }
}
}  // namespace

void RaiseFault(Fault fault) {
  WithFaultError(fault, [](const auto& error) { throw error; });
}

CalculationFailure DescribeFault(Fault fault) {
  CalculationFailure description;
  WithFaultError(fault, [&](const Exception& error) { description = error.Describe(); });
  return description;
}

namespace {
template <Fault (*Op)(const Extended&, const Extended&, Extended&) noexcept>
Extended Checked(const Extended& a, const Extended& b) {
  Extended out;
  const Fault fault = Op(a, b, out);
  if (fault != Fault::kNone) RaiseFault(fault);
  return out;
}
}  // namespace

Extended operator+(const Extended& a, const Extended& b) { return Checked<&Extended::Add>(a, b); }
Extended operator-(const Extended& a, const Extended& b) { return Checked<&Extended::Sub>(a, b); }
Extended operator*(const Extended& a, const Extended& b) { return Checked<&Extended::Mul>(a, b); }
Extended operator/(const Extended& a, const Extended& b) { return Checked<&Extended::Div>(a, b); }

}  // namespace reactance

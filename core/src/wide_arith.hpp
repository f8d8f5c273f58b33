// 128-bit helpers built from 64-bit integers only, so that the arithmetic is
// the same on every compiler and word size.
#pragma once

#include <cstdint>
#include <type_traits>

#include "reactance/extended.hpp"

namespace reactance {

using u64 = std::uint64_t;

// 64x64 -> 128-bit product from 32-bit halves, as every compiler and word
// size can do it.
constexpr void MultiplyWidePortable(u64 a, u64 b, u64& hi, u64& lo) noexcept {
  const u64 a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const u64 b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u64 middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  lo = (middle << 32) | (p00 & 0xFFFFFFFFu);
  hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// The same product with the compiler's 128-bit integers where it has them.
// Both are exact, so both give the same bits.
constexpr void MultiplyWide(u64 a, u64 b, u64& hi, u64& lo) noexcept {
#if defined(__SIZEOF_INT128__)
  __extension__ using u128 = unsigned __int128;
  const u128 product = static_cast<u128>(a) * b;
  hi = static_cast<u64>(product >> 64);
  lo = static_cast<u64>(product);
#else
  MultiplyWidePortable(a, b, hi, lo);
#endif
}

// Divides u1:u0 by v, where u1 < v and v has its top bit set; returns the
// quotient and leaves the remainder (two-digit schoolbook division in base
// 2^32), as every compiler and word size can do it.
constexpr u64 DivideWidePortable(u64 u1, u64 u0, u64 v, u64& remainder) noexcept {
  constexpr u64 b = 1ULL << 32;
  const u64 vn1 = v >> 32, vn0 = v & 0xFFFFFFFFu;
  const u64 un1 = u0 >> 32, un0 = u0 & 0xFFFFFFFFu;
  u64 q1 = u1 / vn1;
  u64 rhat = u1 - q1 * vn1;
  while (q1 >= b || q1 * vn0 > b * rhat + un1) {
    --q1;
    rhat += vn1;
    if (rhat >= b) break;
  }
  const u64 un21 = u1 * b + un1 - q1 * v;
  u64 q0 = un21 / vn1;
  rhat = un21 - q0 * vn1;
  while (q0 >= b || q0 * vn0 > b * rhat + un0) {
    --q0;
    rhat += vn1;
    if (rhat >= b) break;
  }
  remainder = un21 * b + un0 - q0 * v;
  return q1 * b + q0;
}

// The same division, by the processor's own instruction where there is one.
constexpr u64 DivideWide(u64 u1, u64 u0, u64 v, u64& remainder) noexcept {
#if defined(__x86_64__) && defined(__GNUC__)
  // The processor divides 128 by 64 bits in one instruction (u1 < v, so the
  // quotient fits); the same exact quotient and remainder.
  if (!std::is_constant_evaluated()) {
    u64 quotient, rest;
    __asm__("divq %4" : "=a"(quotient), "=d"(rest) : "a"(u0), "d"(u1), "rm"(v) : "cc");
    remainder = rest;
    return quotient;
  }
#endif
  return DivideWidePortable(u1, u0, v, remainder);
}

// The same division with a reciprocal of v worked out beforehand
// (floor((2^128 - 1) / v) - 2^64): two multiplications and a correction step
// instead of hardware divisions.
constexpr u64 DivideWideByReciprocal(u64 u1, u64 u0, u64 v, u64 reciprocal,
                                     u64& remainder) noexcept {
  u64 q1 = 0, q0 = 0;
  MultiplyWide(reciprocal, u1, q1, q0);
  q0 += u0;
  q1 += u1 + 1 + (q0 < u0 ? 1 : 0);
  u64 r = u0 - q1 * v;
  if (r > q0) {
    --q1;
    r += v;
  }
  if (r >= v) {
    ++q1;
    r -= v;
  }
  remainder = r;
  return q1;
}

// Prepares a finite, nonzero, normal divisor.
constexpr PreparedDivisor Prepare(const Extended& divisor) noexcept {
  const u64 v = divisor.Significand();
  u64 unused = 0;
  return {divisor, DivideWide(~v, ~u64{0}, v, unused)};
}

// ---- Normal numbers without the general operations' special cases ----------
//
// The operations below give exactly what Extended::Mul, DivPrepared and Add
// give, but only while operands and result are normal numbers; they return
// false otherwise, and the caller then takes the general operation from the
// same operands.

inline constexpr u64 kSignificandTop = 0x8000000000000000ULL;
inline constexpr int kMinNormalExponent = 1 - Extended::kBias;
inline constexpr int kMaxNormalExponent = Extended::kBias;

// A finite nonzero value taken apart: value = sig * 2^(exp - 63), sig's top
// bit set; the exponent of a normal value lies in kMinNormalExponent..
// kMaxNormalExponent, a denormal's below. The general operations (extended.cpp)
// and the short ways below share it.
struct NormalParts {
  bool sign = false;
  int exp = 0;
  u64 sig = 0;
};

constexpr bool SplitNormal(const Extended& x, NormalParts& p) noexcept {
  const int field = x.ExponentField();
  if (field == 0 || field == Extended::kMaxExponentField ||
      (x.Significand() & kSignificandTop) == 0) {
    return false;
  }
  p = {x.IsNegative(), field - Extended::kBias, x.Significand()};
  return true;
}

constexpr Extended JoinNormal(const NormalParts& p) noexcept {
  return Extended::FromBits(
      static_cast<std::uint16_t>((p.sign ? 0x8000 : 0) | (p.exp + Extended::kBias)), p.sig);
}

// The one rounding step of every operation: hi:lo (plus a fraction below lo
// when sticky) rounded to hi's last place, to nearest, ties to even. True when
// that carries out of hi, which is then the top bit alone, one place up.
constexpr bool RoundAtLowHalf(u64& hi, u64 lo, bool sticky) noexcept {
  if ((lo & kSignificandTop) != 0 && ((lo << 1) != 0 || sticky || (hi & 1) != 0)) {
    if (++hi == 0) {
      hi = kSignificandTop;
      return true;
    }
  }
  return false;
}

// Rounds (hi:lo, plus a fraction below lo when sticky) * 2^(exp - 127), with
// hi's top bit set, to nearest, ties to even.
constexpr bool RoundNormal(u64 hi, u64 lo, bool sticky, int exp, NormalParts& out) noexcept {
  if (exp < kMinNormalExponent) return false;  // a denormal rounds at another place
  if (RoundAtLowHalf(hi, lo, sticky)) ++exp;
  if (exp > kMaxNormalExponent) return false;  // an overflow
  out.exp = exp;
  out.sig = hi;
  return true;
}

constexpr bool MultiplyNormal(const NormalParts& a, const NormalParts& b,
                              NormalParts& out) noexcept {
  u64 hi = 0, lo = 0;
  MultiplyWide(a.sig, b.sig, hi, lo);
  int exp = a.exp + b.exp + 1;
  if ((hi & kSignificandTop) == 0) {
    hi = (hi << 1) | (lo >> 63);
    lo <<= 1;
    --exp;
  }
  out.sign = a.sign != b.sign;
  return RoundNormal(hi, lo, false, exp, out);
}

// A positive normal divisor taken apart, with its reciprocal (see Prepare).
struct NormalDivisor {
  int exp = 0;
  u64 sig = 0;
  u64 reciprocal = 0;
};

constexpr NormalDivisor PrepareNormal(const Extended& divisor) noexcept {
  return {divisor.ExponentField() - Extended::kBias, divisor.Significand(),
          Prepare(divisor).reciprocal};
}

// a / b for a divisor of 1 or more. The quotient of the significands, a.sig *
// 2^64 / b.sig = Q + r / b.sig, has 65 bits when a.sig >= b.sig and 64
// otherwise. It is never exactly half-way between two neighbours, so the
// rounding needs no rule for ties. With b.sig = o * 2^t, o odd and t < 64, a
// tie would need a.sig * 2^(64 - t) = Q * o with Q odd (65 bits), or
// a.sig * 2^(65 - t) = (2Q + 1) * o (64 bits): an even number equal to an odd
// one.
constexpr bool DivideNormal(const NormalParts& a, const NormalDivisor& b,
                            NormalParts& out) noexcept {
  const u64 v = b.sig;
  int exp = a.exp - b.exp;
  u64 q = 0, up = 0;
  if (a.sig >= v) {
    // Q = 2^64 + q: its last bit is the one that rounds, and with it set r is
    // never zero, so that bit alone says up.
    u64 r = 0;
    q = DivideWideByReciprocal(a.sig - v, 0, v, b.reciprocal, r);
    up = q & 1;
    q = (q >> 1) | kSignificandTop;
  } else {
    u64 r = 0;
    q = DivideWideByReciprocal(a.sig, 0, v, b.reciprocal, r);
    --exp;
    up = r > v - r ? 1 : 0;  // past half: 2r > v, and r < v, so v - r holds
  }
  if (exp < kMinNormalExponent) return false;  // a denormal rounds at another place
  // Rounding up never carries out of 64 bits: q all ones and up would need
  // a.sig > 2 * b.sig - 1 (or a.sig > b.sig - 1 when a.sig < b.sig). Nor can a
  // divisor of 1 or more make a normal value overflow.
  out = {a.sign, exp, q + up};
  return true;
}

}  // namespace reactance

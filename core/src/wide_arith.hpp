// 128-bit helpers built from 64-bit integers only, so that the arithmetic is
// the same on every compiler and word size.
#pragma once

#include <cstdint>

#include "reactance/extended.hpp"

namespace reactance {

using u64 = std::uint64_t;

// 64x64 -> 128-bit product from 32-bit halves.
constexpr void MultiplyWide(u64 a, u64 b, u64& hi, u64& lo) noexcept {
  const u64 a0 = a & 0xFFFFFFFFu, a1 = a >> 32;
  const u64 b0 = b & 0xFFFFFFFFu, b1 = b >> 32;
  const u64 p00 = a0 * b0, p01 = a0 * b1, p10 = a1 * b0, p11 = a1 * b1;
  const u64 middle = (p00 >> 32) + (p01 & 0xFFFFFFFFu) + (p10 & 0xFFFFFFFFu);
  lo = (middle << 32) | (p00 & 0xFFFFFFFFu);
  hi = p11 + (p01 >> 32) + (p10 >> 32) + (middle >> 32);
}

// Divides u1:u0 by v, where u1 < v and v has its top bit set; returns the
// quotient and leaves the remainder (two-digit schoolbook division in base 2^32).
constexpr u64 DivideWide(u64 u1, u64 u0, u64 v, u64& remainder) noexcept {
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

}  // namespace reactance

// Scaling by powers of ten the short way, on normal values taken apart, for
// the reader and the writer, which work it into their own code. The general
// way for every value is ScaleByPowerOfTen (number_text.hpp).
#pragma once

#include <array>
#include <cstddef>

#include "attributes.hpp"
#include "reactance/extended.hpp"
#include "wide_arith.hpp"

namespace reactance {

// 10^e for |e| below this lies within the tables: the largest power they give
// is 10^4608 * 10^480 * 10^31.
inline constexpr int kScalingLimit = 5120;

namespace pow10 {

#include "pow10_tables.inc"

// Each table of powers in the form one way of scaling takes it, worked out
// once, at compile time.
template <std::size_t N, typename Form>
constexpr auto EachPower(const Extended (&powers)[N], Form form) {
  std::array<decltype(form(powers[0])), N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = form(powers[i]);
  return out;
}

// The short way of scaling takes the powers apart.
inline constexpr auto kSplit = [](const Extended& power) {
  NormalParts parts;
  SplitNormal(power, parts);
  return parts;
};
inline constexpr auto kSmallParts = EachPower(kSmallPowers, kSplit);
inline constexpr auto kMiddleParts = EachPower(kMiddlePowers, kSplit);
inline constexpr auto kLargeParts = EachPower(kLargePowers, kSplit);
inline constexpr auto kSmallDivisorParts = EachPower(kSmallPowers, PrepareNormal);
inline constexpr auto kMiddleDivisorParts = EachPower(kMiddlePowers, PrepareNormal);
inline constexpr auto kLargeDivisorParts = EachPower(kLargePowers, PrepareNormal);

}  // namespace pow10

// The scaling steps of ScaleByPowerOfTen for 0 < |e| < kScalingLimit on a
// normal value, the short way: false as soon as a step leaves the normal range
// (m is then spoiled, and the caller starts again from its value the general
// way).
REACTANCE_ATTRIBUTE(always_inline)
inline bool ScaleNormal(NormalParts& m, int e) noexcept {
  using namespace pow10;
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

}  // namespace reactance

/*
 * Multiplies or divides an Extended by a power of ten in place. It first tries the normal-form
 * path through SplitNormal, ScaleNormal and JoinNormal, and falls back to the stored tables when
 * that fails. Downward scaling divides by reciprocal-prepared copies of the same tables.
 */
#include "power_scaling.hpp"

#include "reactance/number_text.hpp"

namespace reactance {
namespace {

using pow10::EachPower;
using pow10::kLargePowers;
using pow10::kMiddlePowers;
using pow10::kSmallPowers;

// The general scaling down divides by the same few constants over and over,
// with their reciprocals.
constexpr auto kSmallDivisors = EachPower(kSmallPowers, Prepare);
constexpr auto kMiddleDivisors = EachPower(kMiddlePowers, Prepare);
constexpr auto kLargeDivisors = EachPower(kLargePowers, Prepare);

}  // namespace

std::span<const Extended> SmallPowersOfTen() noexcept { return kSmallPowers; }
std::span<const Extended> MiddlePowersOfTen() noexcept { return kMiddlePowers; }
std::span<const Extended> LargePowersOfTen() noexcept { return kLargePowers; }

Fault ScaleByPowerOfTen(Extended& x, int e) noexcept {
  if (e == 0) return Fault::kNone;
  // Scaling this far down gives a default-constructed value and no fault.
  if (e <= -kScalingLimit) {
    x = Extended();
    return Fault::kNone;
  }
  if (e >= kScalingLimit)
    return Fault::kInvalidOp;  // beyond the tables; no reading or writing gets here
  NormalParts m;
  if (SplitNormal(x, m) && ScaleNormal(m, e)) {
    x = JoinNormal(m);
    return Fault::kNone;
  }
  const unsigned k = static_cast<unsigned>(e > 0 ? e : -e);
  // The three parts add back to k: e = 600 gives small 24, middle 2, large 1, so 24 + 2*32 + 512.
  // Middle and large index from one, because zero means that step is skipped.
  const unsigned small = k % 32, middle = (k / 32) % 16, large = k / 512;
  Fault fault = Fault::kNone;
  if (e > 0) {
    if (small != 0) fault = Extended::Mul(x, kSmallPowers[small], x);
    // The steps stop at the first fault, so x can be left partly scaled.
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

}  // namespace reactance

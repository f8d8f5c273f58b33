// The x87 unit as an oracle for the extended arithmetic: conversions between
// our values and the hardware's long double, its fault flags, and operands
// weighted towards the places where rounding and faults get subtle. Only
// meaningful where kHaveX87 holds.
#pragma once

#include <cfenv>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "reactance/extended.hpp"

// WebAssembly has no fault flags and its C library names none. The tests that
// read them skip there (no x87 unit), but they must still compile.
#if !defined(FE_INVALID) && defined(__EMSCRIPTEN__)
#define FE_INVALID 0
#define FE_DIVBYZERO 0
#define FE_OVERFLOW 0
#endif

namespace reactance::x87 {

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
inline constexpr bool kHaveX87 = std::numeric_limits<long double>::digits == 64;
#else
inline constexpr bool kHaveX87 = false;
#endif

inline long double ToHardware(const Extended& x) {
  long double h = 0;
  unsigned char bytes[sizeof(long double)] = {};
  const std::uint64_t sig = x.Significand();
  const std::uint16_t se = x.SignExponent();
  std::memcpy(bytes, &sig, 8);
  std::memcpy(bytes + 8, &se, 2);
  std::memcpy(&h, bytes, sizeof h);
  return h;
}

inline Extended FromHardware(long double h) {
  unsigned char bytes[sizeof(long double)];
  std::memcpy(bytes, &h, sizeof h);
  std::uint64_t sig;
  std::uint16_t se;
  std::memcpy(&sig, bytes, 8);
  std::memcpy(&se, bytes + 8, 2);
  return Extended::FromBits(se, sig);
}

inline Fault HardwareFault() {
  if (std::fetestexcept(FE_INVALID)) return Fault::kInvalidOp;
  if (std::fetestexcept(FE_DIVBYZERO)) return Fault::kZeroDivide;
  if (std::fetestexcept(FE_OVERFLOW)) return Fault::kOverflow;
  return Fault::kNone;
}

// Operands weighted towards the ends of the range, the denormal thresholds of
// both formats, zeros and sparse significands that make exact ties likely.
// Only the generator's raw output is used, which the standard fixes, one draw
// a statement, so the same seed gives the same operands with every compiler
// and standard library.
class OperandSource {
 public:
  explicit OperandSource(std::uint64_t seed) : random_(seed) {}

  Extended Next() {
    constexpr std::uint64_t kTop = 0x8000000000000000ULL;
    const auto sign = static_cast<std::uint16_t>((random_() & 1) << 15);
    std::uint16_t field;
    switch (random_() % 8) {
      case 0:
        field = static_cast<std::uint16_t>(random_() % 0x7FFF);
        break;
      case 1:
        field = static_cast<std::uint16_t>(0x7FFE - random_() % 80);
        break;
      case 2:
        field = static_cast<std::uint16_t>(random_() % 80);
        break;
      case 3:
        field = static_cast<std::uint16_t>(0x3FFF - 1022 - 70 + random_() % 140);
        break;
      case 4:
        field = static_cast<std::uint16_t>(0x3FFF + 1023 - 40 + random_() % 80);
        break;
      case 5:
        field = static_cast<std::uint16_t>(0x3FFF - 40 + random_() % 80);
        break;
      case 6:
        return Extended::FromBits(sign, 0);
      default:
        field = static_cast<std::uint16_t>(0x3FFF - 200 + random_() % 400);
        break;
    }
    std::uint64_t sig;
    switch (random_() % 4) {
      case 0:
        sig = kTop | (std::uint64_t{1} << (random_() % 64));
        break;  // one bit
      case 1:
        sig = ~std::uint64_t{0} << (random_() % 64);
        break;  // a run of ones
      case 2: {
        const std::uint64_t bits = random_();
        sig = bits & (~std::uint64_t{0} << (random_() % 64));
        break;
      }
      default:
        sig = random_();
        break;
    }
    if (field != 0)
      sig |= kTop;
    else
      sig &= ~kTop;  // a denormal (or zero)
    return Extended::FromBits(static_cast<std::uint16_t>(sign | field), sig);
  }

  std::mt19937_64& Random() { return random_; }

 private:
  std::mt19937_64 random_;
};

}  // namespace reactance::x87

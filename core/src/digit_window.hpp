// The reader's digit window: how many decimal digits open eight UTF-16 code
// units, and their value. The SSE2 way where the processor has it, the plain
// way everywhere; both are here, so that the tests can hold the one to the
// other on every build.
#pragma once

#include <array>
#include <bit>
#include <cstdint>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace reactance {

// The digits that open the eight UTF-16 code units at p: how many (0..8), and
// their value.
struct LeadingDigits {
  unsigned count;
  std::uint32_t value;
};

#if defined(__SSE2__)
// The constant vectors of a digit window, one row each.
enum WindowConstant { kZeroChars, kNines, kTensAndOnes, kHundredsAndOnes, kTenThousandsAndOnes };
alignas(16) inline constexpr std::int16_t kWindowConstants[5][8] = {
    {u'0', u'0', u'0', u'0', u'0', u'0', u'0', u'0'},
    {9, 9, 9, 9, 9, 9, 9, 9},
    {10, 1, 10, 1, 10, 1, 10, 1},
    {100, 1, 100, 1, 100, 1, 100, 1},
    {10000, 1, 10000, 1, 10000, 1, 10000, 1}};

// Where the window constants are read. Hidden from the compiler, they are read
// from memory by the instructions that use them. Seen, they are set up in
// registers at the start of every reader, and most texts have too few windows
// to pay for that.
inline const __m128i* WindowConstants() noexcept {
  const __m128i* constants = reinterpret_cast<const __m128i*>(kWindowConstants);
#if defined(__GNUC__)
  __asm__("" : "+r"(constants));
#endif
  return constants;
}
#endif

// Digit by digit; reads no further than the first code unit that is not a
// digit.
inline LeadingDigits ReadLeadingDigitsScalar(const char16_t* p) noexcept {
  std::uint32_t sum = 0;
  unsigned count = 0;
  for (; count < 8; ++count) {
    const unsigned digit = static_cast<unsigned>(p[count]) - u'0';
    if (digit > 9) break;
    sum = sum * 10 + digit;
  }
  return {count, sum};
}

#if defined(__SSE2__)
// All eight code units at once: all eight must be readable.
inline LeadingDigits ReadLeadingDigitsSse2(const char16_t* p) noexcept {
  const __m128i* const k = WindowConstants();
  const __m128i chars = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  __m128i digits = _mm_sub_epi16(chars, _mm_load_si128(k + kZeroChars));
  // Less '0', a digit is at most 9; anything else is above 9 or wraps round.
  const __m128i excess = _mm_subs_epu16(digits, _mm_load_si128(k + kNines));
  const unsigned is_digit =
      static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(excess, _mm_setzero_si128())));
  const unsigned count = static_cast<unsigned>(std::countr_one(is_digit)) / 2;
  if (count != 8) {
    // Lanes past the run count as zeros: the sum below is then the run's
    // value times 10^(8 - count).
    alignas(16) static constexpr std::uint16_t kKeep[16] = {
        0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0, 0, 0, 0, 0, 0, 0, 0};
    digits =
        _mm_and_si128(digits, _mm_loadu_si128(reinterpret_cast<const __m128i*>(kKeep + 8 - count)));
  }
  // Pairs, fours, then the eight, the first digit weighing most.
  __m128i sum = _mm_madd_epi16(digits, _mm_load_si128(k + kTensAndOnes));
  sum = _mm_packs_epi32(sum, sum);
  sum = _mm_madd_epi16(sum, _mm_load_si128(k + kHundredsAndOnes));
  sum = _mm_packs_epi32(sum, sum);
  sum = _mm_madd_epi16(sum, _mm_load_si128(k + kTenThousandsAndOnes));
  std::uint32_t value = static_cast<std::uint32_t>(_mm_cvtsi128_si32(sum));
  if (count != 8) {
    // An exact division by 10^k: by 2^k with a shift, then by 5^k as a
    // multiplication by its inverse modulo 2^32.
    static constexpr auto kInverseOfFiveTo = [] {
      std::array<std::uint32_t, 9> inverses{};
      std::uint32_t power = 1;
      for (std::uint32_t& inverse : inverses) {
        // An odd number is its own inverse modulo 8, and each Newton step
        // doubles the bits that are right.
        std::uint32_t x = power;
        for (int step = 0; step < 4; ++step) x *= 2 - power * x;
        inverse = x;
        power *= 5;
      }
      return inverses;
    }();
    const unsigned k = 8 - count;
    value = (value >> k) * kInverseOfFiveTo[k];
  }
  return {count, value};
}
#endif

// The reader's way on this processor.
inline LeadingDigits ReadLeadingDigits(const char16_t* p) noexcept {
#if defined(__SSE2__)
  return ReadLeadingDigitsSse2(p);
#else
  return ReadLeadingDigitsScalar(p);
#endif
}

}  // namespace reactance

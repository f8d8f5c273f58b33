// Number texts: how a field's text becomes an extended value and how a value
// becomes the text a field shows. Both follow fixed rules to the last digit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "reactance/extended.hpp"

namespace reactance {

// Every reading and writing is given its decimal separator by the caller: the
// port it works for holds it (TFieldPort::DecimalSeparator), so that no two
// windows or requests can see each other's.

// The separator a regional decimal symbol stands for: the symbol itself when it
// is exactly one character, else ".".
char16_t SeparatorForSymbol(std::u16string_view symbol) noexcept;
// The separator of the regional settings: the decimal symbol of the C
// library's LC_NUMERIC locale as the environment names it, by the rule above.
// The process's own LC_NUMERIC setting is left as it was.
char16_t RegionalDecimalSeparator();

namespace detail {
// Whole numbers of up to three digits, the most common field texts, are read
// where they are asked for, without a call: false for any other text.
constexpr bool ReadUpToThreeDigits(const char16_t* p, std::size_t size, Extended& value) noexcept {
  if (size - 1 >= 3) return false;
  std::uint32_t whole = 0;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned digit = static_cast<unsigned>(p[i]) - u'0';
    if (digit > 9) return false;
    whole = whole * 10 + digit;
  }
  value = Extended::FromUInt64(whole);
  return true;
}
// The same after opening blanks and a sign, as the full reader takes them
// (blanks first). Blanks and signs are the only characters it takes that
// sort below the digits, so a text that starts with a digit pays one look
// for them.
constexpr bool ReadShortWholeNumber(std::u16string_view text, Extended& value) noexcept {
  const char16_t* const p = text.data();
  const std::size_t size = text.size();
  if (size == 0) return false;
  if (p[0] >= u'0') return ReadUpToThreeDigits(p, size, value);
  std::size_t at = 0;
  while (p[at] == u' ') {
    if (++at == size) return false;
  }
  const bool negative = p[at] == u'-';
  if (negative || p[at] == u'+') ++at;
  if (!ReadUpToThreeDigits(p + at, size - at, value)) return false;
  // Minus zero stays -0, as the full reader gives it.
  if (negative) value = value.Negated();
  return true;
}
// What the reader does with a text that is not a number: ParseNumberText's
// raises EConvertError, TryParseNumberText's gives a NaN, which no reading
// gives otherwise.
struct RaiseError;
struct GiveNotANumber;
// The one reader of every other text, made for each of the two (in
// number_reader.cpp): up to kLongestShortText code units a text is first tried
// the short way; a longer one more often than not has more digits than an
// integer holds exactly, and goes straight to the full reader.
inline constexpr std::size_t kLongestShortText = 24;
template <class OnError>
Extended ReadShortText(std::u16string_view text, char16_t separator);
template <class OnError>
Extended ReadLongText(std::u16string_view text, char16_t separator);
template <class OnError>
inline Extended ReadNumberText(std::u16string_view text, char16_t separator) {
  Extended value;
  if (ReadShortWholeNumber(text, value)) return value;
  return text.size() > kLongestShortText ? ReadLongText<OnError>(text, separator)
                                         : ReadShortText<OnError>(text, separator);
}
}  // namespace detail

// Reads a number text; throws EConvertError quoting the text when it is not one.
inline Extended ParseNumberText(std::u16string_view text, char16_t separator) {
  return detail::ReadNumberText<detail::RaiseError>(text, separator);
}
// The same without throwing: false for an invalid text (value left untouched).
inline bool TryParseNumberText(std::u16string_view text, char16_t separator,
                               Extended& value) noexcept {
  const Extended reading = detail::ReadNumberText<detail::GiveNotANumber>(text, separator);
  if (reading.IsNaN()) return false;
  value = reading;
  return true;
}

namespace detail {
// The writer done the plain way, through the general operations and digit by
// digit: the fast writer's fallback, and what tests hold it to.
std::u16string FormatNumberTextGeneral(const Extended& value, char16_t separator);
}  // namespace detail

// Writes a value in general format with at most 15 significant digits.
std::u16string FormatNumberText(const Extended& value, char16_t separator);

// The same text in a buffer of the caller's, for writing without a string of
// its own; the longest text, "-1,23456789012346E-4932", has 23 characters.
class NumberText {
 public:
  NumberText(const Extended& value, char16_t separator) noexcept;
  NumberText() noexcept = default;  // the empty text
  std::u16string_view View() const noexcept { return {chars_, size_}; }

 private:
  char16_t chars_[24] = {};
  std::size_t size_ = 0;
};

// x scaled by 10^e through the power-of-ten tables, each step rounded to nearest.
// For e <= -5120 x becomes +0; e >= 5120 lies beyond the tables and gives
// kInvalidOp with x left as it was.
Fault ScaleByPowerOfTen(Extended& x, int e) noexcept;

// The tables themselves: 10^0..10^31, 10^32..10^480 by 32, 10^512..10^4608 by 512.
std::span<const Extended> SmallPowersOfTen() noexcept;
std::span<const Extended> MiddlePowersOfTen() noexcept;
std::span<const Extended> LargePowersOfTen() noexcept;

}  // namespace reactance

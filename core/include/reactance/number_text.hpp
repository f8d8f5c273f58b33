// Number texts: how a field's text becomes an extended value and how a value
// becomes the text a field shows. Both follow fixed rules to the last digit.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "reactance/extended.hpp"

namespace reactance {

// The one decimal separator both conversions use, "." until someone sets it.
// Each conversion reads it when it is called.
void SetDecimalSeparator(char16_t separator) noexcept;
char16_t DecimalSeparator() noexcept;
// The separator a regional decimal symbol stands for: the symbol itself when it
// is exactly one character, else ".".
char16_t SeparatorForSymbol(std::u16string_view symbol) noexcept;
// The separator of the regional settings: the decimal symbol of the C
// library's LC_NUMERIC locale as the environment names it, by the rule above.
// The process's own LC_NUMERIC setting is left as it was.
char16_t RegionalDecimalSeparator();

// Reads a number text; throws EConvertError quoting the text when it is not one.
Extended ParseNumberText(std::u16string_view text);
// The same without throwing: false for an invalid text (value left untouched).
bool TryParseNumberText(std::u16string_view text, Extended& value) noexcept;

namespace detail {
// The reader done the plain way, digit by digit through the general
// operations, for tests that hold the fast reader to the same results.
bool TryParseNumberTextGeneral(std::u16string_view text, char16_t separator,
                               Extended& value) noexcept;
// The writer done the plain way, through the general operations and digit by
// digit, for tests that hold the fast writer to the same results.
std::u16string FormatNumberTextGeneral(const Extended& value);
}  // namespace detail

// Writes a value in general format with at most 15 significant digits.
std::u16string FormatNumberText(const Extended& value);

// The same text in a buffer of the caller's, for writing without a string of
// its own; the longest text, "-1,23456789012346E-4932", has 23 characters.
class NumberText {
 public:
  explicit NumberText(const Extended& value) noexcept;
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

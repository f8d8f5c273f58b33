// Small helpers shared by the core tests: UTF-8 literals to field texts,
// readable printing of extended values, and a scoped decimal separator.
#pragma once

#include <cstdio>
#include <ostream>
#include <string>
#include <string_view>

#include "reactance/extended.hpp"
#include "reactance/extended_hex.hpp"
#include "reactance/number_text.hpp"
#include "reactance/utf.hpp"

namespace reactance {

inline std::string Hex(const Extended& x) { return ExtendedToHex(x); }

inline void PrintTo(const Extended& x, std::ostream* os) { *os << Hex(x); }

}  // namespace reactance

namespace testing_support {

// UTF-8 literals of the tests to field texts, and back for failure messages.
inline std::u16string U(std::string_view utf8) { return reactance::FromUtf8(utf8).value(); }
inline std::string Utf8(std::u16string_view text) { return reactance::ToUtf8(text); }

// Sets the decimal separator for one test and puts the old one back.
class SeparatorScope {
 public:
  explicit SeparatorScope(char16_t separator) : saved_(reactance::DecimalSeparator()) {
    reactance::SetDecimalSeparator(separator);
  }
  ~SeparatorScope() { reactance::SetDecimalSeparator(saved_); }
  SeparatorScope(const SeparatorScope&) = delete;
  SeparatorScope& operator=(const SeparatorScope&) = delete;

 private:
  char16_t saved_;
};

}  // namespace testing_support

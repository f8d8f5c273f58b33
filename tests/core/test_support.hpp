// Small helpers shared by the core tests: UTF-8 literals to field texts,
// and readable printing of extended values.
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

}  // namespace testing_support

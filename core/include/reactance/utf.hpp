// Strict UTF-8 <-> UTF-16 conversion, for whatever hands field texts in and out
// as UTF-8 (the driver, tests, logs).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace reactance {

// Nothing for malformed UTF-8 (overlong forms, surrogates, beyond U+10FFFF).
std::optional<std::u16string> FromUtf8(std::string_view utf8);
// A lone surrogate becomes U+FFFD; everything else converts exactly.
std::string ToUtf8(std::u16string_view utf16);

}  // namespace reactance

// Strict UTF-8 <-> UTF-16 conversion, for whatever hands field texts in and out
// as UTF-8 (the driver, tests, logs).
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace reactance {

// Nothing for malformed UTF-8 (overlong forms, surrogates, beyond U+10FFFF).
std::optional<std::u16string> FromUtf8(std::string_view utf8);
// A lone surrogate becomes U+FFFD; everything else converts exactly.
std::string ToUtf8(std::u16string_view utf16);

// Calls `put` with each code point of a UTF-16 text; a lone surrogate stands
// for U+FFFD.
template <typename Put>
void ForEachCodePoint(std::u16string_view text, Put put) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t cp = text[i];
    if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
        text[i + 1] < 0xE000) {
      cp = 0x10000 + ((cp - 0xD800) << 10) + (text[++i] - 0xDC00);
    } else if (cp >= 0xD800 && cp < 0xE000) {
      cp = 0xFFFD;
    }
    put(cp);
  }
}

// Appends one code point (at most U+10FFFF, no surrogate) in each encoding.
void AppendUtf8(char32_t cp, std::string& out);
void AppendUtf16(char32_t cp, std::u16string& out);

}  // namespace reactance

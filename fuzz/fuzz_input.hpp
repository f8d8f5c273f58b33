// Turns fuzzer bytes into field texts. Plain ASCII bytes stand for themselves,
// so that the fuzzer finds number syntax quickly; bytes 0x80..0xFE land in the
// Cyrillic block, where the unit texts live; 0xFF takes the next two bytes as
// any UTF-16 code unit at all (lone surrogates, NUL, no-break space...).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace reactance::fuzz {

inline std::u16string DecodeText(std::string_view bytes) {
  std::u16string text;
  text.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto b = static_cast<unsigned char>(bytes[i]);
    if (b < 0x80) {
      text += static_cast<char16_t>(b);
    } else if (b < 0xFF) {
      text += static_cast<char16_t>(0x0400 + (b - 0x80));
    } else if (i + 2 < bytes.size()) {
      const auto lo = static_cast<unsigned char>(bytes[i + 1]);
      const auto hi = static_cast<unsigned char>(bytes[i + 2]);
      text += static_cast<char16_t>(lo | (hi << 8));
      i += 2;
    }
  }
  return text;
}

// Splits at line feeds, leaving escaped code units (which may be line feeds
// themselves) inside their record.
inline std::vector<std::string_view> SplitRecords(std::string_view bytes) {
  std::vector<std::string_view> records;
  std::size_t start = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (static_cast<unsigned char>(bytes[i]) == 0xFF) {
      i += 2;
    } else if (bytes[i] == '\n') {
      records.push_back(bytes.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < bytes.size()) records.push_back(bytes.substr(start));
  return records;
}

// A broken promise is a crash the fuzzer must report and keep.
[[noreturn]] inline void Fail(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

inline void Check(bool ok, const char* what) {
  if (!ok) Fail(what);
}

// Built by appending: GCC 12 sees a false overlap (-Wrestrict) in a literal
// placed before a string.
inline std::u16string ConvertMessage(std::u16string_view text) {
  std::u16string message(1, u'\'');
  message.append(text);
  message.append(u"' is not a valid floating point value");
  return message;
}

}  // namespace reactance::fuzz

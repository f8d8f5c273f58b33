// The decimal symbol of the user's regional settings, read without touching
// the process's global locale: setlocale is not thread-safe, and changing it
// even for a moment disturbs every other thread that formats or reads numbers.
#include <optional>
#include <string>

#include "reactance/number_text.hpp"
#include "reactance/utf.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <langinfo.h>
#include <locale.h>
#endif

namespace reactance {

char16_t SeparatorForSymbol(std::u16string_view symbol) noexcept {
  return symbol.size() == 1 ? symbol[0] : u'.';
}

#if defined(_WIN32)

char16_t RegionalDecimalSeparator() {
  // Room for one character and the terminator: a longer symbol does not fit,
  // the call fails, and "." stands for it.
  wchar_t symbol[2] = {};
  if (GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, 2) == 0) return u'.';
  return SeparatorForSymbol(std::u16string(1, static_cast<char16_t>(symbol[0])));
}

#else

char16_t RegionalDecimalSeparator() {
  // An empty name makes the C library look at LC_ALL, then LC_NUMERIC, then
  // LANG, anew on every call, just as setlocale(LC_NUMERIC, "") would.
  const locale_t numeric = newlocale(LC_NUMERIC_MASK, "", static_cast<locale_t>(nullptr));
  if (numeric == static_cast<locale_t>(nullptr)) return u'.';
  const char* radix = nl_langinfo_l(RADIXCHAR, numeric);
  // Copied before the locale object (which owns the text) is freed.
  const std::optional<std::u16string> symbol = FromUtf8(radix ? radix : "");
  freelocale(numeric);
  return SeparatorForSymbol(symbol.value_or(u""));
}

#endif

}  // namespace reactance

/*
 * Text rules shared by both front-ends: the closing full stop of an error text, the startup
 * failure text, and the selector's completion and backspace states. Completion compares prefixes
 * with a case fold that covers only Latin and Cyrillic.
 */
#include "SharedRules.hpp"

#include <cstdint>

namespace reactance::win {

namespace {

// Letter case of the texts the unit lists hold: Latin and Cyrillic.
char16_t Folded(char16_t c) noexcept {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 32);
  // Capitals U+0410 to U+042F map 32 up to U+0430 to U+044F, and U+0400 to U+040F map 80 up to
  // U+0450 to U+045F.
  if (c >= u'\u0410' && c <= u'\u042F') return static_cast<char16_t>(c + 32);
  if (c >= u'\u0400' && c <= u'\u040F') return static_cast<char16_t>(c + 80);
  return c;
}

bool StartsWithIgnoringCase(std::u16string_view text, std::u16string_view prefix) noexcept {
  if (prefix.size() > text.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (Folded(text[i]) != Folded(prefix[i])) return false;
  }
  return true;
}

}  // namespace

std::u16string ErrorDisplayText(std::u16string_view message) {
  std::u16string text(message);
  // A text ending in "!" (U+0021) or a space gets no full stop; one ending in a letter does.
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

std::u16string StartupFailureText(std::string_view kind, std::u16string_view module,
                                  std::uintptr_t offset, std::u16string_view message) {
  static const char16_t kDigits[] = u"0123456789ABCDEF";
  std::u16string address(8, u'0');
  // The offset becomes eight upper-case hex digits, zero-filled: 0x1A2B gives "00001A2B". Only the
  // low 32 bits show.
  for (int i = 7; i >= 0 && offset != 0; --i, offset >>= 4) address[i] = kDigits[offset & 0xF];
  std::u16string text = u"Exception ";
  text.append(kind.begin(), kind.end());
  text += u" in module ";
  text += module;
  text += u" at ";
  text += address;
  text += u".\n";
  text += message;
  // Unlike ErrorDisplayText, this appends a full stop whenever the message does not already end in
  // one.
  if (!message.empty() && message.back() != u'.') text += u'.';
  text += u'\n';
  return text;
}

std::optional<TSelectorState> CompleteTypedCharacter(const TSelectorState& state, char16_t typed,
                                                     std::span<const std::u16string_view> items) {
  std::u16string search =
      state.selection_length > 0 ? state.text.substr(0, state.selection_start) : state.text;
  search += typed;
  for (std::size_t i = 0; i < items.size(); ++i) {
    // The first item in list order that begins with the search wins.
    if (!StartsWithIgnoringCase(items[i], search)) continue;
    TSelectorState next;
    next.text = search + std::u16string(items[i].substr(search.size()));
    next.item = static_cast<int>(i);
    next.selection_start = search.size();
    // The rest of the item stays selected, so the next character typed replaces it.
    next.selection_length = items[i].size() - search.size();
    return next;
  }
  return std::nullopt;
}

TSelectorState SelectorBackspace(const TSelectorState& state) {
  TSelectorState next;
  next.text = state.text;
  std::size_t caret = state.selection_start;
  if (state.selection_length > 0) {
    next.text.erase(caret, state.selection_length);
  } else if (caret > 0) {
    --caret;
    next.text.erase(caret, 1);
  }
  next.selection_start = caret;
  return next;
}

}  // namespace reactance::win

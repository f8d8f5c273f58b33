/*
 * Text and layout rules for the window, none keeping state: case-insensitive letter matching
 * through one folding table, centring a window, completing a typed character in a unit selector,
 * and building error, caption and home-page texts. Selector completion relies on the folding
 * through StartsWithIgnoringCase.
 */
#include "reactance/ui_rules.hpp"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace reactance {

namespace {

// Simple case folding over Latin-1, basic Greek and basic Cyrillic; the micro
// sign and the final sigma fold as Unicode folds them.
char16_t Folded(char16_t c) noexcept {
  if (c >= u'A' && c <= u'Z') return static_cast<char16_t>(c + 0x20);
  // Every unit below the micro sign other than A to Z has no fold here, so it returns unchanged
  // before the range tests.
  if (c < 0x00B5) return c;
  if (c == 0x00B5) return 0x03BC;
  // 0x00D7, the multiplication sign, sits inside the capital range but has no lower case, and
  // 0x00DF lies past the range.
  if (c >= 0x00C0 && c <= 0x00DE && c != 0x00D7) return static_cast<char16_t>(c + 0x20);
  if (c >= 0x0391 && c <= 0x03A9 && c != 0x03A2) return static_cast<char16_t>(c + 0x20);
  if (c == 0x03C2) return 0x03C3;
  if (c >= 0x0400 && c <= 0x040F) return static_cast<char16_t>(c + 0x50);
  if (c >= 0x0410 && c <= 0x042F) return static_cast<char16_t>(c + 0x20);
  return c;
}

bool StartsWithIgnoringCase(std::u16string_view item, std::u16string_view prefix, char16_t last) {
  // The item must hold the whole prefix plus one unit for the typed character, which keeps
  // item[prefix.size()] in range.
  if (item.size() < prefix.size() + 1) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    if (!SameLetterIgnoringCase(item[i], prefix[i])) return false;
  }
  return SameLetterIgnoringCase(item[prefix.size()], last);
}

constexpr char16_t kAsciiCaseBit = 0x20;
constexpr char16_t AsciiUpper(char16_t c) noexcept {
  return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c & ~kAsciiCaseBit) : c;
}
constexpr char16_t AsciiLower(char16_t c) noexcept {
  return c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c | kAsciiCaseBit) : c;
}

}  // namespace

bool SameLetterIgnoringCase(char16_t a, char16_t b) noexcept {
  return a == b || Folded(a) == Folded(b);
}

WindowPosition CentredOnDesktop(int desktop_left, int desktop_top, int desktop_width,
                                int desktop_height, int outer_width, int outer_height) noexcept {
  // Each half is truncated before adding, and max pins an oversized window to the desktop's edge:
  // 1920x1080 at 0,0 with 800x600 gives 560,240, and a 2000-wide window gets left 0.
  return {std::max(desktop_width / 2 + desktop_left - outer_width / 2, desktop_left),
          std::max(desktop_height / 2 + desktop_top - outer_height / 2, desktop_top)};
}

bool ShowsHint(std::string_view control_name) noexcept {
  static constexpr std::string_view kNames[] = {"Edit1", "Edit2", "Edit3", "Edit4", "Edit5",
                                                "Edit6", "Edit7", "Edit8", "Edit9"};
  return std::find(std::begin(kNames), std::end(kNames), control_name) != std::end(kNames);
}

std::u16string ErrorDisplayText(std::u16string_view message) {
  std::u16string text(message);
  if (!text.empty() && text.back() > u'.') text += u'.';
  return text;
}

std::u16string StartupFailureText(std::u16string_view kind, std::u16string_view module,
                                  std::uint64_t offset, std::u16string_view message) {
  char16_t digits[16];
  std::size_t count = 0;
  // Digits come out lowest first and are read back from the end; the do-while yields "0" for zero,
  // and 0x1A2B pads to "00001A2B".
  do {
    digits[count++] = u"0123456789ABCDEF"[offset & 0xF];
    offset >>= 4;
  } while (offset != 0);
  std::u16string text = u"Exception ";
  text += kind;
  text += u" in module ";
  text += module;
  text += u" at ";
  text.append(count < 8 ? 8 - count : 0, u'0');
  while (count > 0) text += digits[--count];
  text += u".\n";
  text += message;
  if (!message.empty() && message.back() != u'.') text += u'.';
  text += u'\n';
  return text;
}

std::optional<SelectorEdit> CompleteSelectorText(std::u16string_view text,
                                                 std::size_t selection_start,
                                                 std::size_t selection_length, char16_t typed,
                                                 std::span<const std::u16string_view> items) {
  // The search text is the kept part of the text and the typed character. It is
  // built only for a match, so a long text is never copied on a key that finds
  // nothing.
  const std::u16string_view kept =
      selection_length > 0 ? text.substr(0, std::min(selection_start, text.size())) : text;
  // The first matching item in list order wins; with no selection the whole text is the kept part.
  for (std::size_t i = 0; i < items.size(); ++i) {
    const std::u16string_view item = items[i];
    if (!StartsWithIgnoringCase(item, kept, typed)) continue;
    SelectorEdit edit;
    edit.text.reserve(item.size());
    edit.text += kept;
    edit.text += typed;
    // The rest, in the item's own case, stays selected: kept "ab", typed 'c', item "ABCDEF" give
    // "abcDEF" with 3 units selected from 3.
    edit.selection_start = edit.text.size();
    edit.text += item.substr(edit.selection_start);
    edit.selection_length = edit.text.size() - edit.selection_start;
    edit.item = static_cast<int>(i);
    return edit;
  }
  return std::nullopt;
}

TextRange SelectorBackspace(std::size_t caret, std::size_t selection_start,
                            std::size_t selection_length) {
  // A selection goes whole, otherwise the unit before the caret; at the start an empty range.
  if (selection_length > 0) return {selection_start, selection_length};
  if (caret > 0) return {caret - 1, 1};
  return {0, 0};
}

std::u16string SiteCaption(std::u16string_view site_name) {
  std::u16string caption(site_name);
  if (!caption.empty()) caption[0] = AsciiUpper(caption[0]);
  return caption;
}

std::u16string SiteHomePage(std::u16string_view site_name) {
  std::u16string address = u"http://";
  // Only ASCII letters are lowered; other units pass into the address unchanged.
  std::transform(site_name.begin(), site_name.end(), std::back_inserter(address), AsciiLower);
  address += u'/';
  return address;
}

}  // namespace reactance

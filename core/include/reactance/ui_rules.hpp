// The behaviour every front-end of the calculator shares, kept apart from any
// window system: the fixed texts, the error display's full stop, the unit
// selectors' completion and Backspace, and the start-up failure text. Each
// front-end converts its own strings at the edge and calls these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace reactance {

namespace texts {

// Caption of the main window, of the prompt and error boxes, and the tray
// icon's tooltip: "Расчет реактивного сопротивления".
inline constexpr std::u16string_view kApplicationTitle =
    u"\u0420\u0430\u0441\u0447\u0435\u0442 \u0440\u0435\u0430\u043A\u0442\u0438\u0432\u043D\u043E"
    u"\u0433\u043E \u0441\u043E\u043F\u0440\u043E\u0442\u0438\u0432\u043B\u0435\u043D\u0438\u044F";
// Caption of the box that reports a failed start.
inline constexpr std::u16string_view kStartupFailureCaption = u"Application Error";

// The popup menu's commands: "О программе" and "Закрыть".
inline constexpr std::u16string_view kAboutCommand =
    u"\u041E \u043F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u0435";
inline constexpr std::u16string_view kCloseCommand = u"\u0417\u0430\u043A\u0440\u044B\u0442\u044C";

// The error raised when the notification area refuses the icon.
inline constexpr std::u16string_view kTrayIconRefused = u"Cannot create shell notification icon";
// The notification area's tooltip field holds this many characters.
inline constexpr std::size_t kTrayTooltipLength = 127;

// The About window's lines. The first ends in a blank.
// "Программа расчитывает реактивное "
inline constexpr std::u16string_view kAboutLine1 =
    u"\u041F\u0440\u043E\u0433\u0440\u0430\u043C\u043C\u0430 \u0440\u0430\u0441\u0447\u0438\u0442"
    u"\u044B\u0432\u0430\u0435\u0442 \u0440\u0435\u0430\u043A\u0442\u0438\u0432\u043D\u043E\u0435 ";
// "сопротивление конденсатора"
inline constexpr std::u16string_view kAboutLine2 =
    u"\u0441\u043E\u043F\u0440\u043E\u0442\u0438\u0432\u043B\u0435\u043D\u0438\u0435 \u043A\u043E"
    u"\u043D\u0434\u0435\u043D\u0441\u0430\u0442\u043E\u0440\u0430";
// "Специально для сайта", followed on the same line by the site's link.
inline constexpr std::u16string_view kAboutSiteLead =
    u"\u0421\u043F\u0435\u0446\u0438\u0430\u043B\u044C\u043D\u043E \u0434\u043B\u044F \u0441\u0430"
    u"\u0439\u0442\u0430";
// "Спасибо за помощь kelmor"
inline constexpr std::u16string_view kAboutThanks =
    u"\u0421\u043F\u0430\u0441\u0438\u0431\u043E \u0437\u0430 \u043F\u043E\u043C\u043E\u0449\u044C"
    u" kelmor";

}  // namespace texts

// The error box's text for a message: a full stop is appended when the last
// UTF-16 code unit lies above "." (a letter, a digit, ":" or "?" gains one; a
// blank, a line break or "!" to "." does not). An empty message stays empty.
std::u16string ErrorDisplayText(std::u16string_view message);

// The text of the start-up failure box: the error's kind (its class name), the
// file name of the module the fault lies in, the fault's offset in that module
// (at least eight upper-case hexadecimal digits) and the message, which gains
// a "." when it is not empty and does not already end in one.
std::u16string StartupFailureText(std::u16string_view kind, std::u16string_view module,
                                  std::uint64_t offset, std::u16string_view message);

// Where the main window's outer rectangle (client area and frame) goes when it
// is first shown: centred on the desktop, the rectangle that spans all
// screens, each half rounded towards zero, and never left of or above the
// desktop.
struct WindowPosition {
  int left = 0;
  int top = 0;
  friend bool operator==(const WindowPosition&, const WindowPosition&) = default;
};
WindowPosition CentredOnDesktop(int desktop_left, int desktop_top, int desktop_width,
                                int desktop_height, int outer_width, int outer_height) noexcept;

// The maker's site in the About window: the link shows the site's name with a
// capital first letter and opens its home page, the name in lower case. Site
// names are host names, so only ASCII letters change case.
std::u16string SiteCaption(std::u16string_view site_name);
std::u16string SiteHomePage(std::u16string_view site_name);

// Whether a control of the main window shows its hint: only the fields Edit1
// to Edit9 switch their hint display on; every other control takes the
// window's, which is off.
bool ShowsHint(std::string_view control_name) noexcept;

// What a unit selector's edit part holds: its text, the list's selected item
// (-1 for none) and the selection, which is the caret alone when its length is 0.
struct SelectorEdit {
  std::u16string text;
  int item = -1;
  std::size_t selection_start = 0;
  std::size_t selection_length = 0;

  friend bool operator==(const SelectorEdit&, const SelectorEdit&) = default;
};

// Typing a character into a unit selector. The search text is the text before
// the selection, or the whole text when nothing is selected, followed by the
// typed character; the first item that begins with it, ignoring letter case,
// completes it: the typed part keeps its case, the rest of the item follows
// selected, and the item becomes the selected one. Nothing when no item
// matches: the character then goes in as in any edit. Costs nothing in the
// text's length when the search text is longer than every item.
std::optional<SelectorEdit> CompleteSelectorText(std::u16string_view text,
                                                 std::size_t selection_start,
                                                 std::size_t selection_length, char16_t typed,
                                                 std::span<const std::u16string_view> items);

// The part of a selector's text that Backspace removes: the selection if there
// is one, else the code unit before the caret (nothing at the start). The caret
// ends at `start`, and the list loses its selected item in every case.
struct TextRange {
  std::size_t start = 0;
  std::size_t length = 0;

  friend bool operator==(const TextRange&, const TextRange&) = default;
};
TextRange SelectorBackspace(std::size_t caret, std::size_t selection_start,
                            std::size_t selection_length);

// Whether two UTF-16 code units are the same letter in either case. Covers the
// scripts a unit can be spelled in (Latin, Greek, Cyrillic); any other code
// unit matches only itself.
bool SameLetterIgnoringCase(char16_t a, char16_t b) noexcept;

}  // namespace reactance

// The calculator's window rules for a front-end that cannot take C++
// exceptions: a page in a browser that calls the core compiled to WebAssembly.
// Nothing here throws. A calculation runs over a port that holds the texts the
// front-end hands in; what it did comes back as the port's effects, in order,
// for the front-end to apply, and an error comes back as the error box's text.
// The front-end holds no rule of its own: it draws, forwards and applies.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "reactance/field_port.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::front_end {

// One control's text as the window holds it: a field or a unit selector.
struct ControlText {
  std::string name;  // Edit1..Edit12, ComboBox1..ComboBox12
  std::u16string text;
};

// What a button's click did.
struct ClickOutcome {
  // Writes, enables and the prompt, in the order the calculation made them.
  // They stand even when an error followed. The calculation has already run to
  // its end: a prompt among them is shown, and waited for, as it comes.
  std::vector<PortEffect> effects;
  bool failed = false;
  std::string error_kind;     // the error's class name ("EZeroDivide"...)
  std::u16string error_text;  // as the error box shows it, full stop and all
};

// Runs the click handler of Button1..Button4 with the window's texts and the
// decimal separator of the moment. Only the clicked tab's controls are read; a
// text the front-end leaves out counts as that control's text at start. An
// unknown button runs nothing and reports an error of kind "EUnknownControl".
ClickOutcome ClickButton(std::string_view button, std::span<const ControlText> texts,
                         char16_t separator) noexcept;

// The items of a unit selector's drop-down list, in order, with its text and
// selected item at start; empty for a name that is no selector.
struct SelectorList {
  std::vector<std::u16string_view> items;
  std::u16string_view start_text;
  int start_item = -1;
};
SelectorList SelectorListOf(std::string_view selector) noexcept;

// A character typed into a selector: the completed edit, or nothing when the
// character goes into the text as in any edit box (also for an unknown name).
std::optional<SelectorEdit> TypeIntoSelector(std::string_view selector, std::u16string_view text,
                                             std::size_t selection_start,
                                             std::size_t selection_length, char16_t typed) noexcept;

// Backspace in a selector: the part of the text it removes. The caret ends at
// its start, and the list loses its selected item.
TextRange BackspaceInSelector(std::size_t caret, std::size_t selection_start,
                              std::size_t selection_length) noexcept;

// The error box's text for a message (the full-stop rule).
std::u16string ErrorBoxText(std::u16string_view message) noexcept;

// Whether a control shows its hint, once enabled: only the fields that switch
// their hint display on do; every other control takes the window's, which is
// off. The hint texts themselves are the window description's.
bool ShowsHint(std::string_view control) noexcept;
// How long the pointer rests before a hint comes up, and how long it stays.
inline constexpr int kHintPauseMs = 500;
inline constexpr int kHintShownMs = 2500;

// The fixed texts a window shows besides its description's: by key, empty for
// an unknown one. Keys: "ApplicationTitle", "EnterDataPrompt", "AboutCommand",
// "CloseCommand", "AboutLine1", "AboutLine2", "AboutSiteLead", "AboutThanks".
std::u16string_view FixedText(std::string_view key) noexcept;

// For the page's benchmark: reads `text` `rounds` times (how many readings
// were valid), and writes the value it reads `rounds` times (the characters
// written in all), under the separator, inside the core without crossing back
// to the caller between calls.
int ParseRepeatedly(std::u16string_view text, char16_t separator, int rounds) noexcept;
std::size_t FormatRepeatedly(std::u16string_view text, char16_t separator, int rounds) noexcept;

}  // namespace reactance::front_end

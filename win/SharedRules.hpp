// The rules both front-ends follow, reached through this one header so that the
// Windows program does not grow its own copy of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace reactance::win {

// The error box's text: a full stop is appended when the last UTF-16 code unit
// lies above ".".
std::u16string ErrorDisplayText(std::u16string_view message);

// The text of the "Application Error" box.
std::u16string StartupFailureText(std::string_view kind, std::u16string_view module,
                                  std::uintptr_t offset, std::u16string_view message);

// A unit selector's edit state: its text, the list's selected item (-1 for
// none) and the selection (a caret when its length is 0).
struct TSelectorState {
  std::u16string text;
  int item = -1;
  std::size_t selection_start = 0;
  std::size_t selection_length = 0;
};

// A character typed into a selector: the completed state, or nothing when no
// item begins with the search text (the character then goes in as usual).
std::optional<TSelectorState> CompleteTypedCharacter(const TSelectorState& state, char16_t typed,
                                                     std::span<const std::u16string_view> items);

// Backspace in a selector: deletes the selection or the character before the
// caret; the list loses its selected item.
TSelectorState SelectorBackspace(const TSelectorState& state);

}  // namespace reactance::win

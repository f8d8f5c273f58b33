// The edit part of a unit selector: typed characters complete from the
// selector's list and Backspace takes the completed rest away.
#pragma once

#include <windows.h>

#include <string_view>

namespace reactance::win {

// The edit part of an editable combo box, or null.
HWND SelectorEditOf(HWND combo);

// Sets the selector's text and its list's selected item (-1 for none), with
// the caret at the start.
void SetSelectorText(HWND combo, std::wstring_view text, int item);

// Makes the selector's edit part complete what is typed into it; the typing
// runs through the one dispatch. EOutOfResources when the system refuses.
void AttachCompletion(HWND combo);

}  // namespace reactance::win

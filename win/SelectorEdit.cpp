/*
 * Completes what is typed into a unit selector's edit part from the selector's list. A subclass
 * procedure on the edit passes each typed character to Type, which reads the edit's text and
 * selection and asks the shared rules for the next state. ApplySelector then writes that state
 * back, and characters the rules do not take go on to the edit as usual.
 */
#include "SelectorEdit.hpp"

#include <commctrl.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Dispatch.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::win {

namespace {

// The state of a unit selector's edit part.
SelectorEdit ReadSelector(HWND edit) {
  SelectorEdit state;
  state.text = Utf16(WindowText(edit));
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  // Positions come in UTF-16 units and are clamped to the text, so a selection never reaches past
  // the text's end.
  state.selection_start = std::min<std::size_t>(start, state.text.size());
  state.selection_length = end > start ? std::min<std::size_t>(end - start, state.text.size()) : 0;
  return state;
}

void ApplySelector(HWND combo, HWND edit, const SelectorEdit& state) {
  // Changing the current item rewrites the edit text, so the text goes in last.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(state.item), 0);
  SetWindowTextW(edit, Wide(state.text).c_str());
  SendMessageW(edit, EM_SETSEL, state.selection_start,
               static_cast<LPARAM>(state.selection_start + state.selection_length));
}

// A character typed into the edit part; true when it was used up.
bool Type(HWND edit, HWND combo, wchar_t typed) {
  if (typed == VK_BACK) {
    SelectorEdit state = ReadSelector(edit);
    DWORD caret = 0;
    // Only the selection's end is read here, and it serves as the caret.
    SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
    const TextRange gone = SelectorBackspace(caret, state.selection_start, state.selection_length);
    state.text.erase(gone.start, gone.length);
    // After a backspace the text no longer names a list item.
    state.item = -1;
    state.selection_start = gone.start;
    state.selection_length = 0;
    ApplySelector(combo, edit, state);
    return true;
  }
  // Other control characters and DEL go on to the edit untouched.
  if (typed < 0x20 || typed == 0x7F) return false;
  const SelectorEdit state = ReadSelector(edit);
  const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
  std::vector<std::u16string> item_texts;
  for (int i = 0; i < count; ++i) {
    // A failed length read (CB_ERR) counts as 0. The buffer holds one more character for the
    // terminator, which is cut off again.
    const auto length = static_cast<int>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0));
    std::wstring item(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
    SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
    item.resize(static_cast<std::size_t>(std::max(length, 0)));
    item_texts.push_back(Utf16(item));
  }
  const std::vector<std::u16string_view> items(item_texts.begin(), item_texts.end());
  if (auto next = CompleteSelectorText(state.text, state.selection_start, state.selection_length,
                                       static_cast<char16_t>(typed), items)) {
    ApplySelector(combo, edit, *next);
    return true;
  }
  return false;
}

LRESULT CALLBACK SelectorEditProc(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                  DWORD_PTR combo_data) {
  if (message == WM_CHAR) {
    bool used = false;
    Dispatch(
        [&] { used = Type(edit, reinterpret_cast<HWND>(combo_data), static_cast<wchar_t>(w)); });
    // A used character never reaches the edit, so it is not inserted a second time.
    if (used) return 0;
  }
  return DefSubclassProc(edit, message, w, l);
}

}  // namespace

HWND SelectorEditOf(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  // The edit part is the combo box's item window; the result is null when that information cannot
  // be read.
  return GetComboBoxInfo(combo, &info) ? info.hwndItem : nullptr;
}

void SetSelectorText(HWND combo, std::wstring_view text, int item) {
  HWND edit = SelectorEditOf(combo);
  if (edit) ApplySelector(combo, edit, {Utf16(text), item, 0, 0});
}

void AttachCompletion(HWND combo) {
  HWND edit = Checked(SelectorEditOf(combo), u"Cannot find a selector's edit part");
  // The combo box handle goes along as the subclass's reference data, which SelectorEditProc reads
  // back as `combo_data`.
  Checked(SetWindowSubclass(edit, SelectorEditProc, 1, reinterpret_cast<DWORD_PTR>(combo)),
          u"Cannot subclass a selector's edit part");
}

}  // namespace reactance::win

/*
 * Moves the keyboard focus around the main window and decides which key presses the window takes
 * before its controls see them. PreTranslate takes each key-down aimed at the form or one of its
 * descendants and sends Tab to MoveFocus, Ctrl+Tab to SwitchTab, and Enter to the row of the
 * control it hit. Both moves build their order through KeyboardOrder and map the focused window
 * back to a row with ControlIndexOf. The layout rows and the control handles are parallel tables
 * indexed by the same row.
 */
#include "Keyboard.hpp"

#include <commctrl.h>

#include <algorithm>
#include <string_view>
#include <utility>

#include "SelectorEdit.hpp"

namespace reactance::win {

namespace {

// The class name fills at most 32 wide characters, the terminator included; a failed call gives
// length 0 and so an empty view, which matches no class.
std::wstring_view ClassOf(HWND control, wchar_t (&name)[32]) {
  const int length = GetClassNameW(control, name, 32);
  return {name, static_cast<std::size_t>(length > 0 ? length : 0)};
}

// The whole text selected, the caret at its start so that a text longer than
// the box shows its beginning.
void SelectWhole(HWND edit) {
  const int length = GetWindowTextLengthW(edit);
  // Start is the text length and end is 0, so the whole text is selected with the caret at
  // position 0; EM_SCROLLCARET then brings that start into view.
  SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), 0);
  SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

}  // namespace

void EnterControl(HWND control) {
  SetFocus(control);
  wchar_t buffer[32] = {};
  const std::wstring_view name = ClassOf(control, buffer);
  if (name == L"Edit") SelectWhole(control);
  if (name == L"ComboBox") {
    // An editable combo box keeps its text in a child edit, and that child is what gets selected.
    if (HWND edit = SelectorEditOf(control)) SelectWhole(edit);
  }
}

void ShowBeginning(HWND field) {
  SendMessageW(field, EM_SETSEL, 0, 0);
  SendMessageW(field, EM_SCROLLCARET, 0, 0);
}

TKeyboardNavigation::TKeyboardNavigation(HWND form, HWND page_control, std::span<const HWND> sheets,
                                         const TFormLayout& layout, std::span<const HWND> controls,
                                         std::function<void(int)> select_page)
    : form_(form),
      page_control_(page_control),
      sheets_(sheets),
      layout_(layout),
      controls_(controls),
      select_page_(std::move(select_page)) {}

int TKeyboardNavigation::ActivePage() const {
  return static_cast<int>(SendMessageW(page_control_, TCM_GETCURSEL, 0, 0));
}

std::vector<HWND> TKeyboardNavigation::KeyboardOrder(int page) const {
  std::vector<std::pair<int, HWND>> ordered;
  for (std::size_t row = 0; row < layout_.controls.size(); ++row) {
    const TControlLayout& layout = layout_.controls[row];
    // Only rows of that page that have a keyboard position and whose window is enabled take part;
    // `controls_` must hold one handle for every layout row.
    if (layout.page == page && layout.tab_order >= 0 && IsWindowEnabled(controls_[row])) {
      ordered.emplace_back(layout.tab_order, controls_[row]);
    }
  }
  // The pairs sort by tab order first; equal positions fall back to handle order.
  std::sort(ordered.begin(), ordered.end());
  std::vector<HWND> result;
  for (const auto& [order, control] : ordered) result.push_back(control);
  return result;
}

int TKeyboardNavigation::ControlIndexOf(HWND window) const {
  // Walking up the parents maps a combo box's edit part to its combo box row. Tab sheets are
  // passed over so that a window on a sheet finds its own control, and the walk stops at the form.
  for (HWND w = window; w && w != form_; w = GetParent(w)) {
    const auto found = std::find(controls_.begin(), controls_.end(), w);
    if (found != controls_.end() &&
        layout_.controls[static_cast<std::size_t>(found - controls_.begin())].kind !=
            TControlKind::kTabSheet) {
      return static_cast<int>(found - controls_.begin());
    }
  }
  return -1;
}

void TKeyboardNavigation::MoveFocus(bool back) {
  std::vector<HWND> cycle{page_control_};
  const std::vector<HWND> order = KeyboardOrder(ActivePage());
  cycle.insert(cycle.end(), order.begin(), order.end());
  const int row = ControlIndexOf(GetFocus());
  const HWND current = row >= 0 ? controls_[static_cast<std::size_t>(row)] : nullptr;
  const auto found = std::find(cycle.begin(), cycle.end(), current);
  const int size = static_cast<int>(cycle.size());
  // A focus outside the cycle counts as the tab strip at index 0. With the strip and three
  // controls (size 4), forward from the last control gives (3+1)%4 = 0, the strip, and back from
  // the strip gives (0+3)%4 = 3.
  int index = found == cycle.end() ? 0 : static_cast<int>(found - cycle.begin());
  index = (index + (back ? size - 1 : 1)) % size;
  EnterControl(cycle[static_cast<std::size_t>(index)]);
}

void TKeyboardNavigation::SwitchTab(int step) {
  const int active = ActivePage();
  const HWND focus = GetFocus();
  // This is taken before the switch: the focus follows to the new tab only when it was on the old
  // tab's sheet.
  const bool on_page = focus && IsChild(sheets_[static_cast<std::size_t>(active)], focus);
  const int count = static_cast<int>(sheets_.size());
  // Adding count keeps the sum non-negative: going back from tab 0 of 3 gives (0-1+3)%3 = 2.
  const int page = (active + step + count) % count;
  SendMessageW(page_control_, TCM_SETCURSEL, page, 0);
  // Setting the selection by message raises no selection-change notification, so the new sheet is
  // shown here.
  select_page_(page);
  if (on_page) {
    const std::vector<HWND> order = KeyboardOrder(page);
    if (!order.empty()) EnterControl(order.front());
  }
}

bool TKeyboardNavigation::PreTranslate(const MSG& message) {
  if (message.message != WM_KEYDOWN || !(message.hwnd == form_ || IsChild(form_, message.hwnd))) {
    return false;
  }
  // A negative key state means the key is down.
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (message.wParam == VK_TAB) {
    if (control) {
      SwitchTab(shift ? -1 : 1);
    } else {
      MoveFocus(shift);
    }
    return true;
  }
  if (message.wParam == VK_RETURN && !control) {
    const int row = ControlIndexOf(message.hwnd);
    if (row < 0) return false;
    const TControlLayout& layout = layout_.controls[static_cast<std::size_t>(row)];
    HWND target = controls_[static_cast<std::size_t>(row)];
    if (layout.kind == TControlKind::kButton) {
      SendMessageW(target, BM_CLICK, 0, 0);
      return true;
    }
    // Enter in a field or a closed selector presses no button and picks no item.
    if (layout.kind == TControlKind::kEdit) return true;
    if (layout.kind == TControlKind::kComboBox) {
      // The key is taken only while the list is closed; with the list open, Enter goes on to the
      // combo box.
      return SendMessageW(target, CB_GETDROPPEDSTATE, 0, 0) == FALSE;
    }
  }
  return false;
}

}  // namespace reactance::win

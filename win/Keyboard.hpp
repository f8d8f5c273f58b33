// The main window's keyboard: Tab and Shift+Tab round the tab strip and the
// active tab's controls, Ctrl+Tab and Ctrl+Shift+Tab from tab to tab, Enter on
// a button, and what a control shows when the keyboard enters it.
#pragma once

#include <windows.h>

#include <functional>
#include <span>
#include <vector>

#include "Layout.hpp"

namespace reactance::win {

// A field or a selector entered with the keyboard has its whole text selected
// and shows the text's beginning.
void EnterControl(HWND control);

// Shows a field's beginning, caret at the start, as after writing a text into it.
void ShowBeginning(HWND field);

class TKeyboardNavigation {
 public:
  // `controls` holds the window handle of each row of `form`'s controls;
  // `select_page` shows a tab's sheet once the tab strip has changed.
  TKeyboardNavigation(HWND form, HWND page_control, std::span<const HWND> sheets,
                      const TFormLayout& layout, std::span<const HWND> controls,
                      std::function<void(int)> select_page);

  // Handles the keys before the controls see them; true when the message was
  // used up.
  bool PreTranslate(const MSG& message);

 private:
  int ActivePage() const;
  void SwitchTab(int step);
  void MoveFocus(bool back);
  std::vector<HWND> KeyboardOrder(int page) const;  // enabled controls of a tab in their order
  int ControlIndexOf(HWND window) const;            // the table row a window belongs to, or -1

  HWND form_;
  HWND page_control_;
  std::span<const HWND> sheets_;
  const TFormLayout& layout_;
  std::span<const HWND> controls_;
  std::function<void(int)> select_page_;
};

}  // namespace reactance::win

// The main window: four tabs of fields, unit selectors and buttons, the window's
// view as the calculations' field port, its popup menu and its tray icon.
#pragma once

#include <windows.h>

#include <array>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Handles.hpp"
#include "Keyboard.hpp"
#include "Layout.hpp"
#include "TrayIcon.hpp"
#include "reactance/tabs.hpp"

namespace reactance::win {

class TForm4 : public TCalculatorForm {
 public:
  // Builds the window hidden, with its controls, its popup menu and its tray
  // icon; EOutOfResources when the system refuses any of them, and then nothing
  // of it is left.
  TForm4();
  ~TForm4() override;
  TForm4(const TForm4&) = delete;
  TForm4& operator=(const TForm4&) = delete;

  HWND Handle() const noexcept { return handle_; }
  HMENU PopupMenu1() const noexcept { return popup_menu_; }

  // Shows the window as the run starts, with the process's show command.
  void ShowFirst(int show_command);

  // The keyboard moves the window handles before the controls see them: Tab,
  // Ctrl+Tab and Enter on a button. True when the message was used up.
  bool PreTranslate(const MSG& message);

  // TFieldPort.
  std::u16string ReadField(std::string_view name) override;
  void WriteField(std::string_view name, std::u16string_view text) override;
  void EnableField(std::string_view name) override;
  void ShowPrompt(std::u16string_view text) override;

  void N1Click();
  void N3Click();

  // Opens PopupMenu1 at a point on the screen and runs the chosen item's handler
  // after the menu has closed.
  void PopupAt(POINT point, HWND owner);

  // The control of a name, or null.
  HWND Control(std::string_view name) const;
  int ActivePage() const;

 private:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM w, LPARAM l);
  LRESULT HandleSheet(HWND sheet, UINT message, WPARAM w, LPARAM l);

  void CreateControls();
  void FillSelectors();
  void AddHints();
  void SelectPage(int page);
  void OnCommand(WPARAM w, LPARAM l);
  void OnContextMenu(HWND source, LPARAM l);

  // Declared in the order they are built; what a throwing constructor has built
  // goes again in the opposite order, the windows before their fonts.
  TFonts fonts_;
  TUniqueMenu owned_menu_;
  TUniqueWindow owned_window_;
  HFONT window_font_ = nullptr;
  HMENU popup_menu_ = nullptr;
  HWND handle_ = nullptr;
  HWND page_control_ = nullptr;
  std::array<HWND, 4> sheets_{};
  std::vector<HWND> controls_;  // by table row
  HWND tooltip_ = nullptr;
  HWND saved_focus_ = nullptr;
  std::unique_ptr<TKeyboardNavigation> keyboard_;
  std::unique_ptr<TTrayIcon> tray_icon_;
};

// The main window, while it lives.
extern TForm4* Form4;

}  // namespace reactance::win

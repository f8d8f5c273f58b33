// The notification-area icon of the main window and the popup menu it shares
// with the main window. The window that owns them says what the menu does.
#pragma once

#include <windows.h>

#include <shellapi.h>

#include <functional>

#include "Handles.hpp"

namespace reactance::win {

// The menu items' commands.
inline constexpr UINT kMenuAbout = 1;  // N1, "О программе"
inline constexpr UINT kMenuClose = 3;  // N3, "Закрыть"

// PopupMenu1: "О программе", a separator line, "Закрыть". EOutOfResources when
// the system refuses it.
TUniqueMenu CreatePopupMenu1();

// Opens a popup menu with its top-left corner at a point on the screen; returns
// the chosen command once the menu has closed, or 0.
UINT TrackPopupMenu1(HMENU menu, POINT point, HWND owner);

class TTrayIcon {
 public:
  // What a right-button release on the icon does: the menu at the pointer,
  // owned by the icon's window.
  using MenuRequest = std::function<void(POINT pointer, HWND owner)>;

  // Adds the icon with the application title as its tooltip; raises
  // EOutOfResources when the notification area refuses it.
  explicit TTrayIcon(MenuRequest on_menu);
  ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

 private:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM w, LPARAM l);

  MenuRequest on_menu_;
  TUniqueIcon icon_;
  TUniqueWindow window_;  // hidden, top-level so that it hears "TaskbarCreated"
  UINT taskbar_created_ = 0;
  NOTIFYICONDATAW data_{};
  bool added_ = false;
};

}  // namespace reactance::win

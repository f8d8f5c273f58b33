// The notification-area icon of the main window and the popup menu it shares
// with the main window.
#pragma once

#include <windows.h>

#include <shellapi.h>

namespace reactance::win {

class TForm4;

// The menu items' commands.
inline constexpr UINT kMenuAbout = 1;  // N1, "О программе"
inline constexpr UINT kMenuClose = 3;  // N3, "Закрыть"

// PopupMenu1: "О программе", a separator line, "Закрыть".
HMENU CreatePopupMenu1();

class TTrayIcon {
 public:
  // Adds the icon with the application title as its tooltip; raises
  // EOutOfResources when the notification area refuses it.
  explicit TTrayIcon(TForm4& form);
  ~TTrayIcon();
  TTrayIcon(const TTrayIcon&) = delete;
  TTrayIcon& operator=(const TTrayIcon&) = delete;

 private:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM w, LPARAM l);

  TForm4& form_;
  HWND window_ = nullptr;  // hidden, top-level so that it hears "TaskbarCreated"
  HICON icon_ = nullptr;
  UINT taskbar_created_ = 0;
  NOTIFYICONDATAW data_{};
  bool added_ = false;
};

}  // namespace reactance::win

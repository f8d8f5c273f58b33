/*
 * Keeps the application's icon in the notification area and shows its popup menu. The constructor
 * registers a class, loads the icon, creates a hidden window whose messages reach HandleMessage,
 * and adds the icon; the destructor removes the icon only if it was added. A right-click on the
 * icon passes the cursor position and the window to the menu request, which can build its menu
 * with CreatePopupMenu1 and run it with TrackPopupMenu1.
 */
#include "TrayIcon.hpp"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "Dispatch.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::win {

namespace {

constexpr wchar_t kTrayClass[] = L"TTrayIcon";
constexpr UINT kCallbackMessage = WM_APP + 1;

}  // namespace

TUniqueMenu CreatePopupMenu1() {
  // The menu has its owner before any item is appended, so it is destroyed again if a later
  // Checked leaves by an exception.
  TUniqueMenu menu(Checked(CreatePopupMenu(), u"Cannot create the popup menu"));
  Checked(AppendMenuW(menu.get(), MF_STRING, kMenuAbout, Wide(texts::kAboutCommand).c_str()),
          u"Cannot create the popup menu");
  Checked(AppendMenuW(menu.get(), MF_SEPARATOR, 0, nullptr), u"Cannot create the popup menu");
  Checked(AppendMenuW(menu.get(), MF_STRING, kMenuClose, Wide(texts::kCloseCommand).c_str()),
          u"Cannot create the popup menu");
  return menu;
}

UINT TrackPopupMenu1(HMENU menu, POINT point, HWND owner) {
  // With TPM_RETURNCMD and TPM_NONOTIFY, the chosen command id comes back as the result (0 when
  // the menu is dismissed) and no command message is sent.
  return static_cast<UINT>(TrackPopupMenu(
      menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON, point.x,
      point.y, 0, owner, nullptr));
}

TTrayIcon::TTrayIcon(MenuRequest on_menu) : on_menu_(std::move(on_menu)) {
  HINSTANCE instance = Instance();
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DispatchingProc<TTrayIcon, &TTrayIcon::HandleMessage>;
  window_class.hInstance = instance;
  window_class.lpszClassName = kTrayClass;
  RegisterWindowClass(window_class);
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  icon_.reset(Checked(static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                    GetSystemMetrics(SM_CXSMICON),
                                                    GetSystemMetrics(SM_CYSMICON), 0)),
                      u"Cannot load the application icon"));
  // A popup tool window without WS_VISIBLE is never shown; it only receives messages.
  window_.reset(Checked(CreateWindowExW(WS_EX_TOOLWINDOW, kTrayClass, L"", WS_POPUP, 0, 0, 0, 0,
                                        nullptr, nullptr, instance, nullptr),
                        u"Cannot create the tray icon's window"));
  // The object is stored after creation, and the window destroyer clears it again before
  // destroying the window.
  SetWindowLongPtrW(window_.get(), GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));

  data_.cbSize = sizeof data_;
  data_.hWnd = window_.get();
  // The window and this id together name the icon in every later call.
  data_.uID = 1;
  data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data_.uCallbackMessage = kCallbackMessage;
  data_.hIcon = icon_.get();
  // The tooltip is the application title as it stands now, cut to the room there is.
  const std::wstring& title = ApplicationTitle();
  const std::size_t length = std::min<std::size_t>(title.size(), texts::kTrayTooltipLength);
  std::wmemcpy(data_.szTip, title.c_str(), length);
  data_.szTip[length] = L'\0';
#if defined(REACTANCE_TRAY_REFUSED)
  added_ = false;
#else
  added_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
#endif
  // The window and the icon go with their owners as the error leaves.
  if (!added_) Raise(EOutOfResources(std::u16string(texts::kTrayIconRefused)));
}

TTrayIcon::~TTrayIcon() {
  // A refused add or a finished session leaves nothing to delete.
  if (added_) Shell_NotifyIconW(NIM_DELETE, &data_);
}

LRESULT TTrayIcon::HandleMessage(HWND, UINT message, WPARAM w, LPARAM l) {
  if (message == kCallbackMessage) {
    // The low word of the callback's lParam holds the mouse message.
    if (LOWORD(l) == WM_RBUTTONUP) {
      // The menu closes when the user clicks elsewhere only if this window is
      // in the foreground while it is open.
      SetForegroundWindow(window_.get());
      POINT point{};
      GetCursorPos(&point);
      on_menu_(point, window_.get());
      // Posting an empty message after the menu returns gives the window one more message to
      // process, so the next menu opens and closes as expected.
      PostMessageW(window_.get(), WM_NULL, 0, 0);
    }
    return 0;
  }
  // RegisterWindowMessageW returns 0 on failure, and 0 is WM_NULL; without the second test, the
  // empty message posted above would add the icon again.
  if (message == taskbar_created_ && taskbar_created_ != 0) {
    // A new taskbar (the shell restarted) knows no icons yet.
    added_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
    return 0;
  }
  switch (message) {
    case WM_QUERYENDSESSION:
      // The window never holds up the end of the session.
      return TRUE;
    case WM_ENDSESSION:
      // A nonzero wParam means the session really ends. The icon is removed now, and `added_` is
      // cleared so the destructor does not remove it a second time.
      if (w && added_) {
        Shell_NotifyIconW(NIM_DELETE, &data_);
        added_ = false;
      }
      return 0;
    default:
      return DefWindowProcW(window_.get(), message, w, l);
  }
}

}  // namespace reactance::win

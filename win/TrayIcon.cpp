#include "TrayIcon.hpp"

#include <algorithm>
#include <cwchar>

#include "Frame.hpp"
#include "Unit4.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::win {

namespace {

constexpr wchar_t kTrayClass[] = L"TTrayIcon";
constexpr UINT kCallbackMessage = WM_APP + 1;

}  // namespace

HMENU CreatePopupMenu1() {
  HMENU menu = CreatePopupMenu();
  AppendMenuW(menu, MF_STRING, kMenuAbout, Wide(texts::kAboutCommand).c_str());
  AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
  AppendMenuW(menu, MF_STRING, kMenuClose, Wide(texts::kCloseCommand).c_str());
  return menu;
}

TTrayIcon::TTrayIcon(TForm4& form) : form_(form) {
  HINSTANCE instance = Instance();
  static bool registered = false;
  if (!registered) {
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = DispatchingProc<TTrayIcon, &TTrayIcon::HandleMessage>;
    window_class.hInstance = instance;
    window_class.lpszClassName = kTrayClass;
    RegisterClassExW(&window_class);
    registered = true;
  }
  taskbar_created_ = RegisterWindowMessageW(L"TaskbarCreated");
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW, kTrayClass, L"", WS_POPUP, 0, 0, 0, 0, nullptr,
                            nullptr, instance, nullptr);
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  icon_ = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                        GetSystemMetrics(SM_CXSMICON),
                                        GetSystemMetrics(SM_CYSMICON), 0));

  data_.cbSize = sizeof data_;
  data_.hWnd = window_;
  data_.uID = 1;
  data_.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
  data_.uCallbackMessage = kCallbackMessage;
  data_.hIcon = icon_;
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
  if (!added_) {
    DestroyWindow(window_);
    if (icon_) DestroyIcon(icon_);
    Raise(EOutOfResources(std::u16string(texts::kTrayIconRefused)));
  }
}

TTrayIcon::~TTrayIcon() {
  if (added_) Shell_NotifyIconW(NIM_DELETE, &data_);
  SetWindowLongPtrW(window_, GWLP_USERDATA, 0);
  DestroyWindow(window_);
  if (icon_) DestroyIcon(icon_);
}

LRESULT TTrayIcon::HandleMessage(HWND, UINT message, WPARAM w, LPARAM l) {
  if (message == kCallbackMessage) {
    if (LOWORD(l) == WM_RBUTTONUP) {
      // The menu closes when the user clicks elsewhere only if this window is
      // in the foreground while it is open.
      SetForegroundWindow(window_);
      POINT point{};
      GetCursorPos(&point);
      form_.PopupAt(point, window_);
      PostMessageW(window_, WM_NULL, 0, 0);
    }
    return 0;
  }
  if (message == taskbar_created_ && taskbar_created_ != 0) {
    // A new taskbar (the shell restarted) knows no icons yet.
    added_ = Shell_NotifyIconW(NIM_ADD, &data_) != FALSE;
    return 0;
  }
  switch (message) {
    case WM_QUERYENDSESSION:
      return TRUE;
    case WM_ENDSESSION:
      if (w && added_) {
        Shell_NotifyIconW(NIM_DELETE, &data_);
        added_ = false;
      }
      return 0;
    default:
      return DefWindowProcW(window_, message, w, l);
  }
}

}  // namespace reactance::win

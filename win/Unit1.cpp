#include "Unit1.hpp"

#include <shellapi.h>

#include <algorithm>

#include "Dispatch.hpp"
#include "Layout.hpp"
#include "reactance/ui_rules.hpp"

#ifndef REACTANCE_SITE_NAME
#error "REACTANCE_SITE_NAME must come from the build"
#endif

namespace reactance::win {

TForm1* Form1 = nullptr;

namespace {

constexpr wchar_t kFormClass[] = L"TForm1";
// The class library's default title-bar buttons, on a frame of fixed size.
constexpr DWORD kFormStyle =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;
constexpr int kFirstControlId = 1000;
// The window font's text height at 96 dpi.
constexpr int kDesignedTextHeight = 13;

constexpr std::u16string_view kSiteName = u"" REACTANCE_SITE_NAME;

// The fixed lines, by label.
std::u16string_view LabelText(std::string_view name) {
  if (name == "Label1") return texts::kAboutLine1;
  if (name == "Label2") return texts::kAboutLine2;
  if (name == "Label3") return texts::kAboutSiteLead;
  if (name == "Label5") return texts::kAboutThanks;
  return {};
}

}  // namespace

std::wstring TForm1::SiteCaption() { return Wide(reactance::SiteCaption(kSiteName)); }

std::wstring TForm1::SiteHomePage() { return Wide(reactance::SiteHomePage(kSiteName)); }

TForm1::TForm1(HWND owner) {
  HINSTANCE instance = Instance();
  WNDCLASSEXW window_class{};
  window_class.cbSize = sizeof window_class;
  window_class.lpfnWndProc = DispatchingProc<TForm1, &TForm1::HandleMessage>;
  window_class.hInstance = instance;
  // No icon of its own: the title bar shows the application's.
  window_class.hIcon = LoadIconW(instance, L"MAINICON");
  window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  window_class.lpszClassName = kFormClass;
  RegisterWindowClass(window_class);
  const TScaling scale(kTForm1Layout, kDesignedTextHeight);
  HFONT window_font = fonts_.Get(scale.WindowFontHeight(), kTForm1Layout.font.bold, false,
                                 u"Cannot create the window font");
  // The real texts may be wider than the designed ones: the labels move apart
  // and the window grows to hold them, all worked out before anything is made.
  const std::size_t count = kTForm1Layout.controls.size();
  std::vector<std::wstring> texts(count);
  std::vector<HFONT> label_fonts(count);
  std::vector<RECT> places(count);
  for (std::size_t row = 0; row < count; ++row) {
    const TControlLayout& layout = kTForm1Layout.controls[row];
    texts[row] =
        std::string_view(layout.name) == "Label4" ? SiteCaption() : Wide(LabelText(layout.name));
    label_fonts[row] = fonts_.Get(scale(layout.font.height), layout.font.bold,
                                  layout.font.underline, u"Cannot create a font");
    places[row] = PlaceOf(layout, scale, label_fonts[row], texts[row]);
  }
  const SIZE client = KeepLabelsApart(places, kTForm1Layout.controls, kTForm1Layout, scale);
  RECT outer{0, 0, client.cx, client.cy};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, 0);
  owned_window_.reset(CreateWindowExW(0, kFormClass, kTForm1Layout.caption, kFormStyle, 0, 0,
                                      outer.right - outer.left, outer.bottom - outer.top, owner,
                                      nullptr, instance, nullptr));
  handle_ = owned_window_.get();
  if (!handle_) Raise(EOutOfResources(u"Cannot create the About window"));
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SendMessageW(handle_, WM_SETFONT, reinterpret_cast<WPARAM>(window_font), FALSE);
  for (std::size_t row = 0; row < count; ++row) {
    const TControlLayout& layout = kTForm1Layout.controls[row];
    const bool link = std::string_view(layout.name) == "Label4";
    // The link takes clicks; it keeps the default pointer.
    HWND control = CreateControl(layout, handle_, scale, places[row], texts[row], label_fonts[row],
                                 kFirstControlId + static_cast<int>(row), link ? SS_NOTIFY : 0);
    if (link) label4_ = control;
  }
}

TForm1::~TForm1() = default;

void TForm1::Show() {
  if (!IsWindowVisible(handle_)) {
    Place();
    // A minimised window stays minimised; otherwise it becomes active.
    ShowWindow(handle_, IsIconic(handle_) ? SW_SHOWMINNOACTIVE : SW_SHOW);
  }
  if (!IsIconic(handle_)) {
    SetWindowPos(handle_, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    SetForegroundWindow(handle_);
  }
}

void TForm1::Place() {
  HWND active = GetActiveWindow();
  HMONITOR target = active ? MonitorFromWindow(active, MONITOR_DEFAULTTONEAREST)
                           : MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  MONITORINFO monitor{};
  monitor.cbSize = sizeof monitor;
  if (!GetMonitorInfoW(target, &monitor)) return;
  RECT frame{};
  GetWindowRect(handle_, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  if (!placed_) {
    // Centred on the work area of the active window's monitor.
    const RECT& area = monitor.rcWork;
    int left = area.left + (area.right - area.left) / 2 - width / 2;
    int top = area.top + (area.bottom - area.top) / 2 - height / 2;
    if (!active) {
      left = std::max(left, GetSystemMetrics(SM_XVIRTUALSCREEN));
      top = std::max(top, GetSystemMetrics(SM_YVIRTUALSCREEN));
    }
    SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    placed_ = true;
    return;
  }
  // Later showings keep the place, moved onto the active window's monitor.
  HMONITOR own = MonitorFromWindow(handle_, MONITOR_DEFAULTTONEAREST);
  if (!active || own == target) return;
  MONITORINFO from{};
  from.cbSize = sizeof from;
  if (!GetMonitorInfoW(own, &from)) return;
  const RECT& to = monitor.rcMonitor;
  const int left = std::min(to.left + (frame.left - from.rcMonitor.left), to.right - width);
  const int top = std::min(to.top + (frame.top - from.rcMonitor.top), to.bottom - height);
  SetWindowPos(handle_, nullptr, left, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void TForm1::Label4Click() {
  // The result is ignored: nothing is reported when the site cannot be opened.
  ShellExecuteW(handle_, nullptr, SiteHomePage().c_str(), nullptr, nullptr, SW_SHOW);
}

LRESULT TForm1::HandleMessage(HWND, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      // Every click opens the site, the second of a double click too.
      if (reinterpret_cast<HWND>(l) == label4_ &&
          (HIWORD(w) == STN_CLICKED || HIWORD(w) == STN_DBLCLK)) {
        Label4Click();
      }
      return 0;
    case WM_CTLCOLORSTATIC: {
      HDC dc = reinterpret_cast<HDC>(w);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, reinterpret_cast<HWND>(l) == label4_ ? RGB(0, 0, 255)
                                                            : GetSysColor(COLOR_WINDOWTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CLOSE:
      // Closing only hides the window.
      ShowWindow(handle_, SW_HIDE);
      return 0;
    default:
      return DefWindowProcW(handle_, message, w, l);
  }
}

}  // namespace reactance::win

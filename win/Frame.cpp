#include "Frame.hpp"

#include <commctrl.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Layout.hpp"
#include "Unit1.hpp"
#include "Unit4.hpp"
#include "reactance/error_report.hpp"
#include "reactance/number_text.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::win {

namespace {

HINSTANCE g_instance = nullptr;
HWND g_application_window = nullptr;
std::wstring g_title;
// The regional decimal separator, which the main window's calculations use.
char16_t g_decimal_separator = u'.';

constexpr wchar_t kApplicationClass[] = L"TApplication";

LRESULT CALLBACK ApplicationProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_SETTINGCHANGE) {
    // The regional settings announce themselves as "intl".
    const auto* area = reinterpret_cast<const wchar_t*>(l);
    if (area == nullptr || std::wstring_view(area) == L"intl") {
      Dispatch([] { ReadRegionalDecimalSeparator(); });
    }
  }
  return DefWindowProcW(window, message, w, l);
}

// While a box is up every other window of the application is disabled; then
// they are enabled again, the window that was active becomes active again and
// the keyboard focus goes back where it was.
class TModalScope {
 public:
  explicit TModalScope(HWND owner) : owner_(owner), active_(GetActiveWindow()), focus_(GetFocus()) {
    EnumThreadWindows(GetCurrentThreadId(), &DisableOne, reinterpret_cast<LPARAM>(this));
  }
  ~TModalScope() {
    for (HWND window : disabled_) {
      if (IsWindow(window)) EnableWindow(window, TRUE);
    }
    if (active_ && IsWindow(active_)) SetActiveWindow(active_);
    if (focus_ && IsWindow(focus_)) SetFocus(focus_);
  }
  TModalScope(const TModalScope&) = delete;
  TModalScope& operator=(const TModalScope&) = delete;

 private:
  static BOOL CALLBACK DisableOne(HWND window, LPARAM l) {
    auto* self = reinterpret_cast<TModalScope*>(l);
    if (window != self->owner_ && IsWindowVisible(window) && IsWindowEnabled(window)) {
      EnableWindow(window, FALSE);
      self->disabled_.push_back(window);
    }
    return TRUE;
  }

  HWND owner_;
  HWND active_;
  HWND focus_;
  std::vector<HWND> disabled_;
};

// A box's owner: the application's active window, else its own hidden window.
HWND BoxOwner() {
  HWND active = GetActiveWindow();
  return active ? active : g_application_window;
}

// The text of the "Application Error" box for an error raised at start-up; an
// error that did not say where it was raised is put at the start-up sequence.
std::u16string StartupFailureBoxText(std::exception_ptr error) {
  return StartupFailureTextFor(error, reinterpret_cast<const void*>(&RunApplication), u"?");
}

}  // namespace

const std::wstring& ApplicationTitle() { return g_title; }
HWND ApplicationWindow() noexcept { return g_application_window; }
HINSTANCE Instance() noexcept { return g_instance; }

void ShowCurrentException() noexcept {
  try {
    const std::wstring text = Wide(ErrorDisplayTextFor(std::current_exception()));
    // A drag or a pressed button must not keep the mouse while the box is up.
    if (GetCapture()) ReleaseCapture();
    HWND owner = BoxOwner();
    TModalScope modal(owner);
    MessageBoxW(owner, text.c_str(), g_title.c_str(), MB_OK | MB_ICONERROR);
  } catch (...) {
    // The display itself failed (out of memory): nothing is left to report it.
  }
}

void ShowPromptBox(std::u16string_view text) {
  const std::wstring content = Wide(text);
  HWND owner = BoxOwner();
  TModalScope modal(owner);
  // The task dialog lives only in the common controls of version 6, which the
  // manifest asks for; where they are not active the prompt is a message box.
  using TaskDialogIndirectFunction = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
  HMODULE controls = GetModuleHandleW(L"comctl32.dll");
  const auto task_dialog =
      controls ? reinterpret_cast<TaskDialogIndirectFunction>(
                     reinterpret_cast<void (*)()>(GetProcAddress(controls, "TaskDialogIndirect")))
               : nullptr;
  if (task_dialog) {
    constexpr int kOkButton = 100;
    const TASKDIALOG_BUTTON buttons[] = {{kOkButton, L"OK"}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.hwndParent = owner;
    config.hInstance = g_instance;
    // Esc and the close button dismiss the box too.
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION;
    config.pszWindowTitle = g_title.c_str();
    config.pszContent = content.c_str();
    config.cButtons = 1;
    config.pButtons = buttons;
    config.nDefaultButton = kOkButton;
    if (SUCCEEDED(task_dialog(&config, nullptr, nullptr, nullptr))) return;
  }
  MessageBoxW(owner, content.c_str(), g_title.c_str(), MB_OK);
}

void Terminate() noexcept { PostQuitMessage(0); }

void ReadRegionalDecimalSeparator() {
  wchar_t symbol[LOCALE_NAME_MAX_LENGTH] = {};
  const int length =
      GetLocaleInfoEx(LOCALE_NAME_USER_DEFAULT, LOCALE_SDECIMAL, symbol, LOCALE_NAME_MAX_LENGTH);
  const std::wstring_view text(symbol, length > 0 ? static_cast<std::size_t>(length - 1) : 0);
  g_decimal_separator = SeparatorForSymbol(Utf16(text));
  if (Form4 != nullptr) Form4->SetDecimalSeparator(g_decimal_separator);
}

int RunApplication(HINSTANCE instance) {
  g_instance = instance;
  std::unique_ptr<TForm4> main_window;
  std::unique_ptr<TForm1> about_window;
  try {
    // Initialise: the common controls, the regional settings and the
    // application object's own hidden window.
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                  ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
    InitCommonControlsEx(&controls);
    ReadRegionalDecimalSeparator();
    WNDCLASSEXW window_class{};
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = ApplicationProc;
    window_class.hInstance = instance;
    window_class.hIcon = LoadIconW(instance, L"MAINICON");
    window_class.lpszClassName = kApplicationClass;
    RegisterClassExW(&window_class);
    // The taskbar flag: the main window carries the taskbar button; this window,
    // a tool window without a text, has none.
    g_application_window = CreateWindowExW(WS_EX_TOOLWINDOW, kApplicationClass, L"", WS_POPUP, 0, 0,
                                           0, 0, nullptr, nullptr, instance, nullptr);
    if (!g_application_window) Raise(EOutOfResources(u"Cannot create the application window"));
    // The first ShowWindow of a process may take its show command from the
    // process's start; it is used up here so that the run applies it by rule.
    ShowWindow(g_application_window, SW_HIDE);

    // Before the main window: the tray icon copies the title as its tooltip.
    g_title = Wide(texts::kApplicationTitle);

    main_window = std::make_unique<TForm4>();
    Form4 = main_window.get();
    Form4->SetDecimalSeparator(g_decimal_separator);
    about_window = std::make_unique<TForm1>(main_window->Handle());
    Form1 = about_window.get();
  } catch (...) {
    const std::wstring text = Wide(StartupFailureBoxText(std::current_exception()));
    Form1 = nullptr;
    about_window.reset();
    Form4 = nullptr;
    main_window.reset();
    MessageBoxW(nullptr, text.c_str(), Wide(texts::kStartupFailureCaption).c_str(),
                MB_OK | MB_ICONERROR | MB_TASKMODAL);
    return 1;
  }

  // Run: show the main window with the process's show command, then take
  // messages until the quit message.
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  GetStartupInfoW(&startup);
  main_window->ShowFirst((startup.dwFlags & STARTF_USESHOWWINDOW) ? startup.wShowWindow
                                                                  : SW_SHOWNORMAL);
  MSG message;
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    bool used = false;
    Dispatch([&] { used = main_window->PreTranslate(message); });
    if (used) continue;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }

  // The end: the About window, the main window and its tray icon go.
  Form1 = nullptr;
  about_window.reset();
  Form4 = nullptr;
  main_window.reset();
  DestroyWindow(g_application_window);
  g_application_window = nullptr;
  return 0;
}

}  // namespace reactance::win

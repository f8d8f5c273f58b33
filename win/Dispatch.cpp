#include "Dispatch.hpp"

#include <commctrl.h>

#include <exception>
#include <string>
#include <vector>

#include "reactance/error_report.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::win {

namespace {

HINSTANCE g_instance = nullptr;
HWND g_application_window = nullptr;
std::wstring g_title;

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

}  // namespace

std::wstring WindowText(HWND window) {
  const int length = GetWindowTextLengthW(window);
  std::wstring text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, L'\0');
  const int read = GetWindowTextW(window, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(read > 0 ? read : 0));
  return text;
}

const std::wstring& ApplicationTitle() { return g_title; }
void SetApplicationTitle(std::wstring title) { g_title = std::move(title); }
HWND ApplicationWindow() noexcept { return g_application_window; }
void SetApplicationWindow(HWND window) noexcept { g_application_window = window; }
HINSTANCE Instance() noexcept { return g_instance; }
void SetInstance(HINSTANCE instance) noexcept { g_instance = instance; }

void RegisterWindowClass(const WNDCLASSEXW& window_class) {
  WNDCLASSEXW known{};
  known.cbSize = sizeof known;
  if (GetClassInfoExW(window_class.hInstance, window_class.lpszClassName, &known)) return;
  Checked(RegisterClassExW(&window_class), u"Cannot register a window class");
}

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

}  // namespace reactance::win

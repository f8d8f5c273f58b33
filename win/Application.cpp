#include "Application.hpp"

#include <commctrl.h>

#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "Dispatch.hpp"
#include "Handles.hpp"
#include "Unit1.hpp"
#include "Unit4.hpp"
#include "reactance/error_report.hpp"
#include "reactance/number_text.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::win {

namespace {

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

// The text of the "Application Error" box for an error raised at start-up; an
// error that did not say where it was raised is put at the start-up sequence.
std::u16string StartupFailureBoxText(std::exception_ptr error) {
  return StartupFailureTextFor(error, reinterpret_cast<const void*>(&RunApplication), u"?");
}

}  // namespace

void ReadRegionalDecimalSeparator() {
  g_decimal_separator = RegionalDecimalSeparator();
  if (Form4 != nullptr) Form4->SetDecimalSeparator(g_decimal_separator);
}

int RunApplication(HINSTANCE instance) {
  SetInstance(instance);
  TUniqueWindow application_window;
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
    RegisterWindowClass(window_class);
    // The taskbar flag: the main window carries the taskbar button; this window,
    // a tool window without a text, has none.
    application_window.reset(CreateWindowExW(WS_EX_TOOLWINDOW, kApplicationClass, L"", WS_POPUP, 0,
                                             0, 0, 0, nullptr, nullptr, instance, nullptr));
    if (!application_window) Raise(EOutOfResources(u"Cannot create the application window"));
    SetApplicationWindow(application_window.get());
    // The first ShowWindow of a process may take its show command from the
    // process's start; it is used up here so that the run applies it by rule.
    ShowWindow(application_window.get(), SW_HIDE);

    // Before the main window: the tray icon copies the title as its tooltip.
    SetApplicationTitle(Wide(texts::kApplicationTitle));

    main_window = std::make_unique<TForm4>();
    Form4 = main_window.get();
    Form4->SetDecimalSeparator(g_decimal_separator);
    about_window = std::make_unique<TForm1>(main_window->Handle());
    Form1 = about_window.get();
  } catch (...) {
    const std::wstring text = Wide(StartupFailureBoxText(std::current_exception()));
    // Nothing that was built stays behind the box: a message that reaches one
    // of the program's windows while the box is up finds none.
    Form1 = nullptr;
    about_window.reset();
    Form4 = nullptr;
    main_window.reset();
    SetApplicationWindow(nullptr);
    application_window.reset();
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
  SetApplicationWindow(nullptr);
  return 0;
}

}  // namespace reactance::win

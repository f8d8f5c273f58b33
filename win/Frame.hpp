// The application frame of the Windows program: the application object's
// hidden window, the start-up sequence, the message loop, the one dispatch every
// event handler runs through, the error display and the prompt box.
#pragma once

#include <windows.h>

#include <string>
#include <string_view>
#include <utility>

#include "reactance/dispatch.hpp"
#include "reactance/error_report.hpp"
#include "reactance/errors.hpp"

namespace reactance::win {

// UTF-16 both ways: wchar_t is 16 bits wide on Windows.
inline std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }
inline std::u16string Utf16(std::wstring_view text) { return {text.begin(), text.end()}; }

// "Расчет реактивного сопротивления": the caption of both boxes and of the main
// window, and the tray icon's tooltip. Empty until the start-up sequence sets it.
const std::wstring& ApplicationTitle();

// The application object's own window: hidden, without a text or a taskbar
// button; it hears the system's broadcasts and owns a box when no window is active.
HWND ApplicationWindow() noexcept;

// The module the program runs from.
HINSTANCE Instance() noexcept;

// The error display: the message of the error in flight, with its full stop, in
// an error box over the active window. Called inside a catch block.
void ShowCurrentException() noexcept;

// The one dispatch, with this program's error display.
template <class Handler>
void Dispatch(Handler&& handler) noexcept {
  RunDispatched<ShowCurrentException>(std::forward<Handler>(handler));
}

// The window procedure of a window whose object sits in GWLP_USERDATA: every
// message goes to the object's handler through the one dispatch.
template <class Owner, LRESULT (Owner::*Handler)(HWND, UINT, WPARAM, LPARAM)>
LRESULT CALLBACK DispatchingProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  auto* owner = reinterpret_cast<Owner*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (!owner) return DefWindowProcW(window, message, w, l);
  LRESULT result = 0;
  Dispatch([&] { result = (owner->*Handler)(window, message, w, l); });
  return result;
}

// The prompt box: the text without an icon and one default "OK" button; returns
// once the user has dismissed it.
void ShowPromptBox(std::u16string_view text);

// Ends the run: posts the quit message.
void Terminate() noexcept;

// The main program: the start-up sequence, the run and the end. Returns the
// process exit code.
int RunApplication(HINSTANCE instance);

// The decimal separator from the user's regional settings, read into the main
// window, whose calculations use it.
void ReadRegionalDecimalSeparator();

}  // namespace reactance::win

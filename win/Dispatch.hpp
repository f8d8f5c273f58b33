// The one dispatch every event handler of the Windows program runs through, the
// two boxes (the error display and the prompt box), and what they need of the
// application: its title, its hidden window and its module. Everything above
// (the windows, the application) builds on this room; it includes none of them.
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

// The whole text of a window or control, of any length.
std::wstring WindowText(HWND window);

// "Расчет реактивного сопротивления": the caption of both boxes and of the main
// window, and the tray icon's tooltip. Empty until the start-up sequence sets it.
const std::wstring& ApplicationTitle();
void SetApplicationTitle(std::wstring title);

// The application object's own window: hidden, without a text or a taskbar
// button; it hears the system's broadcasts and owns a box when no window is active.
HWND ApplicationWindow() noexcept;
void SetApplicationWindow(HWND window) noexcept;

// The module the program runs from.
HINSTANCE Instance() noexcept;
void SetInstance(HINSTANCE instance) noexcept;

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

// What the window system handed out, or EOutOfResources with `what` when it
// refused (a null handle, a zero atom, a FALSE): a half-built window never
// carries on.
template <class Result>
Result Checked(Result result, std::u16string_view what) {
  if (!result) Raise(EOutOfResources(std::u16string(what)));
  return result;
}

// Registers a window class once per process; EOutOfResources when the system
// refuses it.
void RegisterWindowClass(const WNDCLASSEXW& window_class);

// Ends the run: posts the quit message.
void Terminate() noexcept;

}  // namespace reactance::win

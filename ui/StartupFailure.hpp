// The report of a failed start: where the error was raised (module and offset),
// its kind and message, in the system's "Application Error" box.
#pragma once

#include <QString>
#include <exception>
#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace reactance::ui {

// Raises an error that records where it was raised, for the start-up failure box.
// Kept out of line so that its return address is the raising place.
#if defined(_MSC_VER)
template <class Error>
[[noreturn]] __declspec(noinline) void Raise(Error error) {
  error.SetAddress(_ReturnAddress());
  throw error;
}
#else
template <class Error>
[[noreturn, gnu::noinline]] void Raise(Error error) {
  error.SetAddress(__builtin_return_address(0));
  throw error;
}
#endif

// The text of the "Application Error" box for an error. An error that did not
// say where it was raised is put at `fallback_address`.
QString StartupFailureText(std::exception_ptr error, const void* fallback_address);

// The task-modal "Application Error" box with the text; returns when dismissed.
void ShowStartupFailureBox(const QString& text);

}  // namespace reactance::ui

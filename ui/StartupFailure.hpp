// The report of a failed start: where the error was raised (module and offset),
// its kind and message, in the system's "Application Error" box.
#pragma once

#include <QString>
#include <exception>

#include "reactance/error_report.hpp"

namespace reactance::ui {

// Raises an error that records where it was raised, for the start-up failure box.
using reactance::Raise;

// The text of the "Application Error" box for an error. An error that did not
// say where it was raised is put at `fallback_address`.
QString StartupFailureText(std::exception_ptr error, const void* fallback_address);

// The task-modal "Application Error" box with the text; returns when dismissed.
void ShowStartupFailureBox(const QString& text);

}  // namespace reactance::ui

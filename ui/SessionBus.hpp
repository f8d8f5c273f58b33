// The desktop session's message bus (D-Bus), looked at before Qt reaches for it.
#pragma once

#include <chrono>
#include <string>

namespace reactance::ui {

// Whether the bus at a D-Bus address (DBUS_SESSION_BUS_ADDRESS's form: one or
// more "unix:path=...", "unix:abstract=..." or "tcp:host=...,port=..." entries
// separated by ";") answers the first step of a connection within `timeout`.
// An address whose sockets cannot be reached at all counts as answering: a
// connection to it fails at once, which Qt takes in its stride; only a socket
// that accepts and then stays silent would hold the program up.
bool SessionBusAnswers(const std::string& address, std::chrono::milliseconds timeout);

// Qt connects to the session bus while the windows are built (accessibility,
// the tray icon, the theme) and waits for it without a limit. A bus that does
// not answer is put out of Qt's reach before the application object is made:
// the program then runs without accessibility and says so on standard error.
void SidestepSilentSessionBus();

}  // namespace reactance::ui

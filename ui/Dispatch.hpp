// The one dispatch every event handler runs through, and the two boxes through
// which the program speaks outside its windows: the error box and the prompt box.
#pragma once

#include <QObject>
#include <QString>
#include <utility>

#include "reactance/dispatch.hpp"

namespace reactance::ui {

// The application title: the caption of both boxes and the source of the tray
// icon's tooltip. Empty until the start-up sequence sets it.
const QString& ApplicationTitle() noexcept;
void SetApplicationTitle(const QString& title);

// The error display: the message with its full stop, in an error box over the
// active window. Called with the error in flight (inside a catch block).
void ShowCurrentException() noexcept;

// The one dispatch, with this program's error display.
template <class Handler>
void Dispatch(Handler&& handler) noexcept {
  RunDispatched<ShowCurrentException>(std::forward<Handler>(handler));
}

// Connects a signal to a handler that runs through the one dispatch.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection ConnectDispatched(Sender* sender, Signal signal, const QObject* context,
                                          Handler handler,
                                          Qt::ConnectionType type = Qt::AutoConnection) {
  return QObject::connect(
      sender, signal, context, [handler = std::move(handler)]() { Dispatch(handler); }, type);
}

// The prompt box: the text without an icon and one default "OK" button; returns
// once the user has dismissed it.
void ShowPromptBox(const QString& text);

}  // namespace reactance::ui

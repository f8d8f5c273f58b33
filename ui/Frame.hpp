// The application frame: the application object, the start-up sequence, the one
// dispatch every event handler runs through, the error display and the prompt box.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <exception>
#if defined(_MSC_VER)
#include <intrin.h>
#endif
#include <functional>
#include <string_view>
#include <utility>

#include "reactance/errors.hpp"

class QWidget;

namespace reactance::ui {

// "Расчет реактивного сопротивления": the caption of both boxes and of the main
// window, and the tray icon's tooltip.
QString ApplicationTitleText();

// The application object. Qt lets no exception travel through its event loop, so
// notify() is where the window system's message dispatch hands an escaping error
// to the error display.
class TApplication : public QApplication {
  Q_OBJECT
 public:
  TApplication(int& argc, char** argv);
  ~TApplication() override;

  // Empty until the start-up sequence sets it.
  const QString& Title() const noexcept { return title_; }
  void SetTitle(const QString& title) { title_ = title; }

  // The main window: closing it ends the run.
  void SetMainForm(QWidget* form);
  QWidget* MainForm() const noexcept { return main_form_; }

  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString title_;
  QWidget* main_form_ = nullptr;
};

// The running application object, or null.
TApplication* Application() noexcept;

// The error display: the message with its full stop, in an error box over the
// active window. Called with the error in flight (inside a catch block).
void ShowCurrentException() noexcept;

// The display text of a message: a full stop is appended when the last UTF-16
// code unit lies above ".".
QString ErrorDisplayText(const QString& message);

// The one dispatch: runs a handler and hands any error that leaves it to the
// error display. Nothing the handler did is undone.
template <class Handler>
void Dispatch(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowCurrentException();
  }
}

// Connects a signal to a handler that runs through the one dispatch.
template <class Sender, class Signal, class Handler>
QMetaObject::Connection ConnectDispatched(Sender* sender, Signal signal, const QObject* context,
                                          Handler handler) {
  return QObject::connect(sender, signal, context,
                          [handler = std::move(handler)]() { Dispatch(handler); });
}

// The prompt box: the text without an icon and one default "OK" button; returns
// once the user has dismissed it.
void ShowPromptBox(const QString& text);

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

// The text of the "Application Error" box for the error in flight.
QString StartupFailureText(std::exception_ptr error);

// The steps of the start-up sequence, in their order.
enum class StartupStep {
  kInitialise,
  kTaskbarFlag,
  kTitle,
  kCreateMainWindow,
  kCreateAboutWindow,
};
// Called at the start of each step; a test sets it to make a step fail. The
// program itself never sets it.
using StartupHook = std::function<void(StartupStep)>;
void SetStartupHook(StartupHook hook);

// The main program: the start-up sequence, the run and the end. Returns the
// process exit code.
int RunApplication(int& argc, char** argv);

// The decimal separator from the regional settings (LC_NUMERIC), read into the
// core's conversions.
void ReadRegionalDecimalSeparator();

}  // namespace reactance::ui

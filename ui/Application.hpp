// The application object and the start-up sequence: the program's start, its
// run and its end.
#pragma once

#include <QApplication>
#include <QObject>
#include <QString>
#include <functional>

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
  const QString& Title() const noexcept;
  void SetTitle(const QString& title);

  // The main window: closing it ends the run.
  void SetMainForm(QWidget* form);
  QWidget* MainForm() const noexcept { return main_form_; }

  bool notify(QObject* receiver, QEvent* event) override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* main_form_ = nullptr;
};

// The running application object, or null.
TApplication* Application() noexcept;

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

}  // namespace reactance::ui

#include "Application.hpp"

#include <QEvent>
#include <QIcon>
#include <QWidget>
#include <exception>
#include <utility>

#include "Dispatch.hpp"
#include "StartupFailure.hpp"
#include "Style.hpp"
#include "TextBridge.hpp"
#include "Unit1.hpp"
#include "Unit4.hpp"
#include "reactance/number_text.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::ui {

namespace {

TApplication* g_application = nullptr;
StartupHook g_startup_hook;

void RunStartupHook(StartupStep step) {
  if (g_startup_hook) g_startup_hook(step);
}

}  // namespace

QString ApplicationTitleText() { return ToQString(reactance::texts::kApplicationTitle); }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  g_application = this;
  setWindowIcon(reactance::ui::ApplicationIcon());
#if defined(REACTANCE_APP_ID)
  setDesktopFileName(QStringLiteral(REACTANCE_APP_ID));
#endif
  // Closing the main window ends the run, whatever other windows are open.
  setQuitOnLastWindowClosed(false);
  ApplyFontsAndHintStyle(*this);
  ReadRegionalDecimalSeparator();
}

TApplication::~TApplication() {
  if (g_application == this) {
    g_application = nullptr;
    SetApplicationTitle(QString());
  }
}

const QString& TApplication::Title() const noexcept { return ApplicationTitle(); }

void TApplication::SetTitle(const QString& title) { SetApplicationTitle(title); }

void TApplication::SetMainForm(QWidget* form) {
  if (main_form_) main_form_->removeEventFilter(this);
  main_form_ = form;
  if (main_form_) main_form_->installEventFilter(this);
}

bool TApplication::notify(QObject* receiver, QEvent* event) {
  bool handled = false;
  Dispatch([&] { handled = QApplication::notify(receiver, event); });
  return handled;
}

bool TApplication::event(QEvent* event) {
  if (event->type() == QEvent::LocaleChange) ReadRegionalDecimalSeparator();
  return QApplication::event(event);
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  // Neither window objects to closing, so the close of the main window is final.
  if (watched == main_form_ && event->type() == QEvent::Close) quit();
  return QApplication::eventFilter(watched, event);
}

TApplication* Application() noexcept { return g_application; }

void SetStartupHook(StartupHook hook) { g_startup_hook = std::move(hook); }

void ReadRegionalDecimalSeparator() {
  reactance::SetDecimalSeparator(reactance::RegionalDecimalSeparator());
}

int RunApplication(int& argc, char** argv) {
  TApplication application(argc, argv);
  try {
    RunStartupHook(StartupStep::kInitialise);

    // On an X11 or Wayland desktop an ordinary top-level window has its taskbar
    // entry already; the About window is owned by the main window and has none.
    RunStartupHook(StartupStep::kTaskbarFlag);

    // Before the main window: the tray icon copies the title as its tooltip.
    RunStartupHook(StartupStep::kTitle);
    application.SetTitle(ApplicationTitleText());

    RunStartupHook(StartupStep::kCreateMainWindow);
    Form4 = new TForm4;
    application.SetMainForm(Form4);

    // Create the About window (hidden, owned by the main window).
    RunStartupHook(StartupStep::kCreateAboutWindow);
    CreateAboutWindow(Form4);
  } catch (...) {
    // An error that did not say where it was raised is put at the start-up sequence.
    const QString text = StartupFailureText(std::current_exception(),
                                            reinterpret_cast<const void*>(&RunApplication));
    application.SetMainForm(nullptr);
    delete Form4;
    Form4 = nullptr;
    ShowStartupFailureBox(text);
    return 1;
  }

  // Run: show the main window and take events until it closes.
  Form4->show();
  Form4->activateWindow();
  application.exec();

  // The About window and the tray icon go with the main window.
  application.SetMainForm(nullptr);
  delete Form4;
  Form4 = nullptr;
  return 0;
}

}  // namespace reactance::ui

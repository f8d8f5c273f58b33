#include "Application.hpp"

#include <QByteArray>
#include <QEvent>
#include <QIcon>
#include <QLibraryInfo>
#include <QLocale>
#include <QStringList>
#include <QTranslator>
#include <QWidget>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <utility>

#include "Dispatch.hpp"
#include "NativeWindow.hpp"
#include "SessionBus.hpp"
#include "StartupFailure.hpp"
#include "Style.hpp"
#include "TextBridge.hpp"
#include "Unit1.hpp"
#include "Unit4.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::ui {

namespace {

TApplication* g_application = nullptr;
StartupHook g_startup_hook;

void RunStartupHook(StartupStep step) {
  if (g_startup_hook) g_startup_hook(step);
}

// Qt's own texts (a field's edit menu, the boxes' standard buttons) in the user's
// language. English is Qt's own and C has none, so nothing is read for them and
// the start costs nothing more.
void LoadQtTranslation(QApplication& application) {
  const QStringList languages = QLocale::system().uiLanguages();
  if (languages.isEmpty() || languages.first() == QLatin1String("C") ||
      languages.first().startsWith(QLatin1String("en"))) {
    return;
  }
  auto* translator = new QTranslator(&application);
  if (translator->load(QLocale::system(), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    application.installTranslator(translator);
  } else {
    delete translator;
  }
}

// Qt ends the process with abort() when it reaches no window system; while the
// application object is built, that ends with our word and the exit code of a
// failed start instead.
QtMessageHandler g_qt_messages = nullptr;

void ReportNoWindowSystem(QtMsgType type, const QMessageLogContext& context,
                          const QString& message) {
  if (type != QtFatalMsg) {
    if (g_qt_messages) g_qt_messages(type, context, message);
    return;
  }
  const QByteArray display = qgetenv("DISPLAY");
  const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
  if (display.isEmpty() && wayland.isEmpty()) {
    std::fputs(
        "reactance: cannot start: no display to show the windows on "
        "(neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
        stderr);
  } else {
    std::fprintf(
        stderr, "reactance: cannot start: the window system cannot be reached (%s)\n",
        (display.isEmpty() ? "WAYLAND_DISPLAY=" + wayland : "DISPLAY=" + display).constData());
  }
  std::fflush(stderr);
  std::_Exit(1);
}

class TNoWindowSystemReport {
 public:
  TNoWindowSystemReport() { g_qt_messages = qInstallMessageHandler(ReportNoWindowSystem); }
  ~TNoWindowSystemReport() { qInstallMessageHandler(g_qt_messages); }
  TNoWindowSystemReport(const TNoWindowSystemReport&) = delete;
  TNoWindowSystemReport& operator=(const TNoWindowSystemReport&) = delete;
};

// Builds the application object, ending the process with a clear message when
// there is no window system.
std::unique_ptr<TApplication> CreateApplication(int& argc, char** argv) {
  SidestepSilentSessionBus();
  TNoWindowSystemReport report;
  return std::make_unique<TApplication>(argc, argv);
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
  LoadQtTranslation(*this);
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
  // Qt has written the window's title by now, at its creation just before the
  // show event or at the change; its WM_NAME is put right after it.
  if ((event->type() == QEvent::Show || event->type() == QEvent::WindowTitleChange) &&
      receiver->isWidgetType() && static_cast<QWidget*>(receiver)->isWindow()) {
    reactance::WriteLegacyWindowName(static_cast<QWidget*>(receiver));
  }
  return handled;
}

bool TApplication::eventFilter(QObject* watched, QEvent* event) {
  // Neither window objects to closing, so the close of the main window is final.
  if (watched == main_form_ && event->type() == QEvent::Close) quit();
  return QApplication::eventFilter(watched, event);
}

TApplication* Application() noexcept { return g_application; }

void SetStartupHook(StartupHook hook) { g_startup_hook = std::move(hook); }

int RunApplication(int& argc, char** argv) {
  const std::unique_ptr<TApplication> created = CreateApplication(argc, argv);
  TApplication& application = *created;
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

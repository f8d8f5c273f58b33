#include "Frame.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define REACTANCE_HAVE_CXXABI 1
#endif

#include <QFile>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontMetrics>
#include <QGridLayout>
#include <QIcon>
#include <QMessageBox>
#include <QPointer>
#include <QProxyStyle>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QWidget>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "Unit1.hpp"
#include "Unit4.hpp"
#include "app_icon.hpp"
#include "reactance/number_text.hpp"

namespace reactance::ui {

namespace {

TApplication* g_application = nullptr;
StartupHook g_startup_hook;

// Hints come up after half a second; Qt's own default is slower.
class THintStyle : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returned) const override {
    if (hint == QStyle::SH_ToolTip_WakeUpDelay) return 500;
    return QProxyStyle::styleHint(hint, option, widget, returned);
  }
};

// Debian's fonts-wine carries a Tahoma outside fontconfig's path.
void RegisterTahoma() {
  static const char* const kFiles[] = {"/usr/share/wine/fonts/tahoma.ttf"};
  for (const char* file : kFiles) {
    if (QFile::exists(QString::fromLatin1(file))) {
      QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
  }
}

QString Caption() { return g_application ? g_application->Title() : QString(); }

// Qt sizes a message box to its text alone; with a short text the window manager
// would cut the application title in the box's title bar.
void MakeRoomForCaption(QMessageBox& box) {
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  if (!grid) return;
  QFont caption_font = box.font();
  caption_font.setBold(true);
  // The title bar's buttons and icon take about this much beside the caption.
  constexpr int kTitleBarExtras = 140;
  const int width =
      QFontMetrics(caption_font).horizontalAdvance(box.windowTitle()) + kTitleBarExtras;
  grid->addItem(new QSpacerItem(width, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                grid->rowCount(), 0, 1, grid->columnCount());
}

// Shows a box modal over the whole application. Afterwards the window that was
// active is active again, with the keyboard focus where it was.
void ExecModal(QMessageBox& box) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focus = QApplication::focusWidget();
  box.setWindowModality(Qt::ApplicationModal);
  MakeRoomForCaption(box);
  box.exec();
  if (active && active->isVisible()) {
    active->activateWindow();
    if (focus && active->isAncestorOf(focus)) focus->setFocus(Qt::ActiveWindowFocusReason);
  }
}

// The prompt box sits in the middle of the work area of its owner's screen, not
// over its owner as Qt would place it.
class TPromptBox : public QMessageBox {
 public:
  using QMessageBox::QMessageBox;

 protected:
  void showEvent(QShowEvent* event) override {
    QMessageBox::showEvent(event);
    if (event->spontaneous()) return;
    QWidget* owner = parentWidget();
    QScreen* screen = owner ? owner->screen() : this->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    // The frame is not known before the box is mapped; its owner's has the same
    // decorations. Until the frame is known a position is the client area's.
    QSize size = frameGeometry().size();
    QPoint client_offset;
    if (size == this->size() && owner && owner->windowHandle()) {
      const QMargins frame = owner->windowHandle()->frameMargins();
      size += QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
      client_offset = QPoint(frame.left(), frame.top());
    }
    move(QPoint(area.x() + (area.width() - size.width()) / 2,
                area.y() + (area.height() - size.height()) / 2) +
         client_offset);
  }
};

QString Demangled(const char* name) {
#if defined(REACTANCE_HAVE_CXXABI)
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return QString::fromLatin1(status == 0 && demangled ? demangled.get() : name);
#else
  return QString::fromLatin1(name);  // already readable where there is no C++ ABI library
#endif
}

// The file name of the module that holds a code address, and the address
// relative to that module's start; the executable's own name when unknown.
std::pair<QString, std::uintptr_t> LocateInModule(const void* address) {
  QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(address);
#if defined(_WIN32)
  HMODULE handle = nullptr;
  if (GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &handle)) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(handle, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      module = QFileInfo(QString::fromWCharArray(path, static_cast<qsizetype>(length))).fileName();
    }
    offset -= reinterpret_cast<std::uintptr_t>(handle);
  }
#else
  Dl_info info{};
  if (dladdr(address, &info) != 0) {
    if (info.dli_fname && info.dli_fname[0] != '\0') {
      module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    }
    offset -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
#endif
  return {module, offset};
}

void RunStartupHook(StartupStep step) {
  if (g_startup_hook) g_startup_hook(step);
}

}  // namespace

QString ApplicationTitleText() { return QString::fromUtf16(u"Расчет реактивного сопротивления"); }

TApplication::TApplication(int& argc, char** argv) : QApplication(argc, argv) {
  g_application = this;
  setWindowIcon(QIcon(QString::fromLatin1(reactance::AppIconResource())));
#if defined(REACTANCE_APP_ID)
  setDesktopFileName(QStringLiteral(REACTANCE_APP_ID));
#endif
  setStyle(new THintStyle);
  // Closing the main window ends the run, whatever other windows are open.
  setQuitOnLastWindowClosed(false);
  RegisterTahoma();
  ReadRegionalDecimalSeparator();
}

TApplication::~TApplication() {
  if (g_application == this) g_application = nullptr;
}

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

QString ErrorDisplayText(const QString& message) {
  if (!message.isEmpty() && message.back().unicode() > u'.') return message + u'.';
  return message;
}

void ShowCurrentException() noexcept {
  try {
    QString message;
    try {
      throw;
    } catch (const reactance::Exception& error) {
      message = QString::fromStdU16String(error.Message());
    } catch (const std::exception& error) {
      message = QString::fromLocal8Bit(error.what());
    } catch (...) {
    }
    // A drag or a pressed button must not keep the mouse while the box is up.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    QMessageBox box(QMessageBox::Critical, Caption(), ErrorDisplayText(message), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    ExecModal(box);
  } catch (...) {
    // The display itself failed (out of memory): nothing is left to report it.
  }
}

void ShowPromptBox(const QString& text) {
  TPromptBox box(QMessageBox::NoIcon, Caption(), text, QMessageBox::Ok,
                 QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  ExecModal(box);
}

QString StartupFailureText(std::exception_ptr error) {
  QString kind = QStringLiteral("Exception");
  QString message;
  const void* address = nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const reactance::Exception& e) {
    kind = QString::fromLatin1(e.Kind().data(), static_cast<qsizetype>(e.Kind().size()));
    message = QString::fromStdU16String(e.Message());
    address = e.Address();
  } catch (const std::exception& e) {
    kind = Demangled(typeid(e).name());
    message = QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  // An error that did not say where it was raised is put at the start-up sequence.
  if (!address) address = reinterpret_cast<const void*>(&RunApplication);

  const auto [module, offset] = LocateInModule(address);
  if (!message.isEmpty() && !message.endsWith(u'.')) message += u'.';
  return QStringLiteral("Exception ") + kind + QStringLiteral(" in module ") + module +
         QStringLiteral(" at ") +
         QString::number(static_cast<qulonglong>(offset), 16).toUpper().rightJustified(8, u'0') +
         QStringLiteral(".\n") + message + u'\n';
}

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
    const QString text = StartupFailureText(std::current_exception());
    application.SetMainForm(nullptr);
    delete Form4;
    Form4 = nullptr;
    QMessageBox box(QMessageBox::Critical, QStringLiteral("Application Error"), text,
                    QMessageBox::Ok);
    box.setTextFormat(Qt::PlainText);
    box.exec();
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

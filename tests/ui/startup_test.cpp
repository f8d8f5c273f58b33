// The start-up sequence as the program runs it: a normal start and end, and a
// failure during the start-up steps.
#include <QAction>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include "Application.hpp"
#include "SessionBus.hpp"
#include "StartupFailure.hpp"
#include "Unit4.hpp"
#include "reactance/errors.hpp"
#include "ui_test_support.hpp"

// Lets a std::function<void()> be stored in a QTest data column, as failure_data does with the
// code each row raises.
Q_DECLARE_METATYPE(std::function<void()>)

using reactance::ui::Raise;
using reactance::ui::RunApplication;
using reactance::ui::SetStartupHook;
using reactance::ui::StartupStep;
using reactance::ui::testing::Record;
using reactance::ui::testing::SeenBox;

namespace {

// The program's only arguments: its name.
int Run() {
  // Static, so the writable name and the argv array stay valid for the whole run, however long
  // RunApplication keeps them.
  static char name[] = "ui_startup_tests";
  static char* argv[] = {name, nullptr};
  int argc = 1;
  const int code = RunApplication(argc, argv);
  // Clears the hook after every run, so a step callback set by one test never fires during the
  // next test's run.
  SetStartupHook({});
  return code;
}

// Calls `check` once `ready` holds, looking every 10 ms from the program's loop.
void When(std::function<bool()> ready, std::function<void()> check) {
  // Each miss schedules a new single-shot timer instead of blocking, so the program's event loop
  // keeps running and can reach the awaited state. There is no limit: a state that never comes
  // keeps polling until the loop ends.
  QTimer::singleShot(10, [ready, check] {
    if (ready()) {
      check();
    } else {
      When(ready, check);
    }
  });
}

// Null when no modal widget is up, or when the modal widget is not a QMessageBox.
QMessageBox* ActiveBox() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

// True if any top-level widget is a TForm4, shown or not.
bool AnyMainWindow() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (qobject_cast<TForm4*>(widget)) return true;
  }
  return false;
}

}  // namespace

class StartupTest : public QObject {
  Q_OBJECT
 private slots:
  // The hook reacts only to the about window's step. It then polls until Form4 exists and is
  // active, records what it sees, and closes the window; the test expects that close to end the
  // run with 0.
  void normalStartAndEnd() {
    bool shown = false;
    bool active = false;
    QString title;
    SetStartupHook([&](StartupStep step) {
      if (step != StartupStep::kCreateAboutWindow) return;
      When([] { return Form4 && Form4->isActiveWindow(); },
           [&] {
             shown = Form4->isVisible();
             active = Form4->isActiveWindow();
             title = Form4->windowTitle();
             Form4->close();
           });
    });
    QCOMPARE(Run(), 0);
    QVERIFY(shown);
    QVERIFY(active);
    QCOMPARE(title, QStringLiteral("Расчет реактивного сопротивления"));
    // After the run ends, the global Form4 pointer must be null again.
    QVERIFY(Form4 == nullptr);
  }

  void qtTextsFollowTheLanguage() {
    // Under a Russian locale (the ui_startup_russian entry) a field's edit menu is
    // Russian; under C it is Qt's English.
    QString undo;
    SetStartupHook([&](StartupStep step) {
      if (step != StartupStep::kCreateAboutWindow) return;
      When([] { return Form4 && Form4->isActiveWindow(); },
           [&] {
             // The context menu belongs to the caller; unique_ptr deletes it. Its first action is
             // taken to be the undo entry.
             std::unique_ptr<QMenu> menu(Form4->Edit(1)->createStandardContextMenu());
             undo = menu->actions().first()->text();
             Form4->close();
           });
    });
    // Only the first UI language decides. For example, "ru-RU" takes the Russian branch, while
    // "en-US" or the C locale takes the English one.
    const bool russian = QLocale::system().uiLanguages().value(0).startsWith(QStringLiteral("ru"));
    QCOMPARE(Run(), 0);
    if (russian) {
      // An optional & accelerator marker, then a Cyrillic letter.
      QVERIFY2(undo.contains(QRegularExpression(QStringLiteral("^&?[А-Яа-я]"))), qPrintable(undo));
    } else {
      QVERIFY2(undo.startsWith(QStringLiteral("&Undo")), qPrintable(undo));
    }
  }

  void noWindowSystem_data() {
    QTest::addColumn<QString>("platform");  // QT_QPA_PLATFORM, empty: Qt's default
    QTest::addColumn<QString>("display");   // DISPLAY, empty: unset
    QTest::addColumn<QString>("said");
    // With both columns empty, nothing is put back after the removal below, so the program sees no
    // platform and no display.
    QTest::newRow("no display") << ""
                                << ""
                                << "reactance: cannot start: no display to show the windows on";
    QTest::newRow("display not there")
        << "xcb"
        << ":397"
        << "reactance: cannot start: the window system cannot be reached (DISPLAY=:397)";
    // Only the start of the message is compared for an unknown platform.
    QTest::newRow("no such platform") << "nosuchplatform"
                                      << ":397"
                                      << "reactance: cannot start: the window system cannot be";
  }
  void noWindowSystem() {
    QFETCH(QString, platform);
    QFETCH(QString, display);
    QFETCH(QString, said);
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // All three variables are removed first, so the child sees only what the row sets.
    // WAYLAND_DISPLAY is never set back.
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"}) {
      environment.remove(QString::fromLatin1(name));
    }
    if (!platform.isEmpty()) environment.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    if (!display.isEmpty()) environment.insert(QStringLiteral("DISPLAY"), display);
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(REACTANCE_PROGRAM), {});
    // Allows at most 20 s; a program that hangs fails here.
    QVERIFY(program.waitForFinished(20000));
    const QString errors = QString::fromUtf8(program.readAllStandardError());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);  // no abort, no core dump
    QCOMPARE(program.exitCode(), 1);
    QVERIFY2(errors.contains(said), qPrintable(errors));
  }

  void sessionBusThatNeverAnswers() {
    // A socket that takes connections and never says a word, as a hung bus does.
    QTemporaryDir dir;
    const std::string path = dir.filePath(QStringLiteral("bus")).toStdString();
    // SOCK_CLOEXEC keeps the listening descriptor out of the program this test starts later.
    const int silent = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // sun_path needs room for a terminating NUL. sockaddr_un was zeroed, so copying the path
    // without its NUL still leaves one.
    QVERIFY(path.size() < sizeof where.sun_path);
    std::copy(path.begin(), path.end(), where.sun_path);
    QCOMPARE(::bind(silent, reinterpret_cast<const sockaddr*>(&where), sizeof where), 0);
    // Connections queue in the backlog while accept is never called, so a client connects but gets
    // no reply.
    QCOMPARE(::listen(silent, 16), 0);
    const std::string address = "unix:path=" + path;
    QElapsedTimer clock;
    clock.start();
    // With a 300 ms limit, the check must give up well within 2 s.
    QVERIFY(!reactance::ui::SessionBusAnswers(address, std::chrono::milliseconds(300)));
    QVERIFY(clock.elapsed() < 2000);
    // Sockets that cannot be reached, and kinds of address left to the bus
    // library, hold nothing up.
    QVERIFY(reactance::ui::SessionBusAnswers("unix:path=/nonexistent/bus",
                                             std::chrono::milliseconds(300)));
    // Address kinds the check does not handle itself count as answering.
    QVERIFY(reactance::ui::SessionBusAnswers("autolaunch:", std::chrono::milliseconds(300)));
    // The first entry that connects decides, as for the bus library.
    QVERIFY(!reactance::ui::SessionBusAnswers("unix:path=/nonexistent/bus;" + address,
                                              std::chrono::milliseconds(300)));

    // The program starts all the same and says why screen readers miss it.
    QProcess program;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromStdString(address));
    program.setProcessEnvironment(environment);
    program.start(QStringLiteral(REACTANCE_PROGRAM), {});
    QVERIFY(program.waitForStarted());
    QString errors;
    // Polls up to 300 times with 10 ms waits, about 3 s in all, and stops as soon as the text
    // appears. Output is appended because the message can arrive in pieces.
    for (int i = 0; i < 300 && !errors.contains(QLatin1String("does not answer")); ++i) {
      program.waitForReadyRead(10);
      errors += QString::fromUtf8(program.readAllStandardError());
    }
    QVERIFY2(errors.contains(QLatin1String("reactance: the session bus (D-Bus) does not answer")),
             qPrintable(errors));
    // The warning must not stop start-up: the program is still running, so the test kills it.
    QCOMPARE(program.state(), QProcess::Running);
    program.kill();
    program.waitForFinished();
    ::close(silent);
  }

  void failure_data() {
    // Compared with int(current) in the hook.
    QTest::addColumn<int>("step");
    QTest::addColumn<std::function<void()>>("raise");
    QTest::addColumn<QString>("expected");  // %A stands for the address
    const std::function<void()> tray = [] {
      Raise(reactance::EOutOfResources(u"Cannot create shell notification icon"));
    };
    QTest::newRow("tray icon refused")
        << int(StartupStep::kCreateMainWindow) << tray
        << "Exception EOutOfResources in module ui_startup_tests at %A.\n"
           "Cannot create shell notification icon.\n";
    const std::function<void()> stop = [] { Raise(reactance::Exception(u"Stopped.")); };
    QTest::newRow("about window, message ends in a full stop")
        << int(StartupStep::kCreateAboutWindow) << stop
        << "Exception Exception in module ui_startup_tests at %A.\nStopped.\n";
    const std::function<void()> empty = [] { Raise(reactance::EConvertError(u"")); };
    QTest::newRow("empty message") << int(StartupStep::kTitle) << empty
                                   << "Exception EConvertError in module ui_startup_tests at "
                                      "%A.\n\n";
    const std::function<void()> library = [] { throw std::runtime_error("No display"); };
    QTest::newRow("library error") << int(StartupStep::kInitialise) << library
                                   << "Exception std::runtime_error in module ui_startup_tests "
                                      "at %A.\nNo display.\n";
  }
  void failure() {
    QFETCH(int, step);
    QFETCH(std::function<void()>, raise);
    QFETCH(QString, expected);
    SeenBox seen;
    bool main_window = true;
    // The box watcher is queued at kInitialise, the earliest step, so it is in place before any
    // row raises, even the kInitialise row. That row raises in the same call, right after When is
    // set up.
    SetStartupHook([&](StartupStep current) {
      if (current == StartupStep::kInitialise) {
        When([] { return ActiveBox() != nullptr; },
             [&] {
               seen = Record(ActiveBox());
               main_window = AnyMainWindow();
               // Return presses OK and dismisses the box; the test expects Run to return 1 after
               // that.
               QTest::keyClick(ActiveBox(), Qt::Key_Return);
             });
      }
      // raise runs inside the hook, so the exception leaves from within the start-up step itself.
      if (int(current) == step) raise();
    });
    QCOMPARE(Run(), 1);
    QVERIFY(seen.shown);
    // No TForm4 may exist when the box appears, even for the row that fails at kCreateMainWindow.
    QVERIFY(!main_window);
    QVERIFY(Form4 == nullptr);
    QCOMPARE(seen.title, QStringLiteral("Application Error"));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QVERIFY(seen.application_modal);
    QCOMPARE(seen.format, Qt::PlainText);

    // Eight hex digits, an offset into this executable.
    const QStringList parts = expected.split(QStringLiteral("%A"));
    QCOMPARE(parts.size(), 2);
    // For "Exception Exception in module ui_startup_tests at %A.\nStopped.\n" the split gives two
    // parts. The anchored pattern requires exactly the first part, eight uppercase hex digits,
    // then the second part.
    const QRegularExpression pattern("^" + QRegularExpression::escape(parts[0]) + "([0-9A-F]{8})" +
                                     QRegularExpression::escape(parts[1]) + "$");
    const QRegularExpressionMatch match = pattern.match(seen.text);
    QVERIFY2(match.hasMatch(), qPrintable(seen.text));
    // For example, "0001A2F0" gives 0x1A2F0 = 107248.
    const qulonglong offset = match.captured(1).toULongLong(nullptr, 16);
    QVERIFY(offset > 0);
    // /proc/self/exe is this test executable, the module the message names. The offset must fall
    // inside its file size.
    QVERIFY(offset < std::filesystem::file_size("/proc/self/exe"));
  }
};

// No QApplication is created here, so RunApplication builds its own on each Run.
QTEST_APPLESS_MAIN(StartupTest)
#include "startup_test.moc"

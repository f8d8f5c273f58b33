// Whole runs of the program, from the start-up sequence to the exit code:
//   close  - "Закрыть" while the About window is open ends the run with 0, and
//            the About window and the tray icon go with the main window;
//   close-minimised - the same with the main window minimised;
//   refuse - a notification area that refuses the icon ends the start with the
//            "Application Error" box and 1, before the main window shows.
#include <QAction>
#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QSystemTrayIcon>
#include <QTimer>
#include <cstdio>
#include <cstring>

#include "Application.hpp"
#include "TrayIcon.hpp"
#include "Unit1.hpp"
#include "Unit4.hpp"

namespace {

using reactance::ui::StartupStep;

int Fail(const char* what) {
  std::fprintf(stderr, "FAIL: %s\n", what);
  return 1;
}

int CloseWithAboutOpen(int& argc, char** argv, bool minimised) {
  bool aboutShown = false;
  QPointer<QSystemTrayIcon> icon;
  QPointer<TForm1> about;
  reactance::ui::SetStartupHook([&](StartupStep step) {
    if (step != StartupStep::kCreateAboutWindow) return;
    // Runs once the loop runs: "О программе", then "Закрыть" with the window open.
    QTimer::singleShot(0, [] { Form4->N1->trigger(); });
    QTimer::singleShot(200, [&, minimised] {
      if (minimised) Form4->showMinimized();
      aboutShown = Form1 != nullptr && Form1->isVisible();
      about = Form1;
      icon = Form4->TrayIcon1;
      Form4->N3->trigger();
    });
  });
  const int code = reactance::ui::RunApplication(argc, argv);
  if (code != 0) return Fail("the run did not end with exit code 0");
  if (!aboutShown) return Fail("the About window was not shown");
  if (!about.isNull() || Form1 != nullptr) return Fail("the About window outlived the run");
  if (!icon.isNull()) return Fail("the tray icon outlived the run");
  return 0;
}

int TrayIconRefused(int& argc, char** argv) {
  QString caption;
  QString text;
  bool mainWindowShown = false;
  reactance::ui::SetNotificationAreaRefusesForTesting(true);
  reactance::ui::SetStartupHook([&](StartupStep step) {
    if (step != StartupStep::kInitialise) return;
    auto* poll = new QTimer(qApp);
    QObject::connect(poll, &QTimer::timeout, [&, poll] {
      for (QWidget* window : QApplication::topLevelWidgets()) {
        if (qobject_cast<TForm4*>(window) != nullptr && window->isVisible()) mainWindowShown = true;
      }
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        caption = box->windowTitle();
        text = box->text();
        box->accept();
        poll->stop();
      }
    });
    poll->start(10);
  });
  const int code = reactance::ui::RunApplication(argc, argv);
  if (code != 1) return Fail("the start did not end with exit code 1");
  if (mainWindowShown || Form4 != nullptr) return Fail("the main window came up");
  if (caption != QStringLiteral("Application Error")) return Fail("no \"Application Error\" box");
  static const QRegularExpression kText(
      QStringLiteral("^Exception EOutOfResources in module \\S+ at [0-9A-F]{8}\\.\\n"
                     "Cannot create shell notification icon\\.\\n$"));
  if (!kText.match(text).hasMatch()) {
    std::fprintf(stderr, "box text: %s\n", text.toUtf8().constData());
    return Fail("the box does not report the refusal");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "close") == 0) return CloseWithAboutOpen(argc, argv, false);
  if (argc > 1 && std::strcmp(argv[1], "close-minimised") == 0) {
    return CloseWithAboutOpen(argc, argv, true);
  }
  if (argc > 1 && std::strcmp(argv[1], "refuse") == 0) return TrayIconRefused(argc, argv);
  return Fail("usage: ui_about_run close|close-minimised|refuse");
}

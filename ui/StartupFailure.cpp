/*
 * StartupFailureText hands the error, the fallback address and the executable's file name to the
 * core's formatter. ShowStartupFailureBox shows that text, as plain text, in a critical box with
 * one OK button.
 */
#include "StartupFailure.hpp"

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>

#include "TextBridge.hpp"
#include "reactance/error_report.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::ui {

QString StartupFailureText(std::exception_ptr error, const void* fallback_address) {
  const QString executable = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  return ToQString(reactance::StartupFailureTextFor(error, fallback_address, View(executable)));
}

void ShowStartupFailureBox(const QString& text) {
  QMessageBox box(QMessageBox::Critical, ToQString(reactance::texts::kStartupFailureCaption), text,
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace reactance::ui

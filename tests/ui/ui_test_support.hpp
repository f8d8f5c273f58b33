// Helpers for driving the real widgets: typing, and catching a modal box.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

namespace reactance::ui::testing {

// Types a text character by character; Qt Test's own keyClicks cannot take
// Cyrillic.
inline void Type(QWidget* widget, const QString& text) {
  for (QChar ch : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
  }
}

// What a message box showed.
struct SeenBox {
  bool shown = false;
  QString title;
  QString text;
  Qt::TextFormat format = Qt::AutoText;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QStringList buttons;
  QString default_button;
  bool application_modal = false;
};

inline SeenBox Record(QMessageBox* box) {
  SeenBox seen;
  seen.shown = true;
  seen.title = box->windowTitle();
  seen.text = box->text();
  seen.format = box->textFormat();
  seen.icon = box->icon();
  for (QAbstractButton* button : box->buttons()) seen.buttons << button->text();
  if (box->defaultButton()) seen.default_button = box->defaultButton()->text();
  seen.application_modal = box->windowModality() == Qt::ApplicationModal;
  return seen;
}

// Runs an action that is expected to open a modal message box; the box is
// recorded and then dismissed by `dismiss` (by default its first button is clicked).
inline SeenBox WithModalBox(const std::function<void()>& action,
                            std::function<void(QMessageBox*)> dismiss = {}) {
  struct Probe {
    SeenBox seen;
    bool finished = false;  // the action returned: stop looking
    std::function<void(QMessageBox*)> dismiss;
  };
  auto probe = std::make_shared<Probe>();
  probe->dismiss = std::move(dismiss);
  auto look = std::make_shared<std::function<void()>>();
  *look = [probe, weak = std::weak_ptr<std::function<void()>>(look)] {
    if (probe->finished) return;
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    if (!box) {
      // Not up yet: look again shortly.
      if (auto again = weak.lock()) QTimer::singleShot(10, [again] { (*again)(); });
      return;
    }
    probe->seen = Record(box);
    if (probe->dismiss) {
      probe->dismiss(box);
    } else {
      QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
    }
  };
  QTimer::singleShot(0, [look] { (*look)(); });
  action();
  probe->finished = true;
  return probe->seen;
}

}  // namespace reactance::ui::testing

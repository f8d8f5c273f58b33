#include "Dispatch.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QWidget>
#include <QWindow>
#include <exception>

#include "TextBridge.hpp"
#include "reactance/errors.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::ui {

namespace {

QString& Title() {
  static QString title;
  return title;
}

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

}  // namespace

const QString& ApplicationTitle() noexcept { return Title(); }

void SetApplicationTitle(const QString& title) { Title() = title; }

void ShowCurrentException() noexcept {
  try {
    QString message;
    try {
      throw;
    } catch (const reactance::Exception& error) {
      message = ToQString(reactance::ErrorDisplayText(error.Message()));
    } catch (const std::exception& error) {
      message = QString::fromLocal8Bit(error.what());
      message = ToQString(reactance::ErrorDisplayText(View(message)));
    } catch (...) {
    }
    // A drag or a pressed button must not keep the mouse while the box is up.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    QMessageBox box(QMessageBox::Critical, Title(), message, QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    ExecModal(box);
  } catch (...) {
    // The display itself failed (out of memory): nothing is left to report it.
  }
}

void ShowPromptBox(const QString& text) {
  TPromptBox box(QMessageBox::NoIcon, Title(), text, QMessageBox::Ok, QApplication::activeWindow());
  box.setTextFormat(Qt::PlainText);
  box.setDefaultButton(QMessageBox::Ok);
  box.setEscapeButton(QMessageBox::Ok);
  ExecModal(box);
}

}  // namespace reactance::ui

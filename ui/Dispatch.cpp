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
#include <algorithm>
#include <exception>

#include "TextBridge.hpp"
#include "reactance/error_report.hpp"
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

// The text with a break opportunity (a zero-width space) after every character
// of each word too wide for the box, so that the box wraps it as the system's
// box does instead of cutting it off; shorter words wrap whole.
QString WrappableAnywhere(const QString& text, const QFontMetrics& metrics, int widest) {
  QString wrappable;
  wrappable.reserve(text.size());
  qsizetype start = 0;
  while (start < text.size()) {
    qsizetype end = start;
    while (end < text.size() && !text[end].isSpace()) ++end;
    const QString word = text.mid(start, end - start);
    if (metrics.horizontalAdvance(word) <= widest) {
      wrappable += word;
    } else {
      for (qsizetype i = 0; i < word.size(); ++i) {
        wrappable += word[i];
        // Never between the halves of a surrogate pair.
        if (i + 1 < word.size() && !word[i].isHighSurrogate()) wrappable += QChar(0x200B);
      }
    }
    while (end < text.size() && text[end].isSpace()) wrappable += text[end++];
    start = end;
  }
  return wrappable;
}

// A message too long to fit on any screen, wrapped (a field of thousands of
// digits quoted in it), keeps its start and its end around an ellipsis; any
// shorter one is shown whole.
QString FittingOnScreen(const QString& text) {
  constexpr qsizetype kMostShown = 1000;
  if (text.size() <= kMostShown) return text;
  qsizetype head = kMostShown * 3 / 5, tail = kMostShown - head;
  // Never between the halves of a surrogate pair.
  if (text[head - 1].isHighSurrogate()) --head;
  if (text[text.size() - tail].isLowSurrogate()) --tail;
  return text.left(head) + QChar(0x2026) + text.right(tail);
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
    const QString message = ToQString(reactance::ErrorDisplayTextFor(std::current_exception()));
    // A drag or a pressed button must not keep the mouse while the box is up.
    if (QWidget* grabber = QWidget::mouseGrabber()) grabber->releaseMouse();
    QMessageBox box(QMessageBox::Critical, Title(), QString(), QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setTextFormat(Qt::PlainText);
    // Qt lets a message box grow to half the screen before it wraps; a word wider
    // than about half of that is broken anywhere.
    const QScreen* screen = box.screen();
    const int widest = screen ? std::min(screen->availableGeometry().width() / 2, 500) / 2 : 250;
    box.setText(WrappableAnywhere(FittingOnScreen(message), QFontMetrics(box.font()), widest));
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

#include "Dispatch.hpp"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QShowEvent>
#include <QSpacerItem>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>
#include <QWindow>
#include <algorithm>
#include <cmath>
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

// The error box's text: wrapped at blanks, and a word too wide for the box
// (a long number quoted in a message) anywhere within it, as the system's box
// does, while the text itself stays the message, for the clipboard and for a
// screen reader. Qt's own label cuts such a word off, or wraps every word of
// the text anywhere once one is wider than the screen allows.
class TMessageText : public QLabel {
 public:
  TMessageText(const QString& text, int widest) : widest_(widest) {
    setObjectName(QStringLiteral("MessageText"));
    setTextFormat(Qt::PlainText);
    setText(text);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  }

  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int width) const override {
    QTextLayout layout;
    return static_cast<int>(std::ceil(Lay(layout, width)));
  }
  QSize sizeHint() const override {
    QTextLayout layout;
    Lay(layout, QWIDGETSIZE_MAX);
    qreal natural = 0;
    for (int i = 0; i < layout.lineCount(); ++i) {
      natural = std::max(natural, layout.lineAt(i).naturalTextWidth());
    }
    const int width = std::min(static_cast<int>(std::ceil(natural)) + 1, widest_);
    return {width, heightForWidth(width)};
  }
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QTextLayout layout;
    Lay(layout, width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    layout.draw(&painter, QPointF(0, 0));
  }

 private:
  // Lays the text out at a width and returns its height.
  qreal Lay(QTextLayout& layout, int width) const {
    // Line breaks in the message break the lines, as in Qt's label.
    QString shown = text();
    shown.replace(u'\n', QChar::LineSeparator);
    layout.setText(shown);
    layout.setFont(font());
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    qreal y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      line.setPosition(QPointF(0, y));
      y += line.height();
    }
    layout.endLayout();
    return y;
  }

  int widest_;
};

// Puts the message into the box in a TMessageText, in the place of Qt's label.
void SetMessageText(QMessageBox& box, const QString& text, int widest) {
  box.setText(text);
  auto* grid = qobject_cast<QGridLayout*>(box.layout());
  auto* label = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
  if (grid == nullptr || label == nullptr) return;
  const int index = grid->indexOf(label);
  if (index < 0) return;
  int row = 0, column = 0, rows = 0, columns = 0;
  grid->getItemPosition(index, &row, &column, &rows, &columns);
  auto* shown = new TMessageText(text, widest);
  shown->setAlignment(label->alignment());
  shown->setContentsMargins(label->contentsMargins());
  label->hide();
  grid->addWidget(shown, row, column, rows, columns, label->alignment());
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
    // Qt lets a message box grow to half the screen before it wraps.
    const QScreen* screen = box.screen();
    const int widest = screen ? std::min(screen->availableGeometry().width() / 2, 500) : 500;
    SetMessageText(box, FittingOnScreen(message), widest);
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

#include "Unit1.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QDesktopServices>
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QScreen>
#include <algorithm>
#include <cmath>
#include <optional>

#include "Dispatch.hpp"
#include "NativeWindow.hpp"
#include "Style.hpp"
#include "TextBridge.hpp"
#include "reactance/ui_rules.hpp"
#include "ui_Unit1.h"

#ifndef REACTANCE_SITE_NAME
#error "REACTANCE_SITE_NAME must come from the build"
#endif

TForm1* Form1 = nullptr;

namespace reactance {

QString SiteCaption() {
  return QString::fromStdU16String(reactance::SiteCaption(u"" REACTANCE_SITE_NAME));
}

QUrl SiteHomePage() {
  return QUrl(QString::fromStdU16String(reactance::SiteHomePage(u"" REACTANCE_SITE_NAME)));
}

QPoint CentredOn(const QRect& workArea, const QSize& outerSize) {
  return {workArea.left() + workArea.width() / 2 - outerSize.width() / 2,
          workArea.top() + workArea.height() / 2 - outerSize.height() / 2};
}

namespace {

// The contrast of two colours by their relative luminance (WCAG 2).
double ContrastRatio(const QColor& a, const QColor& b) {
  auto luminance = [](const QColor& colour) {
    auto channel = [](double value) {
      return value <= 0.03928 ? value / 12.92 : std::pow((value + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
           0.0722 * channel(colour.blueF());
  };
  const double la = luminance(a), lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

}  // namespace

QColor LinkColour(const QPalette& palette) {
  // The contrast that large text needs to be read easily.
  constexpr double kReadable = 3.0;
  const QColor window = palette.color(QPalette::Window);
  const QColor blue(0, 0, 255);
  if (ContrastRatio(blue, window) >= kReadable) return blue;
  const QColor link = palette.color(QPalette::Link);
  if (ContrastRatio(link, window) >= kReadable) return link;
  return palette.color(QPalette::WindowText);
}

QPoint MovedToMonitor(const QRect& frame, const QRect& fromMonitor, const QRect& toMonitor) {
  QPoint pos = toMonitor.topLeft() + (frame.topLeft() - fromMonitor.topLeft());
  pos.setX(std::min(pos.x(), toMonitor.left() + toMonitor.width() - frame.width()));
  pos.setY(std::min(pos.y(), toMonitor.top() + toMonitor.height() - frame.height()));
  return pos;
}

}  // namespace reactance

namespace {

// The layout was drawn at 96 dpi in pixel heights; Qt scales logical pixels to
// the screen, so pixel sizes keep the proportions on any screen. Every attribute
// is set so that nothing comes from the owner's font.
QFont TahomaFont(int pixelSize, bool bold, bool underline = false) {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(pixelSize);
  if (bold) {
    reactance::ui::MakeBold(font);
  } else {
    font.setBold(false);
  }
  font.setItalic(false);
  font.setUnderline(underline);
  return font;
}

// The font widened or narrowed, glyph by glyph, so that the text takes the width
// it was laid out with: the Tahoma at hand differs from the one the layout was
// measured with by a few pixels per line, which would leave one line visibly
// short. Spacing the letters instead would open gaps where the rounded spaces
// add up. A bold made from the regular face is widened as far as a real bold
// is; a fallback face is not pressed into the width, by a tenth at most.
QFont FittedToWidth(QFont font, const QString& text, int designedWidth) {
  if (text.isEmpty()) return font;
  const int made_bold = font.bold() ? reactance::ui::BoldStretch(font.family()) : 100;
  font.setStretch(100);
  const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
  if (natural <= 0) return font;
  const int fitted = qRound(100 * designedWidth / natural);
  font.setStretch(made_bold == 100 ? std::clamp(fitted, 90, 110) : std::clamp(fitted, 100, 130));
  return font;
}

}  // namespace

namespace {

// A dialog to a screen reader, which then reads its text when it opens, not only
// its name.
QAccessibleInterface* AboutAccessible(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("TForm1") && object != nullptr && object->isWidgetType()) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Dialog);
  }
  return nullptr;
}

}  // namespace

TForm1::TForm1(QWidget* owner) : QWidget(owner, Qt::Dialog) {
  // Owned by the main window: as a dialog-type window X11 marks it transient for
  // its owner, so it has no taskbar entry, stays in front of the main window and
  // is minimised with it.
  setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
  // Maximising enlarges the window to the work area; otherwise its size is
  // fixed (RefuseResizing).
  resize(kDesignedSize);
  setMinimumSize(kDesignedSize);
  // Closing only hides the window, and it must never count as the last window.
  setAttribute(Qt::WA_QuitOnClose, false);
  setFont(TahomaFont(11, false));
  // The title stays empty; a screen reader still says which window this is.
  setAccessibleName(QStringLiteral("О программе"));
  static const bool kAccessibleInstalled = [] {
    QAccessible::installFactory(AboutAccessible);
    return true;
  }();
  (void)kAccessibleInstalled;
}

void TForm1::RefuseResizing() {
  // Window managers offer maximising only to a window whose size may change, so
  // the size is not fixed by a least and a greatest size; instead it may change
  // only in steps wider than any screen, from the designed size. The window
  // manager then refuses every drag and every other request to resize, and a
  // maximised window takes the work area all the same, as the steps do not
  // hold for it. Qt hands these hints on only once the native window exists.
  constexpr int kNoStep = 32767;
  winId();
  setBaseSize(kDesignedSize);
  setSizeIncrement(kNoStep, kNoStep);
}

void TForm1::BuildContents() {
  if (ui_) return;
  ui_ = std::make_unique<Ui::TForm1>();
  ui_->setupUi(this);
  setFont(TahomaFont(reactance::ui::PixelHeight(*this), false));
  Label1 = ui_->Label1;
  Label2 = ui_->Label2;
  Label3 = ui_->Label3;
  Label4 = ui_->Label4;
  Label5 = ui_->Label5;
  // The texts are the ones every front-end of the calculator shows.
  using reactance::ui::ToQString;
  Label1->setText(ToQString(reactance::texts::kAboutLine1));
  Label2->setText(ToQString(reactance::texts::kAboutLine2));
  Label3->setText(ToQString(reactance::texts::kAboutSiteLead));
  Label5->setText(ToQString(reactance::texts::kAboutThanks));

  for (QLabel* label : {Label1, Label2, Label3, Label5}) {
    label->setFont(FittedToWidth(TahomaFont(reactance::ui::LabelPixelHeight(*this, *label), true),
                                 label->text(), label->width()));
  }
  Label4->setFont(TahomaFont(reactance::ui::LabelPixelHeight(*this, *Label4), true, true));

  Label4->setText(reactance::SiteCaption());
  FollowPalette();
  Label4->installEventFilter(this);

  for (QLabel* label : {Label1, Label2, Label3, Label4, Label5}) {
    label->setFocusPolicy(Qt::NoFocus);
    label->adjustSize();
    // Tied to the window, the lines are read once, as the window's text below,
    // rather than line by line, some of them left out.
    label->setBuddy(this);
  }
  // The window's text as a screen reader reads it when the window opens: the
  // lines joined into their sentences.
  setAccessibleDescription(
      QStringLiteral("%1%2. %3 %4. %5.")
          .arg(Label1->text(), Label2->text(), Label3->text(), Label4->text(), Label5->text()));
}

void TForm1::setVisible(bool visible) {
  if (visible) {
    BuildContents();
    RefuseResizing();
  }
  QWidget::setVisible(visible);
}

TForm1::~TForm1() = default;

void TForm1::Show() {
  if (isHidden()) {
    Place();
    show();
    if (!isMinimized()) activateWindow();
  }
  raise();
}

void TForm1::Place() {
  QWidget* active = QApplication::activeWindow();
  QScreen* target = active != nullptr ? active->screen() : QGuiApplication::primaryScreen();
  if (target == nullptr) return;

  if (!placed_) {
    // Centred by the outer size: the window manager tells the frame before the
    // window is mapped. One that would not has framed the main window the same way.
    QMargins frame;
    if (const std::optional<QMargins> own = reactance::FrameBeforeShowing(this)) {
      frame = *own;
    } else if (QWidget* owner = parentWidget()) {
      frame = reactance::ReportedFrame(owner).value_or(QMargins());
    }
    QRect area = target->availableGeometry();
    QPoint pos = reactance::CentredOn(area, size().grownBy(frame));
    if (active == nullptr) {
      QRect desktop = target->virtualGeometry();
      pos.setX(std::max(pos.x(), desktop.left()));
      pos.setY(std::max(pos.y(), desktop.top()));
    }
    // The client area's own place: it means the same whether or not Qt has
    // learnt the frame yet.
    setGeometry(QRect(pos + QPoint(frame.left(), frame.top()), size()));
    placed_ = true;
    return;
  }

  // Later showings keep the place the window had; only a change of monitor moves it.
  QScreen* current = QGuiApplication::screenAt(frameGeometry().center());
  if (current == nullptr) current = screen();
  if (current != nullptr && current != target) {
    move(reactance::MovedToMonitor(frameGeometry(), current->geometry(), target->geometry()));
  }
}

void TForm1::FollowPalette() {
  if (Label4 == nullptr) return;  // built at the first showing
  QPalette link = Label4->palette();
  link.setColor(QPalette::WindowText, reactance::LinkColour(palette()));
  Label4->setPalette(link);
}

void TForm1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::PaletteChange) FollowPalette();
}

void TForm1::Label4Click() { QDesktopServices::openUrl(reactance::SiteHomePage()); }

void TForm1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // The toolkit would put the program's name into an empty title; this window
  // has none.
  reactance::ClearNativeTitle(this);
}

bool TForm1::eventFilter(QObject* watched, QEvent* event) {
  if (watched != Label4) return QWidget::eventFilter(watched, event);
  // A click is a left press and a left release on the label; each click of a
  // double click counts, so every click opens the site.
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) label4Pressed_ = true;
      break;
    case QEvent::MouseButtonRelease: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton && label4Pressed_) {
        label4Pressed_ = false;
        if (Label4->rect().contains(mouse->position().toPoint())) {
          reactance::ui::Dispatch([this] { Label4Click(); });
        }
      }
      break;
    }
    default:
      break;
  }
  return QWidget::eventFilter(watched, event);
}

void CreateAboutWindow(QWidget* owner) {
  Form1 = new TForm1(owner);
  // The main window takes the About window with it when it goes.
  QObject::connect(Form1, &QObject::destroyed, [] { Form1 = nullptr; });
}

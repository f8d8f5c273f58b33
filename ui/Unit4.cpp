#include "Unit4.hpp"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFont>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <algorithm>
#include <limits>
#include <optional>
#include <stdexcept>

#include "Dispatch.hpp"
#include "NativeWindow.hpp"
#include "Style.hpp"
#include "TrayIcon.hpp"
#include "Unit1.hpp"
#include "UnitComboBox.hpp"
#include "reactance/calculations.hpp"
#include "reactance/number_text.hpp"
#include "reactance/tabs.hpp"
#include "reactance/ui_rules.hpp"
#include "reactance/units.hpp"
#include "ui_Unit4.h"

TForm4* Form4 = nullptr;

namespace {}  // namespace

TForm4::TForm4(QWidget* parent) : QWidget(parent), ui_(std::make_unique<Ui::TForm4>()) {
  ui_->setupUi(this);
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  setFixedSize(402, 130);
  setWindowIcon(reactance::ui::ApplicationIcon());
  SetDecimalSeparator(reactance::RegionalDecimalSeparator());
  ApplyFonts();
  FillSelectors();

  for (int number = 1; number <= 12; ++number) {
    QLineEdit* edit = Edit(number);
    // A field holds any length of text; Qt's default would drop all beyond 32,767.
    edit->setMaxLength(std::numeric_limits<int>::max());
    edit->setToolTipDuration(2500);
    edit->installEventFilter(this);
  }
  ui_->PageControl1->installEventFilter(this);

  using reactance::ui::ConnectDispatched;
  ConnectDispatched(ui_->Button1, &QPushButton::clicked, this, [this] { Button1Click(); });
  ConnectDispatched(ui_->Button2, &QPushButton::clicked, this, [this] { Button2Click(); });
  ConnectDispatched(ui_->Button3, &QPushButton::clicked, this, [this] { Button3Click(); });
  ConnectDispatched(ui_->Button4, &QPushButton::clicked, this, [this] { Button4Click(); });

  ui_->PageControl1->setCurrentIndex(0);
  ui_->PageControl1->tabBar()->setFocus();

  TPopupMenuAndTrayIcon* menu = InstallPopupMenuAndTrayIcon(this);
  PopupMenu1 = menu->PopupMenu1;
  N1 = menu->N1;
  N2 = menu->N2;
  N3 = menu->N3;
  TrayIcon1 = menu->TrayIcon1;
  // Menu commands run once the menu has closed.
  ConnectDispatched(
      N1, &QAction::triggered, this, [this] { N1Click(); }, Qt::QueuedConnection);
  ConnectDispatched(
      N3, &QAction::triggered, this, [this] { N3Click(); }, Qt::QueuedConnection);
}

TForm4::~TForm4() = default;

void TForm4::ApplyFonts() {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(reactance::ui::PixelHeight(*this));
  font.setBold(true);
  // Qt lays out and measures a field's whole text on every key and repaint;
  // shaping it is most of that cost. Scripts that need shaping still get it.
  font.setStyleStrategy(QFont::PreferNoShaping);
  setFont(font);
  for (QLabel* label : findChildren<QLabel*>()) {
    QFont label_font = font;
    label_font.setPixelSize(reactance::ui::LabelPixelHeight(*this, *label));
    label->setFont(label_font);
  }
}

void TForm4::FillSelectors() {
  for (const reactance::UnitSelector& selector : reactance::UnitSelectors()) {
    TUnitComboBox* box = ComboBox(reactance::FieldOrThrow(selector.name).number);
    for (const reactance::Unit& unit : selector.units) {
      if (unit.listed) {
        box->addItem(
            QString::fromUtf16(unit.text.data(), static_cast<qsizetype>(unit.text.size())));
        // The drop-down list's rows are 16 px high; the width follows the box.
        box->setItemData(box->count() - 1, QSize(0, 16), Qt::SizeHintRole);
      }
    }
    box->SetTextAndItem(QString::fromUtf16(selector.start_text.data(),
                                           static_cast<qsizetype>(selector.start_text.size())),
                        selector.start_item);
  }
}

QLineEdit* TForm4::Edit(int number) const {
  return findChild<QLineEdit*>(QStringLiteral("Edit%1").arg(number));
}

TUnitComboBox* TForm4::ComboBox(int number) const {
  return findChild<TUnitComboBox*>(QStringLiteral("ComboBox%1").arg(number));
}

QTabWidget* TForm4::PageControl() const { return ui_->PageControl1; }

std::u16string TForm4::ReadField(std::string_view name) {
  const reactance::FieldId id = reactance::FieldOrThrow(name);
  const QString text =
      id.selector ? ComboBox(id.number)->lineEdit()->text() : Edit(id.number)->text();
  return text.toStdU16String();
}

void TForm4::WriteField(std::string_view name, std::u16string_view text) {
  const reactance::FieldId id = reactance::FieldOrThrow(name);
  const QString value = QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
  if (id.selector) {
    ComboBox(id.number)->setEditText(value);
  } else {
    // Set from its beginning, as a standard edit box shows a text put into it: a
    // long result that does not fit must not read as another number.
    QLineEdit* edit = Edit(id.number);
    edit->setText(value);
    edit->setCursorPosition(0);
  }
}

void TForm4::EnableField(std::string_view name) {
  const reactance::FieldId id = reactance::FieldOrThrow(name);
  if (id.selector) {
    ComboBox(id.number)->setEnabled(true);
  } else {
    Edit(id.number)->setEnabled(true);
  }
}

void TForm4::ShowPrompt(std::u16string_view text) {
  reactance::ui::ShowPromptBox(
      QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size())));
}

void TForm4::N1Click() {
  if (Form1 != nullptr) Form1->Show();
}

void TForm4::N3Click() { close(); }

void TForm4::SwitchTab(int step) {
  QTabWidget* pages = ui_->PageControl1;
  const int count = pages->count();
  QWidget* focus = QApplication::focusWidget();
  const bool on_page = focus && pages->currentWidget()->isAncestorOf(focus);
  const int index = (pages->currentIndex() + step + count) % count;
  pages->setCurrentIndex(index);
  if (on_page) {
    // The first control of every tab in its keyboard order is its first input field.
    const std::string_view first = reactance::kTabs[index].inputs[0].field;
    findChild<QLineEdit*>(QString::fromLatin1(first.data(), static_cast<qsizetype>(first.size())))
        ->setFocus(Qt::TabFocusReason);
  }
}

void TForm4::PlaceOnDesktop(const QMargins& frame) {
  const QScreen* screen = this->screen();
  if (!screen) return;
  const QRect desktop = screen->virtualGeometry();
  const QSize outer = size().grownBy(frame);
  const reactance::WindowPosition outer_place =
      reactance::CentredOnDesktop(desktop.left(), desktop.top(), desktop.width(), desktop.height(),
                                  outer.width(), outer.height());
  // The client area's own place: it means the same whether or not Qt has learnt
  // the frame yet.
  setGeometry(
      QRect(QPoint(outer_place.left + frame.left(), outer_place.top + frame.top()), size()));
}

bool TForm4::event(QEvent* event) {
  // The application passes a change of the regional settings on to each window.
  if (event->type() == QEvent::LocaleChange) {
    SetDecimalSeparator(reactance::RegionalDecimalSeparator());
  } else if (event->type() == QEvent::Show && placement_ == Placement::kNotShown) {
    // Centred by the outer size from the first showing on: the window manager
    // tells the frame before the window is mapped.
    const std::optional<QMargins> frame = reactance::FrameBeforeShowing(this);
    PlaceOnDesktop(frame.value_or(QMargins()));
    placement_ = frame ? Placement::kPlaced : Placement::kAwaitingFrame;
  } else if (placement_ == Placement::kAwaitingFrame &&
             (event->type() == QEvent::Move || event->type() == QEvent::WindowActivate ||
              event->type() == QEvent::Paint)) {
    // A window manager that would not tell the frame beforehand reports it once
    // the window is mapped; the centring is done again with it, once.
    if (const std::optional<QMargins> frame = reactance::ReportedFrame(this)) {
      placement_ = Placement::kPlaced;
      PlaceOnDesktop(*frame);
    }
  }
  return QWidget::event(event);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::ToolTip) {
    // A disabled field takes no mouse input, so it shows no hint either.
    const auto* control = static_cast<QWidget*>(watched);
    if (!control->isEnabled() || !reactance::ShowsHint(control->objectName().toStdString()))
      return true;
  } else if (watched == ui_->PageControl1 && event->type() == QEvent::KeyPress) {
    const auto* key = static_cast<QKeyEvent*>(event);
    if ((key->modifiers() & Qt::ControlModifier) &&
        (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab)) {
      const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
      SwitchTab(back ? -1 : 1);
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

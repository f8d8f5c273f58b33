#include "Unit4.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QFocusEvent>
#include <QFont>
#include <QFontMetricsF>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTabBar>
#include <QTabWidget>
#include <QWindow>
#include <QtMath>
#include <algorithm>
#include <array>
#include <cstddef>
#include <limits>
#include <optional>

#include "Dispatch.hpp"
#include "NativeWindow.hpp"
#include "SingleLine.hpp"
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

namespace {

// The object through which a result is announced: a notification on the
// accessibility bus, which screen readers speak when it shows, wherever the
// focus is. (Qt 6.4 has no announcement event of its own.)
const QString kAnnouncementName = QStringLiteral("ResultAnnouncement");

QAccessibleInterface* AnnouncementAccessible(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("QWidget") && object != nullptr &&
      object->objectName() == kAnnouncementName) {
    return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
  }
  return nullptr;
}

// Qt clips a field's text at its edge, through the middle of a glyph, so that a
// long number can seem to end in another digit. While the text is shown from
// its beginning (the caret at its start, as a field shows a result), the glyph
// cut by the right edge is covered with what lies behind it: the field then
// ends at a whole character.
void HideCutGlyph(QLineEdit* field) {
  const QString text = field->displayText();
  if (field->cursorPosition() != 0 || text.isEmpty() ||
      field->alignment() & (Qt::AlignRight | Qt::AlignHCenter) || text.isRightToLeft()) {
    return;
  }
  QStyleOptionFrame option;
  option.initFrom(field);
  option.rect = field->contentsRect();
  option.lineWidth = field->hasFrame()
                         ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field)
                         : 0;
  option.midLineWidth = 0;
  option.state |= QStyle::State_Sunken;
  if (field->isReadOnly()) option.state |= QStyle::State_ReadOnly;
  option.features = QStyleOptionFrame::None;
  const QRect contents = field->style()
                             ->subElementRect(QStyle::SE_LineEditContents, &option, field)
                             .marginsRemoved(field->textMargins());
  // With the caret at the start Qt draws the text from the left of its
  // contents, past a margin of 2 px of its own.
  constexpr int kLineEditMargin = 2;
  const QFontMetricsF metrics(field->font());
  const qreal right = contents.right() + 1;
  qreal x = contents.left() + kLineEditMargin;
  for (qsizetype i = 0; i < text.size();) {
    const qsizetype length = text[i].isHighSurrogate() && i + 1 < text.size() ? 2 : 1;
    const qreal next = x + metrics.horizontalAdvance(text.mid(i, length));
    if (next > right) {
      const int start = qCeil(x);
      if (start <= contents.left() + kLineEditMargin || start >= right) return;
      const QRect strip(start, contents.top(), static_cast<int>(right) - start, contents.height());
      QPainter painter(field);
      painter.setClipRect(strip);
      const bool selected = field->hasSelectedText() && i >= field->selectionStart() &&
                            i < field->selectionStart() + field->selectionLength();
      if (selected) {
        painter.fillRect(strip, field->palette().brush(QPalette::Highlight));
      } else {
        field->style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, field);
      }
      return;
    }
    x = next;
    i += length;
  }
}

}  // namespace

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
    edit->setValidator(new reactance::ui::TSingleLineValidator(edit));
    edit->installEventFilter(this);
  }

  static const bool kAnnouncementInstalled = [] {
    QAccessible::installFactory(AnnouncementAccessible);
    return true;
  }();
  (void)kAnnouncementInstalled;
  announcement_ = new QWidget(this);
  announcement_->setObjectName(kAnnouncementName);
  announcement_->setGeometry(0, 0, 0, 0);
  announcement_->setFocusPolicy(Qt::NoFocus);
  announcement_->setAttribute(Qt::WA_TransparentForMouseEvents);
  announcement_->hide();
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

QFont TForm4::WindowFont() const {
  QFont font(QStringLiteral("Tahoma"));
  font.setPixelSize(reactance::ui::PixelHeight(*this));
  reactance::ui::MakeBold(font);
  // Qt lays out and measures a field's whole text on every key and repaint;
  // shaping it is most of that cost. Scripts that need shaping still get it.
  font.setStyleStrategy(QFont::PreferNoShaping);
  return font;
}

void TForm4::ApplyFonts() {
  const QFont font = WindowFont();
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
    // The list goes into the box's own model in one insertion: item by item,
    // the box and its model would answer each one.
    QList<QStandardItem*> items;
    for (const reactance::Unit& unit : selector.units) {
      if (unit.listed) {
        auto* item = new QStandardItem(
            QString::fromUtf16(unit.text.data(), static_cast<qsizetype>(unit.text.size())));
        // The drop-down list's rows are 16 px high; the width follows the box.
        item->setSizeHint(QSize(0, 16));
        items.append(item);
      }
    }
    qobject_cast<QStandardItemModel*>(box->model())->invisibleRootItem()->appendRows(items);
    box->SetTextAndItem(QString::fromUtf16(selector.start_text.data(),
                                           static_cast<qsizetype>(selector.start_text.size())),
                        selector.start_item);
  }
}

QLineEdit* TForm4::Edit(int number) const {
  const std::array<QLineEdit*, 12> edits = {ui_->Edit1, ui_->Edit2,  ui_->Edit3,  ui_->Edit4,
                                            ui_->Edit5, ui_->Edit6,  ui_->Edit7,  ui_->Edit8,
                                            ui_->Edit9, ui_->Edit10, ui_->Edit11, ui_->Edit12};
  return number >= 1 && number <= 12 ? edits[static_cast<std::size_t>(number - 1)] : nullptr;
}

TUnitComboBox* TForm4::ComboBox(int number) const {
  const std::array<TUnitComboBox*, 12> boxes = {ui_->ComboBox1,  ui_->ComboBox2,  ui_->ComboBox3,
                                                ui_->ComboBox4,  ui_->ComboBox5,  ui_->ComboBox6,
                                                ui_->ComboBox7,  ui_->ComboBox8,  ui_->ComboBox9,
                                                ui_->ComboBox10, ui_->ComboBox11, ui_->ComboBox12};
  return number >= 1 && number <= 12 ? boxes[static_cast<std::size_t>(number - 1)] : nullptr;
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
    AnnounceResult(name);
  }
}

void TForm4::AnnounceResult(std::string_view field) {
  for (const reactance::Tab& tab : reactance::kTabs) {
    if (tab.result.field != field) continue;
    const reactance::FieldId unit = reactance::FieldOrThrow(tab.result.selector);
    const QLineEdit* edit = Edit(reactance::FieldOrThrow(field).number);
    // "Xc, ёмкостное сопротивление: 31830,9886183791 Ом"
    const QString said =
        QStringLiteral("%1: %2 %3")
            .arg(edit->accessibleName(), edit->text(), ComboBox(unit.number)->lineEdit()->text());
    // Shown anew for every result, the same text as before too.
    announcement_->hide();
    announcement_->setAccessibleName(said);
    announcement_->show();
    return;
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
  if (event->type() == QEvent::DynamicPropertyChange &&
      static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == "pixelHeight") {
    // The window description gives the character height before it builds the
    // controls: with the window's whole font in place by then, each page's
    // controls lay out their texts once as the page joins the window, rather
    // than in the description's font first and in this one again later.
    setFont(WindowFont());
  } else if (event->type() == QEvent::LocaleChange) {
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

bool TForm4::FieldEvent(QLineEdit* field, QEvent* event) {
  static_cast<QObject*>(field)->event(event);
  const auto reason = [event] { return static_cast<QFocusEvent*>(event)->reason(); };
  if (event->type() == QEvent::FocusIn &&
      (reason() == Qt::TabFocusReason || reason() == Qt::BacktabFocusReason)) {
    // Entered by the keyboard the whole text is selected, as Qt does, but it is
    // shown from its beginning, with the caret there.
    const auto length = static_cast<int>(field->text().size());
    field->setSelection(length, -length);
  } else if (event->type() == QEvent::FocusOut && reason() != Qt::PopupFocusReason &&
             reason() != Qt::ActiveWindowFocusReason) {
    // A field the user leaves shows its beginning again; a field left for an
    // edit menu or another window keeps the caret where it was.
    field->setCursorPosition(0);
  } else if (event->type() == QEvent::Paint) {
    HideCutGlyph(field);
  }
  return true;
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
  if (auto* field = qobject_cast<QLineEdit*>(watched);
      field != nullptr && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut ||
                           event->type() == QEvent::Paint)) {
    return FieldEvent(field, event);
  }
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

#include "UnitComboBox.hpp"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCompleter>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QStringList>
#include <QWheelEvent>
#include <limits>
#include <string_view>
#include <vector>

#include "SingleLine.hpp"
#include "TextBridge.hpp"
#include "reactance/ui_rules.hpp"

namespace {

// Qt names an editable combo box on Linux by its text, here the unit, and takes
// no accessible name; a screen reader must hear what the selector is for. The
// unit is its value, and the drop-down list opens as from the stock one.
class TUnitComboBoxAccessible : public QAccessibleWidget {
 public:
  explicit TUnitComboBoxAccessible(TUnitComboBox* box)
      : QAccessibleWidget(box, QAccessible::ComboBox) {}

  QString text(QAccessible::Text kind) const override {
    auto* box = static_cast<TUnitComboBox*>(widget());
    if (kind == QAccessible::Name && !box->accessibleName().isEmpty()) {
      return box->accessibleName();
    }
    if (kind == QAccessible::Value || kind == QAccessible::Name) return box->currentText();
    return QAccessibleWidget::text(kind);
  }

  QStringList actionNames() const override {
    return QStringList{showMenuAction()} + QAccessibleWidget::actionNames();
  }

  void doAction(const QString& action) override {
    if (action == showMenuAction()) {
      static_cast<TUnitComboBox*>(widget())->showPopup();
    } else {
      QAccessibleWidget::doAction(action);
    }
  }
};

QAccessibleInterface* UnitComboBoxAccessible(const QString& class_name, QObject* object) {
  if (class_name == QLatin1String("TUnitComboBox") && object != nullptr) {
    if (auto* box = qobject_cast<TUnitComboBox*>(object)) return new TUnitComboBoxAccessible(box);
  }
  return nullptr;
}

// One for all the selectors, living as long as the application object.
QCompleter* PlaceholderCompleter() {
  static QPointer<QCompleter> placeholder;
  if (placeholder.isNull()) placeholder = new QCompleter(QCoreApplication::instance());
  return placeholder;
}

}  // namespace

TUnitComboBox::TUnitComboBox(QWidget* parent) : QComboBox(parent) {
  static const bool kAccessibleInstalled = [] {
    QAccessible::installFactory(UnitComboBoxAccessible);
    return true;
  }();
  (void)kAccessibleInstalled;
  // The edit part is handed over rather than asked for with setEditable(true),
  // which would build the drop-down list's view at once (the box builds it when
  // first needed) and a completer of Qt's, which the completion below replaces.
  // Qt builds that completer only for an edit without one, so the edit comes
  // with a placeholder, which it gives up again at once.
  auto* edit = new QLineEdit(this);
  edit->setPalette(palette());
  // The edit part holds any length of text; Qt's default would drop all beyond 32,767.
  edit->setMaxLength(std::numeric_limits<int>::max());
  edit->setValidator(new reactance::ui::TSingleLineValidator(edit));
  edit->setCompleter(PlaceholderCompleter());
  setLineEdit(edit);
  setCompleter(nullptr);
  // The list never grows from typed text.
  setInsertPolicy(QComboBox::NoInsert);
  // A wheel turn in passing must neither take the focus nor change a unit that a
  // calculation reads; only the focused selector answers the wheel.
  setFocusPolicy(Qt::StrongFocus);
}

void TUnitComboBox::changeEvent(QEvent* event) {
  // A window's font reaches its selectors while it is being built, as each tab
  // page joins the page control. Qt answers a font change by building the
  // drop-down list at once, to hand it the font; a list built later takes the
  // box's font anyway, so until the box is first shown the change is left to
  // the plain widget (the boxes are placed by hand, not by their size hints).
  if (event->type() == QEvent::FontChange && !shown_) {
    QWidget::changeEvent(event);  // NOLINT(bugprone-parent-virtual-call)
    return;
  }
  QComboBox::changeEvent(event);
}

void TUnitComboBox::showEvent(QShowEvent* event) {
  shown_ = true;
  QComboBox::showEvent(event);
}

void TUnitComboBox::SetTextAndItem(const QString& text, int item) {
  SetState(text, item, static_cast<int>(text.size()), 0);
}

void TUnitComboBox::SetState(const QString& text, int item, int selection_start,
                             int selection_length) {
  // Changing the current item rewrites the edit text, so the text goes in last.
  setCurrentIndex(item);
  QLineEdit* edit = lineEdit();
  if (edit->text() != text) edit->setText(text);
  if (selection_length > 0) {
    edit->setSelection(selection_start, selection_length);
  } else {
    edit->deselect();
    edit->setCursorPosition(selection_start);
  }
}

void TUnitComboBox::keyPressEvent(QKeyEvent* event) {
  const Qt::KeyboardModifiers modifiers = event->modifiers() & ~Qt::KeypadModifier;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Enter neither picks an item nor presses a button.
    event->ignore();
    return;
  }
  if (event->key() == Qt::Key_Backspace && (modifiers & ~Qt::ShiftModifier) == 0) {
    Backspace();
    return;
  }
  const QString text = event->text();
  const bool plain = (modifiers & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) == 0;
  if (plain && text.size() == 1 && text[0].isPrint() && TypeCharacter(text[0])) return;
  QComboBox::keyPressEvent(event);
}

void TUnitComboBox::wheelEvent(QWheelEvent* event) {
  if (!hasFocus()) {
    event->ignore();
    return;
  }
  QComboBox::wheelEvent(event);
}

bool TUnitComboBox::TypeCharacter(QChar typed) {
  QLineEdit* edit = lineEdit();
  const QString current = edit->text();
  QStringList texts;
  texts.reserve(count());
  for (int i = 0; i < count(); ++i) texts << itemText(i);
  std::vector<std::u16string_view> items;
  items.reserve(static_cast<std::size_t>(texts.size()));
  for (const QString& text : texts) items.push_back(reactance::ui::View(text));
  const int selection_start = edit->hasSelectedText() ? edit->selectionStart() : 0;
  const auto completed = reactance::CompleteSelectorText(
      reactance::ui::View(current), static_cast<std::size_t>(selection_start),
      static_cast<std::size_t>(edit->selectionLength()), typed.unicode(), items);
  if (!completed) return false;
  SetState(reactance::ui::ToQString(completed->text), completed->item,
           static_cast<int>(completed->selection_start),
           static_cast<int>(completed->selection_length));
  return true;
}

void TUnitComboBox::Backspace() {
  QLineEdit* edit = lineEdit();
  QString text = edit->text();
  const int selection_start = edit->hasSelectedText() ? edit->selectionStart() : 0;
  const reactance::TextRange removed = reactance::SelectorBackspace(
      static_cast<std::size_t>(edit->cursorPosition()), static_cast<std::size_t>(selection_start),
      static_cast<std::size_t>(edit->selectionLength()));
  text.remove(static_cast<qsizetype>(removed.start), static_cast<qsizetype>(removed.length));
  SetState(text, -1, static_cast<int>(removed.start), 0);
}

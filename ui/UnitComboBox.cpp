#include "UnitComboBox.hpp"

#include <QKeyEvent>
#include <QLineEdit>
#include <QStringList>
#include <limits>
#include <string_view>
#include <vector>

#include "TextBridge.hpp"
#include "reactance/ui_rules.hpp"

TUnitComboBox::TUnitComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  // The edit part holds any length of text; Qt's default would drop all beyond 32,767.
  lineEdit()->setMaxLength(std::numeric_limits<int>::max());
  // The completion below replaces Qt's; the list never grows from typed text.
  setCompleter(nullptr);
  setInsertPolicy(QComboBox::NoInsert);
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

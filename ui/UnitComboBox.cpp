#include "UnitComboBox.hpp"

#include <QKeyEvent>
#include <QLineEdit>

TUnitComboBox::TUnitComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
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
  const QString search =
      (edit->hasSelectedText() ? current.left(edit->selectionStart()) : current) + typed;
  for (int i = 0; i < count(); ++i) {
    const QString item = itemText(i);
    if (!item.startsWith(search, Qt::CaseInsensitive)) continue;
    const QString rest = item.mid(search.size());
    SetState(search + rest, i, static_cast<int>(search.size()), static_cast<int>(rest.size()));
    return true;
  }
  return false;
}

void TUnitComboBox::Backspace() {
  QLineEdit* edit = lineEdit();
  QString text = edit->text();
  int caret = edit->cursorPosition();
  if (edit->hasSelectedText()) {
    caret = edit->selectionStart();
    text.remove(caret, static_cast<int>(edit->selectedText().size()));
  } else if (caret > 0) {
    --caret;
    text.remove(caret, 1);
  }
  SetState(text, -1, caret, 0);
}

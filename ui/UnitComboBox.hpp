// A unit selector: an editable drop-down box whose typed text completes from its
// list the way the calculator's users know it (the typed case kept, the rest
// selected), which Qt's own completer does differently.
#pragma once

#include <QComboBox>
#include <QString>

class TUnitComboBox : public QComboBox {
  Q_OBJECT
 public:
  explicit TUnitComboBox(QWidget* parent = nullptr);

  // Sets the text without touching the list's selected item (-1 for none).
  void SetTextAndItem(const QString& text, int item);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool shown_ = false;  // until then a font change leaves the drop-down list unbuilt
  // False when no item begins with the search text: the key then takes the ordinary path.
  bool TypeCharacter(QChar typed);
  void Backspace();
  // Replaces the text and the selected item, keeping the caret or selection given.
  void SetState(const QString& text, int item, int selection_start, int selection_length);
};

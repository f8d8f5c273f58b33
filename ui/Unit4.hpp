// The main window: four tabs, one calculation each, and the calculations' view of
// its controls.
#pragma once

#include <QFont>
#include <QMargins>
#include <QWidget>
#include <memory>
#include <string>
#include <string_view>

#include "reactance/tabs.hpp"

class QAction;
class QLineEdit;
class QMenu;
class QSystemTrayIcon;
class QTabWidget;
class TUnitComboBox;

namespace Ui {
class TForm4;
}

class TForm4 : public QWidget, public reactance::TCalculatorForm {
  Q_OBJECT
 public:
  explicit TForm4(QWidget* parent = nullptr);
  ~TForm4() override;

  // The controls, by their names.
  QLineEdit* Edit(int number) const;          // 1..12
  TUnitComboBox* ComboBox(int number) const;  // 1..12
  QTabWidget* PageControl() const;

  // TFieldPort over the controls.
  std::u16string ReadField(std::string_view name) override;
  void WriteField(std::string_view name, std::u16string_view text) override;
  void EnableField(std::string_view name) override;
  void ShowPrompt(std::u16string_view text) override;

  // The popup menu's commands.
  void N1Click();
  void N3Click();

  // The popup menu and the tray icon, made while the window is built.
  QMenu* PopupMenu1 = nullptr;
  QAction* N1 = nullptr;
  QAction* N2 = nullptr;
  QAction* N3 = nullptr;
  QSystemTrayIcon* TrayIcon1 = nullptr;

 protected:
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QFont WindowFont() const;
  void ApplyFonts();
  void FillSelectors();
  // Centres the window's outer rectangle, the client area grown by the frame.
  void PlaceOnDesktop(const QMargins& frame);
  // Ctrl+Tab and Ctrl+Shift+Tab from the tab strip or any control of a tab.
  void SwitchTab(int step);
  // A field's own handling of the focus and of painting, with the window's
  // amendments after it.
  bool FieldEvent(QLineEdit* field, QEvent* event);
  // Tells a screen reader the result just written into a result field, without
  // taking the focus from where the user left it.
  void AnnounceResult(std::string_view field);

  std::unique_ptr<Ui::TForm4> ui_;
  QWidget* announcement_ = nullptr;
  enum class Placement { kNotShown, kAwaitingFrame, kPlaced };
  Placement placement_ = Placement::kNotShown;
};

// The main window, once the start-up sequence has created it.
extern TForm4* Form4;

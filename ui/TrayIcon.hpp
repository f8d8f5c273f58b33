// The notification-area icon and the popup menu that it shares with the main
// window: "О программе" and "Закрыть".
#pragma once

#include <QObject>
#include <QPoint>

class QEvent;
class TForm4;

// The mouse rules around the main window's PopupMenu1 and TrayIcon1, which it
// creates; a child of the main window, so all of it goes when the main window does.
class TPopupMenuAndTrayIcon : public QObject {
  Q_OBJECT

 public:
  explicit TPopupMenuAndTrayIcon(TForm4* form);

  // What a right-button release on the icon does: the menu at the pointer.
  void PopUpFromTrayIcon(const QPoint& pointer);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  bool FormContextMenu(QEvent* event);
  bool FormKeyPress(QEvent* event);
  bool TrayIconMouse(QEvent* event);

  TForm4* form_;
};

// Built while the main window is built: the menu, the window's context menus and
// the icon, which shows at once where the desktop has a notification area.
void InstallPopupMenuAndTrayIcon(TForm4* form);

// The main window's menu and icon rules, once installed; null before.
TPopupMenuAndTrayIcon* PopupMenuAndTrayIcon(const TForm4* form);

namespace reactance::ui {

// A test makes the notification area refuse the icon, which ends the start-up as
// any start-up error does. The program itself never sets it.
void SetNotificationAreaRefusesForTesting(bool refuses);

}  // namespace reactance::ui

// The notification-area icon and the popup menu that it shares with the main
// window: "О программе" and "Закрыть".
#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPoint>

class QAction;
class QEvent;
class QMenu;
class QSystemTrayIcon;
class QWidget;

// The popup menu and the tray icon of a window, which creates them, and the
// mouse rules around them; a child of the window, so all of it goes when the
// window does. The window connects the commands to its own handlers.
class TPopupMenuAndTrayIcon : public QObject, public QAbstractNativeEventFilter {
  Q_OBJECT

 public:
  explicit TPopupMenuAndTrayIcon(QWidget* form);
  ~TPopupMenuAndTrayIcon() override;

  // What a right-button release on the icon does: the menu at the pointer.
  void PopUpFromTrayIcon(const QPoint& pointer);

  QMenu* PopupMenu1 = nullptr;
  QAction* N1 = nullptr;  // "О программе"
  QAction* N2 = nullptr;  // the separator
  QAction* N3 = nullptr;  // "Закрыть"
  QSystemTrayIcon* TrayIcon1 = nullptr;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // The icon's right button while a box is up (see TrayIcon.cpp).
  bool nativeEventFilter(const QByteArray& event_type, void* message, qintptr* result) override;

 private:
  bool FormContextMenu(QEvent* event);
  bool FormKeyPress(QEvent* event);
  bool TrayIconMouse(QEvent* event);

  QWidget* form_;
};

// Built while the main window is built: the menu, the window's context menus and
// the icon, which shows at once where the desktop has a notification area.
TPopupMenuAndTrayIcon* InstallPopupMenuAndTrayIcon(QWidget* form);

// A window's menu and icon rules, once installed; null before.
TPopupMenuAndTrayIcon* PopupMenuAndTrayIcon(const QWidget* form);

namespace reactance::ui {

// A test makes the notification area refuse the icon, which ends the start-up as
// any start-up error does. The program itself never sets it.
void SetNotificationAreaRefusesForTesting(bool refuses);

}  // namespace reactance::ui

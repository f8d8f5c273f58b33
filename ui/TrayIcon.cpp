#include "TrayIcon.hpp"

#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QCursor>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QSystemTrayIcon>
#include <optional>

#include "Dispatch.hpp"
#include "NativeWindow.hpp"
#include "StartupFailure.hpp"
#include "Style.hpp"
#include "TextBridge.hpp"
#include "reactance/errors.hpp"
#include "reactance/ui_rules.hpp"

namespace {

bool notificationAreaRefuses = false;

}  // namespace

namespace reactance::ui {

void SetNotificationAreaRefusesForTesting(bool refuses) { notificationAreaRefuses = refuses; }

}  // namespace reactance::ui

TPopupMenuAndTrayIcon::TPopupMenuAndTrayIcon(QWidget* form) : QObject(form), form_(form) {
  using reactance::ui::ToQString;
  setObjectName(QStringLiteral("PopupMenuAndTrayIcon"));

  QMenu* menu = new QMenu(form);
  menu->setObjectName(QStringLiteral("PopupMenu1"));
  PopupMenu1 = menu;
  N1 = menu->addAction(ToQString(reactance::texts::kAboutCommand));
  N1->setObjectName(QStringLiteral("N1"));
  N2 = menu->addSeparator();
  N2->setObjectName(QStringLiteral("N2"));
  N3 = menu->addAction(ToQString(reactance::texts::kCloseCommand));
  N3->setObjectName(QStringLiteral("N3"));

  // Context-menu requests that no control takes for itself rise to the window.
  form->setContextMenuPolicy(Qt::DefaultContextMenu);
  form->installEventFilter(this);

  if (notificationAreaRefuses) {
    reactance::ui::Raise(
        reactance::EOutOfResources(std::u16string(reactance::texts::kTrayIconRefused)));
  }

  auto* icon = new QSystemTrayIcon(reactance::ui::ApplicationIcon(), form);
  icon->setObjectName(QStringLiteral("TrayIcon1"));
  TrayIcon1 = icon;
  icon->setToolTip(reactance::ui::ApplicationTitle().left(
      static_cast<qsizetype>(reactance::texts::kTrayTooltipLength)));
  // Hosts that draw the menu themselves (a D-Bus tray) take it from here; on an
  // X11 tray the filter below opens it on release instead of Qt's press.
  icon->setContextMenu(menu);
  qApp->installEventFilter(this);
  qApp->installNativeEventFilter(this);
  // Without a notification area the icon waits, and Qt docks it as soon as one
  // appears, and again whenever the tray host starts anew.
  icon->show();
}

TPopupMenuAndTrayIcon::~TPopupMenuAndTrayIcon() { qApp->removeNativeEventFilter(this); }

void TPopupMenuAndTrayIcon::PopUpFromTrayIcon(const QPoint& pointer) { PopupMenu1->popup(pointer); }

bool TPopupMenuAndTrayIcon::eventFilter(QObject* watched, QEvent* event) {
  if (watched == form_ && event->type() == QEvent::ContextMenu) return FormContextMenu(event);
  if (watched == form_ && event->type() == QEvent::KeyPress) return FormKeyPress(event);
  // The application-wide part: only mouse buttons on Qt's X11 tray icon window.
  const bool button =
      event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonRelease;
  if (button && watched->inherits("QSystemTrayIconSys")) return TrayIconMouse(event);
  return QObject::eventFilter(watched, event);
}

bool TPopupMenuAndTrayIcon::FormContextMenu(QEvent* event) {
  auto* request = static_cast<QContextMenuEvent*>(event);
  // A keyboard request carries no position of its own.
  const QPoint at = request->reason() == QContextMenuEvent::Keyboard
                        ? form_->mapToGlobal(QPoint(0, 0))
                        : request->globalPos();
  PopupMenu1->popup(at);
  request->accept();
  return true;
}

bool TPopupMenuAndTrayIcon::FormKeyPress(QEvent* event) {
  // Shift+F10 asks for the context menu as the menu key does (Qt's X11 layer
  // knows only the key); no control took it on its way up, so it goes to the
  // focused control and rises from there like any other request.
  auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_F10 || key->modifiers() != Qt::ShiftModifier) return false;
  QWidget* target = form_->focusWidget();
  if (target == nullptr) target = form_;
  const QPoint at = target->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
  QContextMenuEvent request(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at),
                            key->modifiers());
  QApplication::sendEvent(target, &request);
  return true;
}

bool TPopupMenuAndTrayIcon::TrayIconMouse(QEvent* event) {
  if (static_cast<QMouseEvent*>(event)->button() != Qt::RightButton) return false;
  // Qt's X11 icon opens its menu on the press; the menu belongs to the release.
  if (event->type() == QEvent::MouseButtonRelease) PopUpFromTrayIcon(QCursor::pos());
  return true;
}

bool TPopupMenuAndTrayIcon::nativeEventFilter(const QByteArray& event_type, void* message,
                                              qintptr*) {
  // While a box is up Qt holds back the mouse from every other window, the icon's
  // too; but the notification-area icon keeps working then, so its right button
  // is read from the window system directly. Its menu is a popup, which no box
  // blocks.
  if (QApplication::activeModalWidget() == nullptr) return false;
  const std::optional<reactance::NativeButton> button =
      reactance::ReadNativeButton(event_type, message);
  if (!button || button->button != 3) return false;
  bool on_icon = false;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (window->inherits("QSystemTrayIconSys") && window->internalWinId() == button->window) {
      on_icon = true;
    }
  }
  if (!on_icon) return false;
  if (!button->pressed) PopUpFromTrayIcon(QCursor::pos());
  return true;
}

TPopupMenuAndTrayIcon* InstallPopupMenuAndTrayIcon(QWidget* form) {
  return new TPopupMenuAndTrayIcon(form);
}

TPopupMenuAndTrayIcon* PopupMenuAndTrayIcon(const QWidget* form) {
  return form->findChild<TPopupMenuAndTrayIcon*>(QStringLiteral("PopupMenuAndTrayIcon"),
                                                 Qt::FindDirectChildrenOnly);
}

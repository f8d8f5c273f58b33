// The About window, the popup menu and the context menus of the main window,
// on the offscreen platform with the program's own application object.
#include <QAccessible>
#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTest>
#include <QUrl>
#include <QWindow>
#include <algorithm>

#include "Application.hpp"
#include "TrayIcon.hpp"
#include "Unit1.hpp"
#include "Unit4.hpp"
#include "UnitComboBox.hpp"
#include "app_icon.hpp"

// Stands in for the browser: every address the program opens lands here.
class TUrlCatcher : public QObject {
  Q_OBJECT
 public:
  QList<QUrl> urls;
 public slots:
  void Open(const QUrl& url) { urls.append(url); }
};

namespace {

const QString kSite = QStringLiteral(REACTANCE_SITE_NAME).toLower();

QString Capitalised(QString text) {
  if (!text.isEmpty()) text[0] = text[0].toUpper();
  return text;
}

// A right click as the window system delivers it, so that Qt turns it into the
// context-menu request of whatever control lies under the pointer.
void RightClick(QWidget* target, QPoint pos) {
  QWidget* window = target->window();
  QTest::mouseClick(window->windowHandle(), Qt::RightButton, Qt::NoModifier,
                    target->mapTo(window, pos));
}

// A point of a widget that none of its children covers.
QPoint BarePoint(QWidget* widget) {
  for (int y = 2; y < widget->height(); y += 3) {
    for (int x = 2; x < widget->width(); x += 3) {
      if (widget->childAt(x, y) == nullptr) return {x, y};
    }
  }
  return {-1, -1};
}

QMenu* OpenPopup() { return qobject_cast<QMenu*>(QApplication::activePopupWidget()); }

void ClosePopups() {
  while (QWidget* popup = QApplication::activePopupWidget()) {
    popup->close();
    QCoreApplication::processEvents();
  }
}

}  // namespace

class TAboutTest : public QObject {
  Q_OBJECT

 private slots:
  void init() {
    Form4 = new TForm4;
    CreateAboutWindow(Form4);
    Form4->show();
    QVERIFY(QTest::qWaitForWindowExposed(Form4));
  }

  void cleanup() {
    ClosePopups();
    delete Form4;
    Form4 = nullptr;
    QCOMPARE(Form1, nullptr);
  }

  void windowIsHiddenOwnedUntitledAndFixed() {
    QVERIFY(Form1->isHidden());
    QCOMPARE(Form1->parentWidget(), Form4);
    QVERIFY(Form1->isWindow());
    // A dialog-type window: X11 marks it transient for its owner, so it gets no
    // taskbar entry and stays in front of the main window.
    QCOMPARE(Form1->windowType(), Qt::Dialog);
    QVERIFY(Form1->windowTitle().isEmpty());
    // No icon of its own: the title bar shows the application's.
    QVERIFY(!Form1->windowIcon().isNull());
    const QIcon appIcon(QString::fromLatin1(reactance::AppIconResource()));
    QCOMPARE(Form1->windowIcon().pixmap(48).toImage(), appIcon.pixmap(48).toImage());
    QVERIFY(!Form1->testAttribute(Qt::WA_QuitOnClose));
    QCOMPARE(Form1->size(), QSize(357, 136));
    QCOMPARE(Form1->minimumSize(), QSize(357, 136));
    // A screen reader names the window, which has no title.
    QCOMPARE(QAccessible::queryAccessibleInterface(Form1)->text(QAccessible::Name),
             QStringLiteral("О программе"));
    QCOMPARE(Form1->font().pixelSize(), 11);
    QVERIFY(!Form1->font().bold());
    QVERIFY(Form1->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  }

  void maximiseEnlargesToTheWorkAreaAndTheSizeIsOtherwiseFixed() {
    QVERIFY(Form1->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QPoint label = Form1->Label4->pos();
    Form1->showMaximized();
    QTRY_COMPARE(Form1->frameGeometry(), Form1->screen()->availableGeometry());
    QCOMPARE(Form1->Label4->pos(), label);
    Form1->showNormal();
    QTRY_COMPARE(Form1->size(), QSize(357, 136));
    // Otherwise the size is refused by the window manager itself: it may grow
    // only in steps wider than any screen from the designed size, which is the
    // least size too; a maximised window is not held to the steps.
    QWindow* window = Form1->windowHandle();
    QCOMPARE(window->baseSize(), QSize(357, 136));
    QCOMPARE(window->minimumSize(), QSize(357, 136));
    QVERIFY(window->sizeIncrement().width() >= 16384);
    QVERIFY(window->sizeIncrement().height() >= 16384);
    // A request for another size, as a window manager answers it under those
    // hints (ICCCM): base plus whole steps, at least the least size.
    const auto granted = [window](int wanted, int base, int step, int least) {
      return std::max(least, base + (wanted - base) / step * step);
    };
    QCOMPARE(granted(500, window->baseSize().width(), window->sizeIncrement().width(),
                     window->minimumSize().width()),
             357);
    QCOMPARE(granted(100, window->baseSize().height(), window->sizeIncrement().height(),
                     window->minimumSize().height()),
             136);
  }

  void screenReaderReadsTheText() {
    Form1->Show();
    QAccessibleInterface* window = QAccessible::queryAccessibleInterface(Form1);
    QCOMPARE(window->role(), QAccessible::Dialog);
    QCOMPARE(window->text(QAccessible::Name), QStringLiteral("О программе"));
    QCOMPARE(window->text(QAccessible::Description),
             QStringLiteral("Программа расчитывает реактивное сопротивление конденсатора. "
                            "Специально для сайта %1. Спасибо за помощь kelmor.")
                 .arg(Capitalised(kSite)));
  }

  void linkColourFollowsThePalette() {
    Form1->Show();
    // Pure blue on the ordinary light window colour.
    QCOMPARE(reactance::LinkColour(QApplication::palette()), QColor(0, 0, 255));
    // On a dark one the palette's link colour, or its text colour.
    QPalette dark;
    dark.setColor(QPalette::Window, QColor(0x35, 0x35, 0x35));
    dark.setColor(QPalette::WindowText, QColor(0xee, 0xee, 0xee));
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    QCOMPARE(reactance::LinkColour(dark), QColor(0x8a, 0xb4, 0xf8));
    dark.setColor(QPalette::Link, QColor(0, 0, 0xcc));
    QCOMPARE(reactance::LinkColour(dark), QColor(0xee, 0xee, 0xee));

    // The window follows a change of the application's palette (Qt posts it).
    dark.setColor(QPalette::Link, QColor(0x8a, 0xb4, 0xf8));
    QApplication::setPalette(dark);
    QTRY_COMPARE(Form1->Label4->palette().color(QPalette::WindowText), QColor(0x8a, 0xb4, 0xf8));
    QApplication::setPalette(QApplication::style()->standardPalette());
    QTRY_COMPARE(Form1->Label4->palette().color(QPalette::WindowText), QColor(0, 0, 255));
  }

  void labels_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("pos");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("pixelSize");
    QTest::addColumn<bool>("underline");
    QTest::addColumn<QColor>("colour");
    const QColor text = QApplication::palette().color(QPalette::WindowText);
    QTest::newRow("Label1") << "Label1" << QPoint(14, 8)
                            << QStringLiteral("Программа расчитывает реактивное ") << 16 << false
                            << text;
    QTest::newRow("Label2") << "Label2" << QPoint(48, 33)
                            << QStringLiteral("сопротивление конденсатора") << 16 << false << text;
    QTest::newRow("Label3") << "Label3" << QPoint(8, 72) << QStringLiteral("Специально для сайта")
                            << 16 << false << text;
    QTest::newRow("Label4") << "Label4" << QPoint(217, 69) << Capitalised(kSite) << 19 << true
                            << QColor(0, 0, 255);
    QTest::newRow("Label5") << "Label5" << QPoint(61, 104)
                            << QStringLiteral("Спасибо за помощь kelmor") << 16 << false << text;
  }

  void labels() {
    QFETCH(QString, name);
    QFETCH(QPoint, pos);
    QFETCH(QString, text);
    QFETCH(int, pixelSize);
    QFETCH(bool, underline);
    QFETCH(QColor, colour);
    // The labels are made when the window is first shown.
    QVERIFY(Form1->findChild<QLabel*>(name) == nullptr);
    Form1->Show();
    auto* label = Form1->findChild<QLabel*>(name);
    QVERIFY(label != nullptr);
    QCOMPARE(label->text(), text);
    QCOMPARE(label->pos(), pos);
    QCOMPARE(label->size(), label->sizeHint());
    QCOMPARE(label->font().family(), QStringLiteral("Tahoma"));
    QCOMPARE(label->font().pixelSize(), pixelSize);
    QVERIFY(label->font().bold());
    QCOMPARE(label->font().underline(), underline);
    QVERIFY(!label->font().italic());
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    QVERIFY(!label->wordWrap());
    QCOMPARE(label->focusPolicy(), Qt::NoFocus);
    // A link by its looks only: the ordinary pointer, no link behaviour of Qt's.
    QVERIFY(!label->testAttribute(Qt::WA_SetCursor));
    QCOMPARE(label->textFormat(), Qt::PlainText);
  }

  void labelWidthsWithTheBundledTahoma() {
    // The widths the labels had where they were laid out, in the real bold face.
    Form1->Show();
    if (QFontInfo(Form1->Label1->font()).family() != QStringLiteral("Tahoma")) {
      if (qgetenv("CI") == "true")
        QFAIL("Tahoma (fonts-wine) is missing: the widths cannot be checked");
      QSKIP("Tahoma (fonts-wine) is missing");
    }
    const std::pair<QLabel*, int> widths[] = {
        {Form1->Label1, 317}, {Form1->Label2, 250}, {Form1->Label3, 189}, {Form1->Label5, 237}};
    for (const auto& [label, width] : widths) {
      QVERIFY2(
          qAbs(label->width() - width) <= 3,
          qPrintable(QStringLiteral("%1: %2 px").arg(label->objectName()).arg(label->width())));
    }
  }

  void linkOpensTheSiteOncePerClick() {
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("http"), &catcher, "Open");
    Form1->Show();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));

    QTest::mouseClick(Form1->Label4, Qt::LeftButton);
    QTest::mouseClick(Form1->Label4, Qt::LeftButton);
    // Everything else in the window is inert.
    for (QLabel* label : {Form1->Label1, Form1->Label2, Form1->Label3, Form1->Label5}) {
      QTest::mouseClick(label, Qt::LeftButton);
    }
    QTest::mouseClick(Form1, Qt::LeftButton, Qt::NoModifier, BarePoint(Form1));
    QTest::mouseClick(Form1->Label4, Qt::RightButton);
    QTest::mouseClick(Form1->Label4, Qt::MiddleButton);
    // Pressed on the link but let go elsewhere: no click.
    QTest::mousePress(Form1->Label4, Qt::LeftButton, Qt::NoModifier, QPoint(5, 5));
    QTest::mouseRelease(Form1->Label4, Qt::LeftButton, Qt::NoModifier, QPoint(5, -20));
    QDesktopServices::unsetUrlHandler(QStringLiteral("http"));

    const QUrl home(QStringLiteral("http://%1/").arg(kSite));
    QCOMPARE(catcher.urls, (QList<QUrl>{home, home}));
    QVERIFY(Form1->isVisible());
  }

  void closeHidesAndTheNextShowKeepsThePlace() {
    Form4->N1Click();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    const QRect area = Form1->screen()->availableGeometry();
    QCOMPARE(Form1->pos(), reactance::CentredOn(area, Form1->frameGeometry().size()));

    const QPoint moved = area.topLeft() + QPoint(30, 40);
    Form1->move(moved);
    QVERIFY(Form1->close());
    QVERIFY(Form1->isHidden());
    QVERIFY(Form4->isVisible());

    Form4->N1Click();
    QVERIFY(Form1->isVisible());
    QCOMPARE(Form1->pos(), moved);
  }

  void placementRules() {
    // Halves are rounded down each: (1280 - 359) / 2 would give 460, not 461.
    QCOMPARE(reactance::CentredOn(QRect(0, 24, 1280, 776), QSize(359, 157)), QPoint(461, 334));
    QCOMPARE(reactance::CentredOn(QRect(1280, 0, 1024, 768), QSize(100, 100)), QPoint(1742, 334));
    // Back on another monitor at the same offset, pulled inside its right and
    // bottom edges.
    const QRect left(0, 0, 1280, 800), right(1280, 0, 1024, 768);
    QCOMPARE(reactance::MovedToMonitor(QRect(100, 50, 359, 157), left, right), QPoint(1380, 50));
    QCOMPARE(reactance::MovedToMonitor(QRect(1000, 700, 359, 157), left, right),
             QPoint(1280 + 1024 - 359, 768 - 157));
  }

  // Runs under a two-screen offscreen configuration (its own CTest entry).
  void aboutFollowsTheActiveMonitor() {
    const QList<QScreen*> screens = QGuiApplication::screens();
    if (screens.size() < 2) QSKIP("needs two screens");
    const QRect left = screens[0]->geometry(), right = screens[1]->geometry();

    // First showing: centred on the monitor of the active window.
    Form4->move(right.topLeft() + QPoint(100, 100));
    Form4->activateWindow();
    QTRY_COMPARE(Form4->screen(), screens[1]);
    QTRY_VERIFY(Form4->isActiveWindow());
    Form4->N1Click();
    QVERIFY(QTest::qWaitForWindowExposed(Form1));
    QCOMPARE(Form1->pos(),
             reactance::CentredOn(screens[1]->availableGeometry(), Form1->frameGeometry().size()));

    // Left on the right monitor, then asked for from the left one.
    Form1->move(right.topLeft() + QPoint(300, 200));
    QTRY_COMPARE(Form1->screen(), screens[1]);
    Form1->close();
    Form4->move(left.topLeft() + QPoint(100, 100));
    Form4->activateWindow();
    QTRY_COMPARE(Form4->screen(), screens[0]);
    QTRY_VERIFY(Form4->isActiveWindow());
    Form4->N1Click();
    QCOMPARE(Form1->pos(), left.topLeft() + QPoint(300, 200));

    // Placed on the left monitor where the right one, smaller, has no room: pulled
    // back inside its right and bottom edges.
    Form1->move(left.topLeft() + QPoint(1000, 700));
    Form1->close();
    Form4->move(right.topLeft() + QPoint(100, 100));
    Form4->activateWindow();
    QTRY_COMPARE(Form4->screen(), screens[1]);
    QTRY_VERIFY(Form4->isActiveWindow());
    Form4->N1Click();
    QCOMPARE(Form1->pos(), QPoint(right.right() + 1 - Form1->frameGeometry().width(),
                                  right.bottom() + 1 - Form1->frameGeometry().height()));
  }

  void aboutTwiceLeavesOneWindowInFront() {
    Form4->N1->trigger();
    QTRY_VERIFY(Form1->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), Form1);
    Form4->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), Form4);
    Form4->N1->trigger();
    QTest::qWait(50);
    QVERIFY(Form1->isVisible());
    QCOMPARE(Form4->findChildren<TForm1*>().size(), 1);

    // A minimised About window stays minimised.
    Form1->showMinimized();
    Form4->N1->trigger();
    QTest::qWait(50);
    QVERIFY(Form1->isMinimized());
  }

  void menuAndTrayIcon() {
    QMenu* menu = Form4->PopupMenu1;
    QVERIFY(menu != nullptr);
    QCOMPARE(menu->actions(), (QList<QAction*>{Form4->N1, Form4->N2, Form4->N3}));
    QCOMPARE(Form4->N1->text(), QStringLiteral("О программе"));
    QVERIFY(Form4->N2->isSeparator());
    QCOMPARE(Form4->N3->text(), QStringLiteral("Закрыть"));
    for (QAction* item : menu->actions()) {
      QVERIFY(item->icon().isNull());
      QVERIFY(item->shortcut().isEmpty());
      QVERIFY(!item->isCheckable());
    }

    QSystemTrayIcon* icon = Form4->TrayIcon1;
    QVERIFY(icon != nullptr);
    QVERIFY(!icon->icon().isNull());
    QCOMPARE(icon->toolTip(), QStringLiteral("Расчет реактивного сопротивления"));
    QCOMPARE(icon->contextMenu(), menu);
    // Wanted even where no notification area is there yet: Qt docks it when one comes.
    QVERIFY(icon->isVisible());
  }

  void rightClicksOpenTheirMenus_data() {
    QTest::addColumn<QString>("where");
    QTest::addColumn<bool>("popupMenu1");
    QTest::newRow("tab sheet") << "TabSheet1" << true;
    QTest::newRow("label") << "Label1" << true;
    QTest::newRow("button") << "Button1" << true;
    QTest::newRow("disabled result field") << "Edit4" << true;
    QTest::newRow("tab strip") << "tab strip" << true;
    QTest::newRow("enabled field") << "Edit1" << false;
    QTest::newRow("unit selector") << "ComboBox1" << false;
    QTest::newRow("after the tray icon's menu") << "Label1 after tray" << true;
  }

  void rightClicksOpenTheirMenus() {
    QFETCH(QString, where);
    QFETCH(bool, popupMenu1);
    if (where.endsWith(QStringLiteral(" after tray"))) {
      where.chop(QStringLiteral(" after tray").size());
      PopupMenuAndTrayIcon(Form4)->PopUpFromTrayIcon(QPoint(700, 10));
      QCOMPARE(OpenPopup(), Form4->PopupMenu1);
      ClosePopups();
    }
    QWidget* target = where == QStringLiteral("tab strip")
                          ? static_cast<QWidget*>(Form4->PageControl()->tabBar())
                          : Form4->findChild<QWidget*>(where);
    QVERIFY(target != nullptr);
    QVERIFY(target->isVisible());
    const QPoint pos =
        where.startsWith(QStringLiteral("TabSheet")) ? BarePoint(target) : QPoint(5, 5);
    RightClick(target, pos);

    QMenu* opened = OpenPopup();
    QVERIFY(opened != nullptr);
    if (popupMenu1) {
      QCOMPARE(opened, Form4->PopupMenu1);
      QCOMPARE(opened->pos(), target->mapToGlobal(pos));
    } else {
      QVERIFY(opened != Form4->PopupMenu1);
      QVERIFY(target->hasFocus() || target->isAncestorOf(QApplication::focusWidget()));
    }
  }

  void keyboardRequests() {
    Form4->activateWindow();
    QTRY_VERIFY(Form4->isActiveWindow());
    // From a control without a menu of its own: at the client area's corner.
    auto* button = Form4->findChild<QPushButton*>(QStringLiteral("Button1"));
    button->setFocus();
    QTest::keyClick(button, Qt::Key_F10, Qt::ShiftModifier);
    QCOMPARE(OpenPopup(), Form4->PopupMenu1);
    QCOMPARE(Form4->PopupMenu1->pos(), Form4->mapToGlobal(QPoint(0, 0)));
    ClosePopups();

    // From a field: its edit menu.
    Form4->Edit(1)->setFocus();
    QTest::keyClick(Form4->Edit(1), Qt::Key_F10, Qt::ShiftModifier);
    QVERIFY(OpenPopup() != nullptr);
    QVERIFY(OpenPopup() != Form4->PopupMenu1);
  }
};

int main(int argc, char** argv) {
  reactance::ui::TApplication application(argc, argv);
  application.SetTitle(reactance::ui::ApplicationTitleText());
  TAboutTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "about_test.moc"

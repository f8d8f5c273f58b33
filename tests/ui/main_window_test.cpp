// The main window through its real widgets: start state, the worked examples,
// the prompt and the error box, unit completion, keyboard and hints.
#include <QAbstractItemView>
#include <QAccessible>
#include <QClipboard>
#include <QComboBox>
#include <QHelpEvent>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QToolTip>
#include <QWheelEvent>
#include <QtMath>
#include <clocale>
#include <iterator>
#include <memory>
#include <stdexcept>

#include "Application.hpp"
#include "NativeWindow.hpp"
#include "SingleLine.hpp"
#include "Unit4.hpp"
#include "UnitComboBox.hpp"
#include "reactance/errors.hpp"
#include "reactance/number_text.hpp"
#include "reactance/tabs.hpp"
#include "ui_test_support.hpp"
#include "worked_examples.hpp"

using reactance::ui::testing::SeenBox;
using reactance::ui::testing::Type;
using reactance::ui::testing::WithModalBox;

namespace {

// The window title, which every message box must also carry.
const QString kTitle = QStringLiteral("Расчет реактивного сопротивления");

// Makes the regional decimal symbol that of the given locale and tells the
// application, as the desktop would.
void UseNumericLocale(const char* locale) {
  // Only the environment and a LocaleChange event are touched. The application's reaction to that
  // event is what must bring the new separator into effect, as RegionalDecimalSeparator and
  // DecimalSeparator then check.
  qputenv("LC_NUMERIC", locale);
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(qApp, &change);
}

}  // namespace

// Qt Test runs these private slots in declaration order. initTestCase runs once; init builds and
// shows a fresh TForm4 before each test and cleanup destroys it. Only application-wide state such
// as the locale, palette and clipboard carries from test to test.
class MainWindowTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<TForm4> form_;

  QLineEdit* Edit(int n) const { return form_->Edit(n); }
  TUnitComboBox* Combo(int n) const { return form_->ComboBox(n); }
  // Found by object name, so a renamed button gives nullptr.
  QPushButton* Button(int n) const {
    return form_->findChild<QPushButton*>(QStringLiteral("Button%1").arg(n));
  }
  QTabWidget* Pages() const { return form_->PageControl(); }

  // Replaces a field's text as the user would: focus, select all, type.
  void Enter(QWidget* field, const QString& text) {
    // Focus first so the keys reach the field, then Ctrl+A so the typed text replaces everything.
    field->setFocus();
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    // Typing nothing would leave the old text selected but in place, so an empty text is entered
    // by deleting the selection.
    if (text.isEmpty()) {
      QTest::keyClick(field, Qt::Key_Delete);
    } else {
      Type(field, text);
    }
  }
  // Picks a unit from a selector's list by its text.
  void Pick(int combo, const QString& unit) {
    // A missing unit records the failure and returns without touching the selector; the calling
    // test goes on.
    const int index = Combo(combo)->findText(unit);
    QVERIFY2(index >= 0, qPrintable(unit));
    Combo(combo)->setCurrentIndex(index);
  }
  void ShowTab(int index) { Pages()->setCurrentIndex(index); }

 private slots:
  void initTestCase() {
    // Runs once before all tests. The expected texts use ",", so the Russian numeric locale is set
    // first and confirmed.
    UseNumericLocale("ru_RU.UTF-8");
    QCOMPARE(reactance::RegionalDecimalSeparator(), u',');
  }

  void init() {
    form_ = std::make_unique<TForm4>();
    form_->show();
    // Waits until the window is active, so focus and keyboard checks start from a real active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
  }
  void cleanup() { form_.reset(); }

  void startState() {
    QCOMPARE(form_->windowTitle(), kTitle);
    QCOMPARE(form_->size(), QSize(402, 130));
    // Equal minimum and maximum sizes make the window impossible to resize.
    QCOMPARE(form_->minimumSize(), form_->maximumSize());
    QVERIFY(!(form_->windowFlags() & Qt::WindowMaximizeButtonHint));
    QVERIFY(form_->windowFlags() & Qt::WindowMinimizeButtonHint);
    QVERIFY(!form_->windowIcon().isNull());

    // The page control overhangs the 402-pixel client width by 3 pixels.
    QCOMPARE(Pages()->geometry(), QRect(0, 8, 405, 125));
    QCOMPARE(Pages()->currentIndex(), 0);
    const QStringList captions = {QStringLiteral("   Xc  "), QStringLiteral("    C"),
                                  QStringLiteral("   XL  "), QStringLiteral("     L")};
    const QStringList pages = {"TabSheet1", "TabSheet2", "XL", "TabSheet3"};
    for (int i = 0; i < 4; ++i) {
      QCOMPARE(Pages()->tabText(i), captions[i]);
      QCOMPARE(Pages()->widget(i)->objectName(), pages[i]);
    }
    // At start the tab strip holds the focus, not the first input field.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Pages()->tabBar()));

    for (int n = 1; n <= 12; ++n) {
      QVERIFY(Edit(n)->text().isEmpty());
      // Fields 4, 6, 9 and 12 are the result fields, which stay disabled until a calculation
      // enables them.
      const bool result = n == 4 || n == 6 || n == 9 || n == 12;
      QCOMPARE(Edit(n)->isEnabled(), !result);
    }
    QCOMPARE(Edit(1)->geometry(), QRect(27, 8, 86, 24));
    QCOMPARE(Button(3)->geometry(), QRect(236, 53, 121, 28));

    const QStringList farads = {"пФ", "нФ", "мкФ"};
    const QStringList hertz = {"Гц", "кГц", "МГц", "ГГц"};
    const QStringList ohms = {"Ом", "кОм", "МОм"};
    const QStringList henries = {"нГн", "мкГн", "мГн", "Гн"};
    struct Expected {
      int combo;
      QStringList list;
      QString text;
      int item;
    };
    // Listed in no numeric order. An item of -1 expects the shown text with no list item selected,
    // even where that text equals an item, as "Гц" in ComboBox5.
    const Expected selectors[] = {
        {1, farads, "пФ", 0}, {5, hertz, "Гц", -1}, {9, ohms, "Ом", 0},     {10, ohms, "Ом", 0},
        {6, hertz, "Гц", -1}, {2, farads, "пФ", 0}, {3, henries, "нГн", 0}, {7, hertz, "Гц", 0},
        {11, ohms, "Ом", 0},  {12, ohms, "Ом", 0},  {8, hertz, "Гц", 0},    {4, henries, "Гн", -1},
    };
    for (const Expected& e : selectors) {
      TUnitComboBox* box = Combo(e.combo);
      QStringList items;
      for (int i = 0; i < box->count(); ++i) items << box->itemText(i);
      QCOMPARE(items, e.list);
      QCOMPARE(box->currentText(), e.text);
      QCOMPARE(box->currentIndex(), e.item);
      QVERIFY(box->isEditable());
      // Every list row must be 16 pixels high.
      QCOMPARE(box->view()->sizeHintForRow(0), 16);
      // Built on first use, the list still shows the window's font.
      QCOMPARE(box->font(), form_->font());
      QCOMPARE(box->view()->font(), form_->font());
    }

    // Tahoma bold, with the tabled label heights (the face itself may fall back).
    QCOMPARE(form_->font().pixelSize(), 13);
    QVERIFY(form_->font().bold());
    QCOMPARE(form_->findChild<QLabel*>("Label2")->font().pixelSize(), 19);
    QCOMPARE(form_->findChild<QLabel*>("Label9")->font().pixelSize(), 15);
    QCOMPARE(form_->findChild<QLabel*>("Label13")->font().pixelSize(), 13);
  }

  void workedExamples_data() {
    QTest::addColumn<int>("example");
    for (int i = 0; i < static_cast<int>(std::size(testing_support::kWorkedExamples)); ++i) {
      // One row per worked example, named by its name and carrying its index into kWorkedExamples.
      QTest::newRow(testing_support::kWorkedExamples[i].name) << i;
    }
  }
  void workedExamples() {
    QFETCH(int, example);
    const testing_support::WorkedExample& worked =
        testing_support::kWorkedExamples[static_cast<std::size_t>(example)];
    // The tab table maps field and selector names to the numbers that Edit and Combo take.
    const reactance::Tab& tab = reactance::kTabs[worked.tab];
    const auto number = [](std::string_view name) { return reactance::FieldByName(name)->number; };
    const auto text = [](std::string_view utf8) {
      return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    };
    ShowTab(worked.tab);
    for (int i = 0; i < 2; ++i) {
      // Each input is entered and its unit picked before the next input.
      Enter(Edit(number(tab.inputs[i].field)), text(worked.inputs[i]));
      Pick(number(tab.inputs[i].selector), text(worked.input_units[i]));
    }
    // A unit that no list offers is typed.
    const int result_unit = number(tab.result.selector);
    const QString unit = text(worked.result_unit);
    // The result unit is picked when the list offers it and typed otherwise: for L_100Ohm_50Hz_pH,
    // "пГн" goes into the selector's edit.
    if (Combo(result_unit)->findText(unit) >= 0) {
      Pick(result_unit, unit);
    } else {
      Enter(Combo(result_unit), unit);
    }
    QCOMPARE(Combo(result_unit)->currentText(), unit);
    QLineEdit* result = Edit(number(tab.result.field));
    QVERIFY(!result->isEnabled());
    // Button n runs the calculation of tab n − 1.
    QTest::mouseClick(Button(worked.tab + 1), Qt::LeftButton);
    QVERIFY(result->isEnabled());
    QCOMPARE(result->text(), text(worked.expected));
    // Shown from its beginning: a result too long for the field ("0,0318309886183791")
    // must not show only its tail, which reads as another number.
    QCOMPARE(result->cursorPosition(), 0);
    // No selection may be left behind that would hide where the text starts.
    QVERIFY(!result->hasSelectedText());
    QCOMPARE(Pages()->currentIndex(), worked.tab);
  }

  void wheelTurnsOnlyTheFocusedSelector() {
    TUnitComboBox* box = Combo(1);
    auto turn = [box] {
      const QPointF at(5, 5);
      // One notch downward (angle delta −120) at (5, 5) of the selector, sent straight to it.
      QWheelEvent wheel(at, box->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                        Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(box, &wheel);
    };
    // Passing over it: no change, and the focus stays (Qt gives the focus to a
    // control under the wheel only where its focus policy asks for it).
    Edit(1)->setFocus();
    // Sent while Edit(1) holds the focus.
    turn();
    QCOMPARE(box->currentText(), QStringLiteral("пФ"));
    QVERIFY((box->focusPolicy() & Qt::WheelFocus) != Qt::WheelFocus);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Edit(1)));
    // Focused: the wheel picks the next unit.
    box->setFocus();
    turn();
    // One notch down moves from the first item, пФ, to the second, нФ.
    QCOMPARE(box->currentText(), QStringLiteral("нФ"));
  }

  void greyedResultFieldsFollowTheDisabledColours() {
    // The colour in the middle of a field, away from its frame and text.
    auto fill = [](QWidget* field) {
      // Renders the field and samples its centre pixel.
      return field->grab().toImage().pixelColor(field->width() / 2, field->height() / 2);
    };
    auto window = [this] { return form_->palette().color(QPalette::Disabled, QPalette::Window); };
    // A disabled result field is filled with the disabled Window colour, an enabled input field
    // with the active Base colour.
    QCOMPARE(fill(Edit(4)), window());
    QCOMPARE(fill(Edit(1)), form_->palette().color(QPalette::Active, QPalette::Base));
    // A dark palette that gives disabled fields the input fields' colour.
    QPalette dark;
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
      dark.setColor(group, QPalette::Window, QColor(0x35, 0x35, 0x35));
      dark.setColor(group, QPalette::Base, QColor(0x19, 0x19, 0x19));
      dark.setColor(group, QPalette::Text, QColor(0xee, 0xee, 0xee));
    }
    // Set application-wide. QTRY_COMPARE polls because the change reaches the window through
    // events.
    QApplication::setPalette(dark);
    QTRY_COMPARE(form_->palette().color(QPalette::Window), QColor(0x35, 0x35, 0x35));
    QCOMPARE(fill(Edit(4)), QColor(0x35, 0x35, 0x35));
    QCOMPARE(fill(Edit(1)), QColor(0x19, 0x19, 0x19));
    // Restores the style's standard palette, so later tests in the shared application see the
    // usual colours.
    QApplication::setPalette(QApplication::style()->standardPalette());
    QTRY_COMPARE(form_->palette().color(QPalette::Window),
                 QApplication::style()->standardPalette().color(QPalette::Window));
  }

  void accessibleNames() {
    // What a screen reader says for each field and selector; the visible texts stay.
    const QString c = QStringLiteral("C, ёмкость"), f = QStringLiteral("f, частота"),
                  xc = QStringLiteral("Xc, ёмкостное сопротивление"),
                  l = QStringLiteral("L, индуктивность"),
                  xl = QStringLiteral("XL, индуктивное сопротивление");
    // Each field shares its name with the field of the same quantity on another tab.
    const QString fields[] = {c, f, xc, xc, f, c, l, f, xl, xl, f, l};  // Edit1..Edit12
    const QString units[] = {
        // ComboBox1..ComboBox12
        "единица ёмкости",
        "единица ёмкости",
        "единица индуктивности",
        "единица индуктивности",
        "единица частоты",
        "единица частоты",
        "единица частоты",
        "единица частоты",
        "единица ёмкостного сопротивления",
        "единица ёмкостного сопротивления",
        "единица индуктивного сопротивления",
        "единица индуктивного сопротивления",
    };
    // A widget without an accessible interface gives an empty name, which then fails the
    // comparison.
    auto name = [](QWidget* widget) {
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      return accessible ? accessible->text(QAccessible::Name) : QString();
    };
    for (int n = 1; n <= 12; ++n) {
      QCOMPARE(name(Edit(n)), fields[n - 1]);
      QCOMPARE(name(Combo(n)), units[n - 1]);
      // Setting the accessible names leaves the fields' texts empty.
      QVERIFY(Edit(n)->text().isEmpty());
    }
    const QString calculations[] = {
        "Расчёт ёмкостного сопротивления Xc по ёмкости C и частоте f",
        "Расчёт ёмкости C по ёмкостному сопротивлению Xc и частоте f",
        "Расчёт индуктивного сопротивления XL по индуктивности L и частоте f",
        "Расчёт индуктивности L по индуктивному сопротивлению XL и частоте f",
    };
    for (int n = 1; n <= 4; ++n) {
      QAccessibleInterface* button = QAccessible::queryAccessibleInterface(Button(n));
      QVERIFY(button != nullptr);
      // The four buttons share visible and accessible names and differ only in their descriptions.
      QCOMPARE(button->text(QAccessible::Name), QStringLiteral("Расчитать"));
      QCOMPARE(button->text(QAccessible::Description), calculations[n - 1]);
      QCOMPARE(Button(n)->text(), QStringLiteral("Расчитать"));
    }
  }

  void promptBox_data() {
    QTest::addColumn<int>("dismissal");
    // The four ways of closing the prompt, chosen by index in the switch below.
    QTest::newRow("OK button") << 0;
    QTest::newRow("Enter") << 1;
    QTest::newRow("Esc") << 2;
    QTest::newRow("close button") << 3;
  }
  void promptBox() {
    QFETCH(int, dismissal);
    // Only the frequency is filled, so the calculation shows the prompt instead of a result.
    Enter(Edit(2), "50");
    Button(1)->setFocus();
    // The first callback triggers the box. The second is handed the box while it is shown and
    // closes it the way the row names, and seen records what was shown.
    const SeenBox seen =
        WithModalBox([&] { QTest::keyClick(Button(1), Qt::Key_Space); },
                     [&](QMessageBox* box) {
                       switch (dismissal) {
                         case 0:
                           QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
                           break;
                         case 1:
                           QTest::keyClick(box, Qt::Key_Return);
                           break;
                         case 2:
                           QTest::keyClick(box, Qt::Key_Escape);
                           break;
                         // Closing the window itself, as its title-bar close button does.
                         default:
                           box->close();
                           break;
                       }
                     });
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, kTitle);
    QCOMPARE(seen.text, QStringLiteral("Введите данные"));
    QCOMPARE(seen.icon, QMessageBox::NoIcon);
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QCOMPARE(seen.default_button, QStringLiteral("OK"));
    QVERIFY(seen.application_modal);
    // After the box closes, no modal widget remains.
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    // The box is gone and the window is as it was: focus back on the button.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Button(1)));
    // The result field stays disabled after a prompt.
    QVERIFY(!Edit(4)->isEnabled());
  }

  void errorBox() {
    // Xc with f = 0 divides by zero.
    Enter(Edit(1), "100");
    // The value 0 for f makes the calculation divide by zero.
    Enter(Edit(2), "0");
    Edit(2)->setFocus();
    const SeenBox seen = WithModalBox([&] { QTest::mouseClick(Button(1), Qt::LeftButton); });
    QVERIFY(seen.shown);
    QCOMPARE(seen.title, kTitle);
    // The text of the division error, ending with a full stop.
    QCOMPARE(seen.text, QStringLiteral("Floating point division by zero."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.buttons, QStringList{"OK"});
    QVERIFY(seen.application_modal);
    // The failed calculation leaves the result field disabled.
    QVERIFY(!Edit(4)->isEnabled());

    // The window goes on working; the next calculation starts clean.
    QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    Enter(Edit(2), "50");
    QTest::mouseClick(Button(1), Qt::LeftButton);
    // With the default units: 1 / (2π × 50 Гц × 100 пФ) ≈ 31 830 988,6 Ом.
    QCOMPARE(Edit(4)->text(), QStringLiteral("31830988,6183791"));
  }

  void errorBoxShowsALongMessage_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("whole");
    // 150 letters and digits: a message far wider than the screen, shown whole.
    QString letters;
    // Every third character is '7' and the others are letters by index, so the text begins
    // "7bc7ef7hi".
    for (int i = 0; i < 150; ++i) letters += QChar(i % 3 == 0 ? u'7' : char16_t(u'a' + i % 26));
    QTest::newRow("150 letters and digits") << letters << true;
    // Wrapped, 40,000 digits would not fit on any screen: its start and its end.
    QTest::newRow("40000 digits") << QString(40000, u'7') << false;
  }
  void errorBoxShowsALongMessage() {
    QFETCH(QString, typed);
    QFETCH(bool, whole);
    Enter(Edit(1), "100");
    // setText puts the whole text into the field at once.
    Edit(2)->setText(typed);
    bool readable = false;
    QString shown_text, accessible;
    const SeenBox seen = WithModalBox(
        [&] { QTest::mouseClick(Button(1), Qt::LeftButton); },
        [&](QMessageBox* box) {
          // The text a screen reader reads is the one shown, and it fits.
          const auto* label = box->findChild<QLabel*>("MessageText");
          // The shown text and the accessible name are read from the box while it is still open.
          shown_text = label->text();
          accessible = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label))
                           ->text(QAccessible::Name);
          // Readable means the label is visible, its wrapped text fits its height, and the whole
          // box lies inside the screen's available area.
          readable = label->isVisible() &&
                     label->heightForWidth(label->width()) <= label->height() &&
                     box->screen()->availableGeometry().contains(box->geometry());
          // Closing the box inside the callback ends the modal loop, so WithModalBox returns.
          box->close();
        });
    QVERIFY(readable);
    // The text is the message, with nothing inserted to wrap it.
    const QString shown = seen.text;
    QCOMPARE(shown_text, shown);
    QCOMPARE(accessible, shown);
    // The conversion error quotes the typed text in single quotes.
    const QString message = "'" + typed + "' is not a valid floating point value.";
    if (whole) {
      QCOMPARE(shown, message);
    } else {
      // The 40,000 digits come out under 2,000 characters, shortened with an ellipsis (U+2026)
      // that keeps the message's first and last 100 characters.
      QVERIFY(shown.size() < 2000);
      QVERIFY(shown.contains(QChar(0x2026)));
      QVERIFY(shown.startsWith(message.left(100)));
      QVERIFY(shown.endsWith(message.right(100)));
    }
  }

  void fieldShowsItsBeginningWhenTheFocusPasses() {
    // 100 нФ, 50 Гц in МОм: a result longer than its field.
    Enter(Edit(1), "100");
    Pick(1, QStringLiteral("нФ"));
    Enter(Edit(2), "50");
    Pick(9, QStringLiteral("МОм"));
    Button(1)->setFocus();
    QTest::keyClick(Button(1), Qt::Key_Space);
    const QString result = Edit(4)->text();
    // The result must be wider than its field, otherwise the checks on its beginning would prove
    // nothing.
    QVERIFY2(Edit(4)->fontMetrics().horizontalAdvance(result) > Edit(4)->width(),
             qPrintable(result));
    // The caret's x is the centre of the input method's cursor rectangle, in the field's own
    // coordinates.
    const auto caret_x = [&] {
      return Edit(4)->inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    // Entered by Tab: all selected, the caret and the view at the start.
    QTest::keyClick(Button(1), Qt::Key_Tab);
    // Once enabled, the result field follows the button in the tab order.
    QCOMPARE(QApplication::focusWidget(), Edit(4));
    QCOMPARE(Edit(4)->selectedText(), result);
    QCOMPARE(Edit(4)->cursorPosition(), 0);
    QVERIFY2(caret_x() < 10, qPrintable(QString::number(caret_x())));
    // Seen from its end, then left by Tab: the beginning again.
    QTest::keyClick(Edit(4), Qt::Key_End);
    // End scrolls the view so the caret stands more than 50 pixels into the field.
    QVERIFY(caret_x() > 50);
    QTest::keyClick(Edit(4), Qt::Key_Tab);
    QVERIFY(QApplication::focusWidget() != Edit(4));
    QCOMPARE(Edit(4)->cursorPosition(), 0);
    QVERIFY2(caret_x() < 10, qPrintable(QString::number(caret_x())));
    // Back by Shift+Tab: the same.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), Edit(4));
    QCOMPARE(Edit(4)->cursorPosition(), 0);
    QCOMPARE(Edit(4)->selectedText(), result);
  }

  void resultEndsAtAWholeCharacter() {
    // Whatever the digits, no glyph is cut at the field's right edge: the last
    // column of the text area holds no ink.
    Enter(Edit(1), "100");
    Pick(1, QStringLiteral("нФ"));
    // Different frequencies give results of different lengths and digits; "0,7" uses the comma
    // separator.
    for (const char* f : {"50", "0,7", "3", "1234567"}) {
      Enter(Edit(2), f);
      QTest::mouseClick(Button(1), Qt::LeftButton);
      const QImage picture = Edit(4)->grab().toImage();
      // The inner rectangle trims 2 pixels from each side and 3 from top and bottom to leave out
      // the frame. In its right column, every pixel must be lighter than mid-grey.
      const QRect inner = Edit(4)->contentsRect().adjusted(2, 3, -2, -3);
      const int column = inner.right();
      int darkest = 255;
      for (int y = inner.top(); y <= inner.bottom(); ++y) {
        darkest = std::min(darkest, qGray(picture.pixel(column, y)));
      }
      QVERIFY2(darkest > 128, qPrintable(QStringLiteral("f = %1: %2, ink %3 at the edge")
                                             .arg(f, Edit(4)->text())
                                             .arg(darkest)));
    }
  }

  void resultIsAnnounced() {
    Enter(Edit(1), "100");
    Enter(Edit(2), "50");
    Button(1)->setFocus();
    QTest::keyClick(Button(1), Qt::Key_Space);
    // The announcement widget is found by object name and must be visible to be reported.
    auto* announcement = form_->findChild<QWidget*>("ResultAnnouncement");
    QVERIFY(announcement != nullptr);
    QVERIFY(announcement->isVisible());
    QAccessibleInterface* said = QAccessible::queryAccessibleInterface(announcement);
    // The name joins the field's accessible name, the result text and the result unit.
    QCOMPARE(said->role(), QAccessible::Notification);
    QCOMPARE(said->text(QAccessible::Name),
             QStringLiteral("Xc, ёмкостное сопротивление: 31830988,6183791 Ом"));
    // The focus stays on the button.
    QCOMPARE(QApplication::focusWidget(), Button(1));
  }

  void lineBreaksAndTabsStayOutOfFields_data() {
    QTest::addColumn<QString>("pasted");
    QTest::addColumn<QString>("field");
    // Breaks and tabs at the ends are dropped; those between texts become single spaces.
    QTest::newRow("a copied cell") << "50\r\n"
                                   << "50";
    QTest::newRow("a line end") << "50\n"
                                << "50";
    QTest::newRow("before and after") << "\n\t50\u2029"
                                      << "50";
    QTest::newRow("cells of a row") << "1\t2"
                                    << "1 2";
    QTest::newRow("two lines") << "1\r\n2\n3"
                               << "1 2 3";
    // "1\r\n2\n3" gives "1 2 3", so a CR LF pair counts as one break. A text of only breaks
    // becomes empty.
    QTest::newRow("only breaks") << "\r\n"
                                 << "";
    QTest::newRow("blanks stay") << " 50 "
                                 << " 50 ";
  }
  void lineBreaksAndTabsStayOutOfFields() {
    QFETCH(QString, pasted);
    QFETCH(QString, field);
    // SingleLine is checked directly, then pasting into a field and into a selector's edit must
    // give the same text.
    QCOMPARE(reactance::ui::SingleLine(pasted), field);
    QApplication::clipboard()->setText(pasted);
    for (QWidget* target : {static_cast<QWidget*>(Edit(2)), static_cast<QWidget*>(Combo(5))}) {
      target->setFocus();
      QTest::keyClick(target, Qt::Key_A, Qt::ControlModifier);
      QTest::keyClick(target, Qt::Key_V, Qt::ControlModifier);
    }
    QCOMPARE(Edit(2)->text(), field);
    QCOMPARE(Combo(5)->lineEdit()->text(), field);
  }

  void selectorsShowEveryUnitWhole() {
    // Every unit of every selector fits the text area of its edit part.
    QStringList cut;
    for (int tab = 0; tab < Pages()->count(); ++tab) {
      ShowTab(tab);
      for (int n = 1; n <= 12; ++n) {
        TUnitComboBox* box = Combo(n);
        // Selectors of hidden tabs are skipped here and measured when their tab is shown.
        if (!box->isVisible()) continue;
        QLineEdit* edit = box->lineEdit();
        // Qt keeps 2 px on either side of a line edit's text.
        const int room = edit->contentsRect().marginsRemoved(edit->textMargins()).width() - 4;
        for (int i = 0; i < box->count(); ++i) {
          // The fractional advance is rounded up, so a text 25.3 pixels wide needs 26.
          const int needed = qCeil(QFontMetricsF(edit->font()).horizontalAdvance(box->itemText(i)));
          if (needed > room) {
            cut << QStringLiteral("ComboBox%1 %2: %3 px in %4")
                       .arg(n)
                       .arg(box->itemText(i))
                       .arg(needed)
                       .arg(room);
          }
        }
      }
    }
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QStringLiteral("; "))));
  }

  void windowNamesForOldReaders() {
    bool compound = true;
    // A name with only Latin-1 characters comes back as plain Latin-1 bytes, and compound is
    // cleared.
    QCOMPARE(reactance::LegacyWindowName(QStringLiteral("Caf\u00e9"), &compound),
             QByteArray("Caf\xe9"));
    QVERIFY(!compound);
    // Cyrillic in ISO 8859-5, back to Latin-1 for Latin-1's own letters, and
    // what neither has in a UTF-8 segment.
    QCOMPARE(reactance::LegacyWindowName(QStringLiteral("Ом \u00e9\u20ac!"), &compound),
             QByteArray("\x1b-L\xbe\xdc \x1b-A\xe9\x1b%G\xe2\x82\xac\x1b%@!"));
    // Mixed scripts give escape-switched segments, and compound is set.
    QVERIFY(compound);
    // A null pointer is accepted where the caller does not need the flag.
    QCOMPARE(reactance::LegacyWindowName(QStringLiteral("Расчет"), nullptr),
             QByteArray("\x1b-L\xc0\xd0\xe1\xe7\xd5\xe2"));
  }

  void frameExtentsInLogicalPixels() {
    // Device pixels at a scale of 2; halves round away from zero, as Qt rounds.
    QCOMPARE(reactance::LogicalFrame(QMargins(2, 46, 2, 4), 2.0), QMargins(1, 23, 1, 2));
    // Each side is divided by the scale: 4 / 2 = 2, 23 / 2 = 11.5 becomes 12, and 1 / 2 = 0.5
    // becomes 1. At scale 1 nothing changes.
    QCOMPARE(reactance::LogicalFrame(QMargins(1, 23, 1, 1), 2.0), QMargins(1, 12, 1, 1));
    QCOMPARE(reactance::LogicalFrame(QMargins(1, 23, 1, 1), 1.0), QMargins(1, 23, 1, 1));
  }

  void errorKeepsEffectsMadeBeforeIt() {
    // XL under "Гн" with an inductance that is no number enables the result field
    // first and then fails the conversion.
    ShowTab(2);
    // Markup in a field must come out in the error text exactly as typed.
    Enter(Edit(7), "<b>x</b>");
    Pick(3, "Гн");
    Enter(Edit(8), "50");
    const SeenBox seen = WithModalBox([&] { QTest::mouseClick(Button(3), Qt::LeftButton); });
    QCOMPARE(seen.icon, QMessageBox::Critical);
    // Shown as typed, not as markup.
    QCOMPARE(seen.text, QStringLiteral("'<b>x</b>' is not a valid floating point value."));
    QCOMPARE(seen.format, Qt::PlainText);
    // The enable made before the failure stays; the write never happens, so the field is enabled
    // but empty.
    QVERIFY(Edit(9)->isEnabled());
    QVERIFY(Edit(9)->text().isEmpty());
    QCOMPARE(Pages()->currentIndex(), 2);
  }

  void errorLeavingAnyEventReachesTheDisplay() {
    // An error from an event that no control connected still reaches the box,
    // and the loop goes on.
    struct Thrower : QObject {
      // Throws only on QEvent::User and lets every other event pass.
      bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::User) throw std::runtime_error("Out of paper");
        return false;
      }
    } thrower;
    Edit(1)->installEventFilter(&thrower);
    const SeenBox seen = WithModalBox([&] {
      QEvent event(QEvent::User);
      QCoreApplication::sendEvent(Edit(1), &event);
    });
    // The exception's text is shown with a full stop added.
    QCOMPARE(seen.text, QStringLiteral("Out of paper."));
    QCOMPARE(seen.icon, QMessageBox::Critical);
    QCOMPARE(seen.title, kTitle);
    // The filter is removed before the stack object that holds it goes away.
    Edit(1)->removeEventFilter(&thrower);
  }

  void completion_data() {
    QTest::addColumn<int>("combo");
    QTest::addColumn<QString>("start");     // selector text; all of it selected
    QTest::addColumn<int>("caret");         // -1: select all; else caret there, nothing selected
    QTest::addColumn<QString>("typed");     // characters; "\b" is Backspace
    QTest::addColumn<QString>("text");      // what the selector then reads
    QTest::addColumn<QString>("selected");  // its selected part
    QTest::addColumn<int>("item");          // the list's selected item
    // In rows with a caret of −1, a typed letter replaces the selected text and is completed from
    // the list. The completed tail stays selected, and the matching item becomes current.
    QTest::newRow("к to кГц") << 5 << "Гц" << -1 << "к"
                              << "кГц"
                              << "Гц" << 1;
    QTest::newRow("М to МГц") << 5 << "Гц" << -1 << "М"
                              << "МГц"
                              << "Гц" << 2;
    QTest::newRow("м keeps its case") << 5 << "Гц" << -1 << "м"
                                      << "мГц"
                                      << "Гц" << 2;
    QTest::newRow("м to мкГн") << 3 << "нГн" << -1 << "м"
                               << "мкГн"
                               << "кГн" << 1;
    QTest::newRow("мГ to мГн") << 3 << "нГн" << -1 << "мГ"
                               << "мГн"
                               << "н" << 2;
    QTest::newRow("п finds nothing") << 3 << "нГн" << -1 << "п"
                                     << "п"
                                     << "" << 0;
    QTest::newRow("пГн typed") << 4 << "Гн" << -1 << "пГн"
                               << "пГн"
                               << "" << -1;
    QTest::newRow("whole unit typed") << 9 << "Ом" << -1 << "Ом"
                                      << "Ом"
                                      << "" << 0;
    QTest::newRow("Latin k finds nothing") << 5 << "Гц" << -1 << "k"
                                           << "k"
                                           << "" << -1;
    QTest::newRow("caret inside, no match inserts") << 9 << "Ом" << 1 << "х"
                                                    << "Охм"
                                                    << "" << 0;
    QTest::newRow("caret inside, whole text searched") << 9 << "к" << 0 << "О"
                                                       << "кОм"
                                                       << "м" << 1;
    QTest::newRow("backspace after completion") << 5 << "Гц" << -1 << "к\b"
                                                << "к"
                                                << "" << -1;
    QTest::newRow("backspace at caret") << 1 << "мкФ" << 2 << "\b"
                                        << "мФ"
                                        << "" << -1;
    QTest::newRow("backspace at start") << 1 << "пФ" << 0 << "\b"
                                        << "пФ"
                                        << "" << -1;
  }
  void completion() {
    QFETCH(int, combo);
    QFETCH(QString, start);
    QFETCH(int, caret);
    QFETCH(QString, typed);
    QFETCH(QString, text);
    QFETCH(QString, selected);
    QFETCH(int, item);
    // Shows the tab that holds the selector so that it can take the focus.
    for (int i = 0; i < 4; ++i) {
      if (Pages()->widget(i)->isAncestorOf(Combo(combo))) ShowTab(i);
    }
    TUnitComboBox* box = Combo(combo);
    box->setFocus();
    // The start text is set directly, then either all selected or the caret placed, as the row
    // says.
    box->lineEdit()->setText(start);
    if (caret < 0) {
      box->lineEdit()->selectAll();
    } else {
      box->lineEdit()->setCursorPosition(caret);
    }
    // '\b' becomes a Backspace key; every other character is typed on its own.
    for (QChar ch : typed) {
      if (ch == u'\b') {
        QTest::keyClick(box, Qt::Key_Backspace);
      } else {
        Type(box, QString(ch));
      }
    }
    QCOMPARE(box->currentText(), text);
    QCOMPARE(box->lineEdit()->selectedText(), selected);
    QCOMPARE(box->currentIndex(), item);
    // Reading the field by its object name must give the same text as UTF-16.
    QCOMPARE(form_->ReadField(QStringLiteral("ComboBox%1").arg(combo).toStdString()),
             text.toStdU16String());
  }

  void longTextsSurviveEveryWayIn() {
    // Qt's line edits drop all beyond 32,767 characters unless told otherwise.
    const QString long_text(40000, u'5');
    // The clipboard holds 40,001 characters ending in '6'.
    QApplication::clipboard()->setText(long_text + u'6');
    struct Case {
      const char* name;
      QWidget* target;  // what takes the keys
      QLineEdit* edit;
    };
    for (const Case& c :
         {Case{"Edit1", Edit(1), Edit(1)}, Case{"ComboBox1", Combo(1), Combo(1)->lineEdit()}}) {
      // Written through the form, 40,000 characters must arrive whole, past the 32,767 noted
      // above.
      form_->WriteField(c.name, long_text.toStdU16String());
      QCOMPARE(c.edit->text().size(), long_text.size());
      c.target->setFocus();
      c.edit->end(false);
      Type(c.target, QStringLiteral("7"));
      // One typed key at the end gives 40,001 characters.
      QCOMPARE(form_->ReadField(c.name).size(), std::size_t{40001});
      c.edit->selectAll();
      QTest::keyClick(c.target, Qt::Key_V, Qt::ControlModifier);
      QCOMPARE(c.edit->text(), long_text + u'6');
      c.edit->clear();
    }
  }

  void completedLowerCaseUnitIsNoUnit() {
    // "мГц" completed from a small м is no frequency unit: f is taken as 0.
    ShowTab(2);
    Enter(Edit(7), "10");
    Enter(Edit(8), "50");
    Combo(7)->setFocus();
    Combo(7)->lineEdit()->selectAll();
    // Typing a small м with all selected completes to "мГц", keeping the typed case.
    Type(Combo(7), "м");
    QCOMPARE(Combo(7)->currentText(), QStringLiteral("мГц"));
    QTest::mouseClick(Button(3), Qt::LeftButton);
    // The result is exactly "0".
    QCOMPARE(Edit(9)->text(), QStringLiteral("0"));
  }

  void enterAndSpace() {
    Enter(Edit(1), "100");
    Enter(Edit(2), "50");
    // Enter in a field or a selector presses no button.
    QTest::keyClick(Edit(2), Qt::Key_Return);
    Combo(5)->setFocus();
    QTest::keyClick(Combo(5), Qt::Key_Return);
    // Neither Return nor the keypad's Enter in a selector changes its unit or calculates.
    QTest::keyClick(Combo(5), Qt::Key_Enter);
    // Enter in a field or selector presses no button, so the result field is still disabled.
    QVERIFY(!Edit(4)->isEnabled());
    QCOMPARE(Combo(5)->currentText(), QStringLiteral("Гц"));
    // Enter on the focused button runs its calculation.
    Button(1)->setFocus();
    QTest::keyClick(Button(1), Qt::Key_Return);
    QCOMPARE(Edit(4)->text(), QStringLiteral("31830988,6183791"));
    // And so does Space.
    Enter(Edit(1), "1000");
    Button(1)->setFocus();
    QTest::keyClick(Button(1), Qt::Key_Space);
    // 1000 pF instead of 100 gives a tenth of the earlier result.
    QCOMPARE(Edit(4)->text(), QStringLiteral("3183098,86183791"));
  }

  void tabOrder() {
    auto focusName = [] {
      return QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
    };
    // Presses the key the given number of times from wherever the focus is and records where it
    // lands each time, naming the tab strip "tabs".
    auto walk = [&](int presses, Qt::Key key) {
      QStringList names;
      for (int i = 0; i < presses; ++i) {
        QTest::keyClick(QApplication::focusWidget(), key);
        names << (QApplication::focusWidget() == Pages()->tabBar() ? QStringLiteral("tabs")
                                                                   : focusName());
      }
      return names;
    };
    // Result fields are skipped while disabled.
    QCOMPARE(walk(7, Qt::Key_Tab), (QStringList{"Edit1", "Edit2", "Button1", "ComboBox1",
                                                "ComboBox5", "ComboBox9", "tabs"}));
    // Backwards from the strip the walk returns through the selectors.
    QCOMPARE(walk(2, Qt::Key_Backtab), (QStringList{"ComboBox9", "ComboBox5"}));
    // Enabling Edit4 puts it between Button1 and ComboBox1.
    Edit(4)->setEnabled(true);
    Pages()->tabBar()->setFocus();
    QCOMPARE(walk(5, Qt::Key_Tab),
             (QStringList{"Edit1", "Edit2", "Button1", "Edit4", "ComboBox1"}));

    const QStringList orders[] = {
        {"Edit3", "Edit5", "Edit6", "Button2", "ComboBox2", "ComboBox6", "ComboBox10", "tabs"},
        {"Edit7", "Edit8", "Edit9", "Button3", "ComboBox3", "ComboBox7", "ComboBox11", "tabs"},
        {"Edit10", "Edit11", "Edit12", "Button4", "ComboBox4", "ComboBox8", "ComboBox12", "tabs"}};
    for (int tab = 1; tab <= 3; ++tab) {
      ShowTab(tab);
      // The result fields 6, 9 and 12 are enabled so that each walk includes them.
      const int result = tab == 1 ? 6 : tab == 2 ? 9 : 12;
      Edit(result)->setEnabled(true);
      Pages()->tabBar()->setFocus();
      QCOMPARE(walk(8, Qt::Key_Tab), orders[tab - 1]);
    }
  }

  void ctrlTab() {
    QWidget* tabs = Pages()->tabBar();
    // From the tab strip the focus stays there.
    QTest::keyClick(tabs, Qt::Key_Tab, Qt::ControlModifier);
    // Ctrl+Tab from the strip moves to tab 1; the two Ctrl+Shift+Tab presses below go back through
    // tab 0 and wrap to tab 3.
    QCOMPARE(Pages()->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), tabs);
    QTest::keyClick(tabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyClick(tabs, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Pages()->currentIndex(), 3);
    QCOMPARE(QApplication::focusWidget(), tabs);

    // From a control, the focus lands on the new tab's first input field, even
    // when another of its controls had it before.
    Edit(10)->setFocus();
    // From tab 3, Ctrl+Tab wraps to tab 0.
    QTest::keyClick(Edit(10), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(Pages()->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Edit(1)));
    Combo(9)->setFocus();
    QTest::keyClick(Combo(9), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(Pages()->currentIndex(), 1);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Edit(3)));
    Combo(10)->setFocus();
    QTest::keyClick(Combo(10), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Pages()->currentIndex(), 0);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget*>(Edit(1)));
    // Texts stay across tab changes.
    Enter(Edit(1), "7");
    QTest::keyClick(Edit(1), Qt::Key_Tab, Qt::ControlModifier);
    QTest::keyClick(Edit(3), Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(Edit(1)->text(), QStringLiteral("7"));
  }

  void hints() {
    auto hintOf = [](QWidget* control) {
      // Hides any earlier hint and waits until it is gone, so the visibility read below reflects
      // only this event.
      QToolTip::hideText();
      (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); });
      const QPoint inside = control->rect().center();
      // A ToolTip help event at the control's centre, sent straight to it with no hover delay.
      QHelpEvent event(QEvent::ToolTip, inside, control->mapToGlobal(inside));
      QCoreApplication::sendEvent(control, &event);
      return QToolTip::isVisible() ? QToolTip::text() : QString();
    };
    QCOMPARE(hintOf(Edit(1)), QStringLiteral("Фарады"));
    QCOMPARE(hintOf(Edit(2)), QStringLiteral("Частота (Гц)"));
    QCOMPARE(hintOf(Edit(4)), QString());  // disabled
    QCOMPARE(hintOf(Combo(1)), QString());
    QCOMPARE(hintOf(Button(1)), QString());
    QCOMPARE(hintOf(form_->findChild<QLabel*>("Label2")), QString());
    Enter(Edit(1), "100");
    Enter(Edit(2), "50");
    QTest::mouseClick(Button(1), Qt::LeftButton);
    // After a calculation the result field's hint gives its result unit.
    QCOMPARE(hintOf(Edit(4)), QStringLiteral("Ом"));

    ShowTab(1);
    QCOMPARE(hintOf(Edit(3)), QStringLiteral("Реактивное сопротивление (Ом)"));
    QCOMPARE(hintOf(Edit(5)), QStringLiteral("Частота (Гц)"));
    QCOMPARE(hintOf(Edit(6)), QString());
    Edit(6)->setEnabled(true);
    // Edit6 has no hint while disabled, and "Фарад" once enabled.
    QCOMPARE(hintOf(Edit(6)), QStringLiteral("Фарад"));
    ShowTab(2);
    QCOMPARE(hintOf(Edit(7)), QStringLiteral("Индуктивность"));
    QCOMPARE(hintOf(Edit(8)), QStringLiteral("Частота (Гц)"));
    QCOMPARE(hintOf(Edit(9)), QString());
    Edit(9)->setEnabled(true);
    // Edit9 has no hint even once enabled.
    QCOMPARE(hintOf(Edit(9)), QString());
    ShowTab(3);
    Edit(12)->setEnabled(true);
    for (int n : {10, 11, 12}) QCOMPARE(hintOf(Edit(n)), QString());
    QToolTip::hideText();

    // Half a second until a hint comes, two and a half until it goes.
    QCOMPARE(form_->style()->styleHint(QStyle::SH_ToolTip_WakeUpDelay), 500);
    QCOMPARE(Edit(1)->toolTipDuration(), 2500);
  }

  void resultFieldAcceptsTypingOnceEnabled() {
    Enter(Edit(1), "100");
    Enter(Edit(2), "50");
    QTest::mouseClick(Button(1), Qt::LeftButton);
    Enter(Edit(4), "abc");
    QCOMPARE(Edit(4)->text(), QStringLiteral("abc"));
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QCOMPARE(Edit(4)->text(), QStringLiteral("31830988,6183791"));
  }

  // The offscreen desktop is 800 x 800; the window is 402 x 130 inside the
  // offscreen platform's 2-pixel frame, 406 x 134 outside. The outer rectangle
  // is centred: 400 - 203 across, 400 - 67 down.
  void placementCentresOnTheDesktop() {
    // The offscreen desktop's whole virtual area.
    QCOMPARE(form_->screen()->virtualGeometry(), QRect(0, 0, 800, 800));
    QCOMPARE(form_->frameGeometry(), QRect(197, 333, 406, 134));
    QCOMPARE(form_->geometry(), QRect(199, 335, 402, 130));
  }

  void decimalSeparatorFollowsTheLocale() {
    UseNumericLocale("C");
    QCOMPARE(form_->DecimalSeparator(), u'.');
    // Under the C locale "." is the separator, in the input and in the result.
    Enter(Edit(1), "100.0");
    Enter(Edit(2), "50");
    QTest::mouseClick(Button(1), Qt::LeftButton);
    QCOMPARE(Edit(4)->text(), QStringLiteral("31830988.6183791"));
    // Back under ",": the "." is no longer a separator.
    UseNumericLocale("ru_RU.UTF-8");
    // The separator follows the locale again.
    QCOMPARE(form_->DecimalSeparator(), u',');
    // Edit1 still holds "100.0", which no longer converts under ",", so the error box quotes it.
    const SeenBox seen = WithModalBox([&] { QTest::mouseClick(Button(1), Qt::LeftButton); });
    QCOMPARE(seen.text, QStringLiteral("'100.0' is not a valid floating point value."));
  }
};

int main(int argc, char** argv) {
  // The application object is built before any widget. Its title is set, and qExec then runs the
  // slots in declaration order.
  reactance::ui::TApplication application(argc, argv);
  application.SetTitle(reactance::ui::ApplicationTitleText());
  MainWindowTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "main_window_test.moc"

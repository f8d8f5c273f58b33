// A long random session: tens of thousands of keys, pasted and typed texts
// (hostile ones included), selector choices, tab switches, locale changes and
// button clicks against the real main window, every prompt and error box
// dismissed as it comes up. Afterwards the window must still be sound and give
// the worked examples exactly.
#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <array>
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string_view>

#include "Application.hpp"
#include "Unit1.hpp"
#include "Unit4.hpp"
#include "UnitComboBox.hpp"
#include "reactance/number_text.hpp"
#include "reactance/tabs.hpp"
#include "worked_examples.hpp"

namespace {

// Dismiss counts a box as a prompt only when its text is exactly this and it has no icon; the same
// text with an icon is recorded as unexpected.
const QString kPrompt = QStringLiteral("Введите данные");
// A Critical box whose text starts with a quote and ends with this tail counts as a conversion
// error, whatever the quoted text between them.
const QString kConvertTail = QStringLiteral("' is not a valid floating point value.");
// Critical boxes with exactly one of these texts count as arithmetic errors; any other Critical
// text is recorded as unexpected.
const QStringList kMathMessages = {QStringLiteral("Floating point division by zero."),
                                   QStringLiteral("Invalid floating point operation."),
                                   QStringLiteral("Floating point overflow.")};

// Passes the length explicitly, so the view need not end in a NUL and may itself contain NULs.
QString Text(std::string_view utf8) {
  return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The offscreen platform and the font fallback complain about every box and
// every odd character; tens of thousands of those would drown the log.
QtMessageHandler g_previous_handler = nullptr;
// Drops only warnings that start with or contain these two phrases; every other message, of any
// type, goes on to the handler saved in initTestCase.
void QuietHandler(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (type == QtWarningMsg && (message.startsWith(QLatin1String("This plugin does not support")) ||
                               message.contains(QLatin1String("OpenType support missing")))) {
    return;
  }
  if (g_previous_handler) g_previous_handler(type, context, message);
}

// The event is sent rather than posted, so whatever reacts to the locale change has done so before
// the next random action runs.
void UseNumericLocale(const char* locale) {
  qputenv("LC_NUMERIC", locale);
  QEvent change(QEvent::LocaleChange);
  QCoreApplication::sendEvent(qApp, &change);
}

// Picks one of eight cases from random() % 8: two give a unit text, three a number text, and one
// each a NUL or lone surrogate, a long run of digits, or arbitrary code units.
QString Hostile(std::mt19937& random) {
  static const QStringList kUnits = {"Гц",  "кГц", "МГц",  "ГГц", "пФ",  "нФ", "мкФ",
                                     "пГн", "нГн", "мкГн", "мГн", "Гн",  "Ом", "кОм",
                                     "МОм", "нф",  "Oм",   " Гц", "Гц ", ""};
  static const QStringList kNumbers = {
      "100",  "50",       "0",   "-0",         "1e4932", "1e-400", "1e309", "-1e4000",
      "12,5", "12.5",     " 1 ", ",",          "1e5000", "9e307",  "1e-30", "0,0001",
      "1\n2", "12,5\r\n", "\t1", "1\u00a0000", "INF",    "NAN",    "e",     "+-5"};
  switch (random() % 8) {
    case 0:
    case 1:
      return kUnits[static_cast<qsizetype>(random() % kUnits.size())];
    case 2:
    case 3:
    case 4:
      return kNumbers[static_cast<qsizetype>(random() % kNumbers.size())];
    case 5: {  // NUL and lone surrogates among digits
      QString text = QStringLiteral("12");
      // The conditional binds looser than the sum, so the character is either U+0000 or one of
      // 0xD800..0xDFFF, a high or low surrogate; for example "12", U+D900, "5".
      text += QChar(static_cast<char16_t>(random() % 2 ? 0x0000 : 0xD800 + random() % 0x800));
      text += QStringLiteral("5");
      return text;
    }
    case 6: {  // a long text: digits, or digits with a bad character at its end
      // Between 1000 and 40999 sevens, followed by an 'x' half of the time.
      QString text(static_cast<qsizetype>(1000 + random() % 40000), QChar(u'7'));
      if (random() % 2) text += QChar(u'x');
      return text;
    }
    default: {  // any code units at all
      QString text;
      // Length 0..11, so an empty text is possible here too.
      const int length = static_cast<int>(random() % 12);
      for (int i = 0; i < length; ++i) text += QChar(static_cast<char16_t>(random() % 0x10000));
      return text;
    }
  }
}

}  // namespace

class SessionTest : public QObject {
  Q_OBJECT

 private:
  // Owned by the test and destroyed in cleanupTestCase, after it has been detached as the main
  // form.
  std::unique_ptr<TForm4> form_;
  // With interval 0 it fires whenever the event loop is idle, including the nested loop of a modal
  // box, so each box is closed while the action that raised it is still running.
  QTimer dismisser_;
  int prompts_ = 0;
  int errors_ = 0;
  int popups_ = 0;
  // Capped at 20 entries of at most 200 characters each, so a flood of odd boxes cannot blow up
  // the failure message.
  QStringList unexpected_boxes_;

  QPushButton* Button(int n) const {
    return form_->findChild<QPushButton*>(QStringLiteral("Button%1").arg(n));
  }
  // The result of FieldByName is dereferenced unchecked, so the name must be one the tab tables
  // know.
  QLineEdit* Control(std::string_view field) const {
    return form_->Edit(reactance::FieldByName(field)->number);
  }
  void SetUnit(std::string_view selector, std::string_view unit) const {
    form_->ComboBox(reactance::FieldByName(selector)->number)->setEditText(Text(unit));
  }

  // Closes whatever modal box or popup is up, as the user would: Escape, and
  // the box's own reject if Escape did not do it.
  void Dismiss() {
    // A popup is handled alone in one tick; a modal box beneath it is dealt with on the next timer
    // tick.
    if (QWidget* popup = QApplication::activePopupWidget()) {
      ++popups_;
      popup->close();
      return;
    }
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    if (auto* box = qobject_cast<QMessageBox*>(modal)) {
      const QString text = box->text();
      if (text == kPrompt && box->icon() == QMessageBox::NoIcon) {
        ++prompts_;
      } else if (box->icon() == QMessageBox::Critical &&
                 ((text.startsWith(u'\'') && text.endsWith(kConvertTail)) ||
                  kMathMessages.contains(text))) {
        ++errors_;
      } else if (unexpected_boxes_.size() < 20) {
        unexpected_boxes_ << text.left(200);
      }
    } else if (unexpected_boxes_.size() < 20) {
      unexpected_boxes_ << modal->metaObject()->className();
    }
    // Escape first, as a user would press it; reject only if the same box is still the active
    // modal widget afterwards.
    QTest::keyClick(modal, Qt::Key_Escape);
    if (QApplication::activeModalWidget() == modal) {
      if (auto* dialog = qobject_cast<QDialog*>(modal)) dialog->reject();
    }
  }

  // 27 equally likely picks: 0..11 give fields 1..12, 12..23 selectors 1..12, 24 the page control,
  // 25 its tab bar, and 26 the button of the current tab.
  QWidget* RandomControl(std::mt19937& random) {
    const int pick = static_cast<int>(random() % 27);
    if (pick < 12) return form_->Edit(pick + 1);
    if (pick < 24) return form_->ComboBox(pick - 11);
    if (pick == 24) return form_->PageControl();
    if (pick == 25) return form_->PageControl()->tabBar();
    return Button(form_->PageControl()->currentIndex() + 1);
  }

  QLineEdit* RandomTextField(std::mt19937& random) {
    const int n = static_cast<int>(random() % 12) + 1;
    // Either a plain field or the editor inside a selector, so selectors also get pasted text.
    return random() % 2 ? form_->Edit(n) : form_->ComboBox(n)->lineEdit();
  }

  void RandomKey(std::mt19937& random) {
    // Digits, both decimal signs, exponent and sign characters, the letters of the unit names, a
    // no-break space, an 'x' and a tab.
    static const QString kTyped = QStringLiteral("0123456789,.eE+- ГцкМпФнмОГн\u00a0x\t");
    struct Key {
      Qt::Key key;
      Qt::KeyboardModifiers modifiers;
    };
    static const Key kKeys[] = {
        {Qt::Key_Backspace, Qt::NoModifier},
        {Qt::Key_Delete, Qt::NoModifier},
        {Qt::Key_Left, Qt::NoModifier},
        {Qt::Key_Right, Qt::ShiftModifier},
        {Qt::Key_Home, Qt::NoModifier},
        {Qt::Key_End, Qt::ShiftModifier},
        {Qt::Key_A, Qt::ControlModifier},
        {Qt::Key_Z, Qt::ControlModifier},
        {Qt::Key_Y, Qt::ControlModifier},
        {Qt::Key_X, Qt::ControlModifier},
        {Qt::Key_C, Qt::ControlModifier},
        {Qt::Key_V, Qt::ControlModifier},
        {Qt::Key_Tab, Qt::NoModifier},
        {Qt::Key_Backtab, Qt::ShiftModifier},
        {Qt::Key_Tab, Qt::ControlModifier},
        {Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier},
        {Qt::Key_Up, Qt::NoModifier},
        {Qt::Key_Down, Qt::NoModifier},
        {Qt::Key_Down, Qt::AltModifier},
        {Qt::Key_PageDown, Qt::NoModifier},
        {Qt::Key_Space, Qt::NoModifier},
        {Qt::Key_Return, Qt::NoModifier},
        {Qt::Key_Escape, Qt::NoModifier},
        {Qt::Key_F4, Qt::NoModifier},
    };
    QWidget* target = RandomControl(random);
    // Two times in three a character is typed; otherwise one of the key combinations above is
    // pressed.
    if (random() % 3) {
      const QChar ch = kTyped[static_cast<qsizetype>(random() % kTyped.size())];
      QTest::sendKeyEvent(QTest::Click, target, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    } else {
      const Key& key = kKeys[random() % std::size(kKeys)];
      QTest::keyClick(target, key.key, key.modifiers);
    }
  }

 private slots:
  void initTestCase() {
    g_previous_handler = qInstallMessageHandler(QuietHandler);
    // The run relies on a comma being the regional decimal separator before the form exists, and
    // on the form taking it up.
    QCOMPARE(reactance::RegionalDecimalSeparator(), u',');
    form_ = std::make_unique<TForm4>();
    QCOMPARE(form_->DecimalSeparator(), u',');
    reactance::ui::Application()->SetMainForm(form_.get());
    CreateAboutWindow(form_.get());
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    connect(&dismisser_, &QTimer::timeout, this, &SessionTest::Dismiss);
    // Started last, so nothing is dismissed before the window is up.
    dismisser_.start(0);
  }

  void randomSession() {
    // A variable that is set but is not a number yields 0 actions, and the run then fails on the
    // prompt and error count.
    const int actions = qEnvironmentVariableIsSet("REACTANCE_SESSION_ACTIONS")
                            ? qEnvironmentVariableIntValue("REACTANCE_SESSION_ACTIONS")
                            : 30000;
    // The fixed default seed makes a failing session repeatable; the seed is printed at the end.
    const std::uint32_t seed =
        qEnvironmentVariableIsSet("REACTANCE_SESSION_SEED")
            ? static_cast<std::uint32_t>(qEnvironmentVariableIntValue("REACTANCE_SESSION_SEED"))
            : 20261215u;
    std::mt19937 random(seed);
    // Windows and boxes; a selector's drop-down list is built on its first use
    // and lives as long as the selector.
    const auto windows_and_boxes = [] {
      const QWidgetList all = QApplication::topLevelWidgets();
      return std::count_if(all.begin(), all.end(), [](const QWidget* widget) {
        return qobject_cast<const QComboBox*>(widget->parentWidget()) == nullptr;
      });
    };
    const auto top_levels = windows_and_boxes();
    std::array<bool, 4> result_enabled{};
    int clicks = 0;
    QElapsedTimer clock;
    clock.start();

    for (int action = 0; action < actions; ++action) {
      // kind 0..99 splits as 45% keys, 15% text, 10% selector changes, 8% tab clicks, 1% locale
      // switches and 21% button presses.
      const int kind = static_cast<int>(random() % 100);
      if (kind < 45) {
        RandomKey(random);
      } else if (kind < 60) {
        // Pasted or typed over: the whole text, or inserted at the caret.
        QLineEdit* field = RandomTextField(random);
        const QString text = Hostile(random);
        if (random() % 2) {
          field->setText(text);
        } else {
          field->insert(text);
        }
      } else if (kind < 70) {
        TUnitComboBox* box = form_->ComboBox(static_cast<int>(random() % 12) + 1);
        if (random() % 2) {
          // Index -1..count-1, so the selection is sometimes cleared.
          box->setCurrentIndex(static_cast<int>(random() % (box->count() + 1)) - 1);
        } else {
          box->setEditText(Hostile(random));
        }
      } else if (kind < 78) {
        QTabBar* bar = form_->PageControl()->tabBar();
        // Clicks the centre of tab 0..3, so the tab bar must have four tabs.
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->tabRect(static_cast<int>(random() % 4)).center());
      } else if (kind < 79) {
        UseNumericLocale(random() % 2 ? "C" : "ru_RU.UTF-8");
      } else {
        // The current tab's button, by mouse or by its key.
        QPushButton* button = Button(form_->PageControl()->currentIndex() + 1);
        ++clicks;
        if (random() % 4) {
          QTest::mouseClick(button, Qt::LeftButton);
        } else {
          QTest::keyClick(button, Qt::Key_Space);
        }
      }
      // Whatever came up was dismissed within the action.
      QVERIFY2(!QApplication::activeModalWidget(), qPrintable(QString::number(action)));
      // Result fields are enabled by the calculations and never disabled again.
      for (int i = 0; i < 4; ++i) {
        const std::string_view field = reactance::kTabs[i].result.field;
        const bool enabled = Control(field)->isEnabled();
        // Passes if the field is enabled now or was not enabled after the previous action; enabled
        // then disabled fails.
        QVERIFY2(enabled || !result_enabled[static_cast<std::size_t>(i)],
                 qPrintable(Text(field) + QStringLiteral(" disabled again")));
        result_enabled[static_cast<std::size_t>(i)] = enabled;
      }
    }
    qInfo(
        "session: seed %u, %d actions (%d button presses), %d prompts, %d error boxes, "
        "%d popups closed, %lld ms",
        seed, actions, clicks, prompts_, errors_, popups_, static_cast<long long>(clock.elapsed()));
    QVERIFY2(unexpected_boxes_.isEmpty(), qPrintable(unexpected_boxes_.join(u'|')));
    QVERIFY(form_->isVisible());
    // Equal counts mean no window or box was left behind by the session.
    QCOMPARE(windows_and_boxes(), top_levels);
    // At least one prompt and one error box prove the dismissing path itself was exercised.
    QVERIFY(prompts_ > 0 && errors_ > 0);
  }

  void workedExamplesAfterwards_data() {
    QTest::addColumn<int>("example");
    for (int i = 0; i < static_cast<int>(std::size(testing_support::kWorkedExamples)); ++i) {
      QTest::newRow(testing_support::kWorkedExamples[i].name) << i;
    }
  }
  void workedExamplesAfterwards() {
    QFETCH(int, example);
    const testing_support::WorkedExample& worked =
        testing_support::kWorkedExamples[static_cast<std::size_t>(example)];
    const reactance::Tab& tab = reactance::kTabs[worked.tab];
    // The session may have left the numeric locale at "C", so each example starts from the Russian
    // one.
    UseNumericLocale("ru_RU.UTF-8");
    form_->PageControl()->setCurrentIndex(worked.tab);
    for (int i = 0; i < 2; ++i) {
      Control(tab.inputs[i].field)->setText(Text(worked.inputs[i]));
      SetUnit(tab.inputs[i].selector, worked.input_units[i]);
    }
    SetUnit(tab.result.selector, worked.result_unit);
    // A correct example must raise no prompt and no error box; the dismisser would have counted
    // any that came up.
    const int boxes = prompts_ + errors_;
    QTest::mouseClick(Button(worked.tab + 1), Qt::LeftButton);
    QCOMPARE(prompts_ + errors_, boxes);
    QLineEdit* result = Control(tab.result.field);
    // Compared as exact text, not as a number.
    QCOMPARE(result->text(), Text(worked.expected));
    QVERIFY(result->isEnabled());
  }

  void cleanupTestCase() {
    // Stopped first, so no tick runs while the form is being torn down; the main form is then
    // cleared before the form is destroyed.
    dismisser_.stop();
    reactance::ui::Application()->SetMainForm(nullptr);
    form_.reset();
  }
};

int main(int argc, char** argv) {
  // The program's own application object with its title, as the real program runs it.
  reactance::ui::TApplication application(argc, argv);
  application.SetTitle(reactance::ui::ApplicationTitleText());
  SessionTest test;
  return QTest::qExec(&test, argc, argv);
}

#include "session_test.moc"

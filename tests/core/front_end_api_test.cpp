/*
 * Drives the window's front-end entry points with control names and texts and checks what comes
 * back. ClickButton takes a button name, the current texts and the decimal separator for that call
 * alone. It returns an outcome listing effects in order, plus a failure flag with an error kind
 * and the box text. Further tests cover the selector lists with typed completion and backspace,
 * which controls show hints, the fixed window texts, and the repeated parse and format helpers.
 */
#include "reactance/front_end_api.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.hpp"

namespace reactance::front_end {
namespace {

using testing_support::U;
using testing_support::Utf8;
using Kind = PortEffect::Kind;

// Builds control texts from UTF-8 literals, converting each text to UTF-16 through U.
std::vector<ControlText> Texts(std::initializer_list<std::pair<const char*, const char*>> pairs) {
  std::vector<ControlText> out;
  for (const auto& [name, text] : pairs) out.push_back({name, U(text)});
  return out;
}

// The result is 10^9 / (2π · 100 · 50), that is 10^9 / 31415.93, about 31830.9886, written to
// fifteen significant digits.
TEST(ClickButton, WorkedExampleUnderEitherSeparatorGivenWithTheCall) {
  const auto texts = Texts({{"Edit1", "100"}, {"ComboBox1", "нФ"}, {"Edit2", "50"}});
  const ClickOutcome comma = ClickButton("Button1", texts, u',');
  EXPECT_FALSE(comma.failed);
  ASSERT_EQ(comma.effects.size(), 2u);
  // The field is enabled first, then written, as the calculation does it.
  EXPECT_EQ(comma.effects[0], (PortEffect{Kind::kEnableField, "Edit4", u""}));
  EXPECT_EQ(comma.effects[1], (PortEffect{Kind::kWriteField, "Edit4", u"31830,9886183791"}));
  // The next call's separator holds for it alone.
  const ClickOutcome point = ClickButton(
      "Button1", Texts({{"Edit1", "100,5"}, {"ComboBox1", "нФ"}, {"Edit2", "50"}}), u'.');
  ASSERT_TRUE(point.failed);
  EXPECT_EQ(point.error_kind, "EConvertError");
  // The box text quotes the input as typed and gains a closing full stop.
  EXPECT_EQ(Utf8(point.error_text), "'100,5' is not a valid floating point value.");
  const ClickOutcome again = ClickButton(
      "Button1", Texts({{"Edit1", "100.0"}, {"ComboBox1", "нФ"}, {"Edit2", "50"}}), u'.');
  ASSERT_FALSE(again.failed);
  // The same value is written with the separator given to this call.
  EXPECT_EQ(again.effects.back().text, u"31830.9886183791");
}

TEST(ClickButton, EachButtonRunsItsOwnTabsCalculation) {
  const struct {
    const char* button;
    std::vector<ControlText> texts;
    const char* result_field;
    const char* result;
  } cases[] = {
      {"Button2", Texts({{"Edit3", "1000"}, {"Edit5", "50"}, {"ComboBox2", "мкФ"}}), "Edit6",
       "3,18309886183791"},
      {"Button3", Texts({{"Edit7", "10"}, {"ComboBox3", "мГн"}, {"Edit8", "50"}}), "Edit9",
       "3,14159265358979"},
      {"Button4", Texts({{"Edit10", "100"}, {"Edit11", "50"}, {"ComboBox4", "мГн"}}), "Edit12",
       "318,309886183791"},
  };
  // Only write effects are checked, for field and text; any enable effects before them are
  // skipped, but at least one write must appear.
  for (const auto& c : cases) {
    const ClickOutcome outcome = ClickButton(c.button, c.texts, u',');
    ASSERT_FALSE(outcome.failed) << c.button << ": " << Utf8(outcome.error_text);
    ASSERT_FALSE(outcome.effects.empty()) << c.button;
    bool written = false;
    for (const PortEffect& effect : outcome.effects) {
      if (effect.kind != Kind::kWriteField) continue;
      EXPECT_EQ(effect.field, c.result_field) << c.button;
      EXPECT_EQ(Utf8(effect.text), c.result) << c.button;
      written = true;
    }
    EXPECT_TRUE(written) << c.button;
  }
}

TEST(ClickButton, ErrorsComeBackAsTheBoxTextAfterTheEffectsMadeBeforeThem) {
  // A zero in Edit1 ends in EZeroDivide, not in a written result.
  const ClickOutcome zero = ClickButton("Button1", Texts({{"Edit1", "0"}, {"Edit2", "50"}}), u',');
  ASSERT_TRUE(zero.failed);
  EXPECT_EQ(zero.error_kind, "EZeroDivide");
  EXPECT_EQ(Utf8(zero.error_text), "Floating point division by zero.");

  // An empty capacitance draws the prompt; no error follows it. (An empty
  // frequency is read first and is no number.)
  const ClickOutcome empty = ClickButton("Button1", Texts({{"Edit2", "50"}}), u',');
  // The prompt is reported as an effect, not as a failure.
  EXPECT_FALSE(empty.failed);
  ASSERT_EQ(empty.effects.size(), 1u);
  EXPECT_EQ(empty.effects[0].kind, Kind::kShowPrompt);
  EXPECT_EQ(Utf8(empty.effects[0].text), "Введите данные");

  // Overflow into the double slot of L's result, after nothing was written.
  const ClickOutcome overflow =
      ClickButton("Button3", Texts({{"Edit7", "1e4000"}, {"Edit8", "1e1000"}}), u',');
  ASSERT_TRUE(overflow.failed);
  EXPECT_EQ(overflow.error_kind, "EOverflow");
  EXPECT_EQ(Utf8(overflow.error_text), "Floating point overflow.");
}

TEST(ClickButton, UnknownNamesAreReportedNotThrown) {
  // An unknown button, an empty name, and a text for a control the window lacks or does not read
  // are each reported as EUnknownControl. Nothing is thrown and no effects are produced.
  for (const auto& [button, texts] : {std::pair{"Button5", Texts({})}, std::pair{"", Texts({})},
                                      std::pair{"Button1", Texts({{"Edit13", "1"}})},
                                      std::pair{"Button1", Texts({{"Label1", "1"}})}}) {
    const ClickOutcome outcome = ClickButton(button, texts, u',');
    EXPECT_TRUE(outcome.failed) << button;
    EXPECT_EQ(outcome.error_kind, "EUnknownControl") << button;
    EXPECT_TRUE(outcome.effects.empty()) << button;
  }
}

TEST(Selectors, ListsCompletionAndBackspaceByName) {
  const SelectorList inductance = SelectorListOf("ComboBox3");
  // The first item is also the start text and start item; ComboBox5 starts with no item chosen, at
  // index -1, and a non-selector name yields an empty list.
  ASSERT_EQ(inductance.items.size(), 4u);  // picohenry is only recognised when typed
  EXPECT_EQ(Utf8(inductance.items[0]), "нГн");
  EXPECT_EQ(Utf8(inductance.start_text), "нГн");
  EXPECT_EQ(inductance.start_item, 0);
  EXPECT_EQ(SelectorListOf("ComboBox5").start_item, -1);
  EXPECT_TRUE(SelectorListOf("Edit1").items.empty());

  // With the whole text selected, "к" completes "Гц" to "кГц", the rest selected.
  const auto completed = TypeIntoSelector("ComboBox5", U("Гц"), 0, 2, U("к")[0]);
  ASSERT_TRUE(completed.has_value());
  EXPECT_EQ(*completed, (SelectorEdit{U("кГц"), 1, 1, 2}));
  // "п" begins no inductance item: it goes in as typed.
  EXPECT_FALSE(TypeIntoSelector("ComboBox3", U("нГн"), 0, 3, U("п")[0]).has_value());
  // An unknown selector name gives no edit instead of failing.
  EXPECT_FALSE(TypeIntoSelector("ComboBox13", U(""), 0, 0, U("к")[0]).has_value());

  EXPECT_EQ(BackspaceInSelector(3, 1, 2), (TextRange{1, 2}));
  EXPECT_EQ(BackspaceInSelector(2, 2, 0), (TextRange{1, 1}));
  // With everything at zero the range stays empty at position 0.
  EXPECT_EQ(BackspaceInSelector(0, 0, 0), (TextRange{0, 0}));
}

TEST(WindowRules, HintsFullStopAndFixedTexts) {
  for (int n = 1; n <= 12; ++n) {
    // Only Edit1 through Edit9 show hints; no combo box, button or label does.
    EXPECT_EQ(ShowsHint("Edit" + std::to_string(n)), n <= 9) << n;
    EXPECT_FALSE(ShowsHint("ComboBox" + std::to_string(n))) << n;
  }
  EXPECT_FALSE(ShowsHint("Button1"));
  EXPECT_FALSE(ShowsHint("Label2"));

  // A full stop is added only when the text lacks one, so "Done." is not doubled.
  EXPECT_EQ(Utf8(ErrorBoxText(U("Ошибка"))), "Ошибка.");
  EXPECT_EQ(ErrorBoxText(u"Done."), u"Done.");

  EXPECT_EQ(Utf8(FixedText("ApplicationTitle")), "Расчет реактивного сопротивления");
  EXPECT_EQ(Utf8(FixedText("EnterDataPrompt")), "Введите данные");
  EXPECT_EQ(Utf8(FixedText("AboutLine1")), "Программа расчитывает реактивное ");
  EXPECT_EQ(Utf8(FixedText("CloseCommand")), "Закрыть");
  // An unknown key yields empty text, not an error.
  EXPECT_TRUE(FixedText("NoSuchText").empty());
}

TEST(Benchmark, RepeatedReadingAndWritingUnderTheGivenSeparator) {
  // ParseRepeatedly counts successful reads, so a text that does not parse under the given
  // separator counts 0.
  EXPECT_EQ(ParseRepeatedly(u"12,5", u',', 3), 3);
  EXPECT_EQ(ParseRepeatedly(u"12,5", u'.', 3), 0);
  // FormatRepeatedly sums the lengths written, 4 characters per round here, and gives 0 when the
  // text does not parse.
  EXPECT_EQ(FormatRepeatedly(u"12.5", u'.', 2), 8u);  // "12.5" twice
  EXPECT_EQ(FormatRepeatedly(u"x", u'.', 2), 0u);
}

}  // namespace
}  // namespace reactance::front_end

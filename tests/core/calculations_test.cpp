/*
 * Runs each calculation on a TMemoryPort holding the field texts. Each run is compared on the
 * whole ordered list of effects it records (written fields, enabled fields, prompts) and on the
 * exception it raises. The matching kCalculations entry that returns its failure instead of
 * throwing is then run on a fresh port, and must give the same effects, kind and message. Worked
 * examples are rebuilt from the tab table. The port's own rules are checked separately: its
 * starting texts, which names are fields, and reading back a written text.
 */
#include "reactance/calculations.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "reactance/errors.hpp"
#include "reactance/tabs.hpp"
#include "reactance/units.hpp"
#include "test_support.hpp"
#include "worked_examples.hpp"

namespace reactance {
namespace {

using testing_support::U;
using testing_support::Utf8;

// Builds an expected write into a field; the text is given in UTF-8 and converted.
PortEffect W(const char* field, const char* text) {
  return {PortEffect::Kind::kWriteField, field, U(text)};
}
PortEffect E(const char* field) { return {PortEffect::Kind::kEnableField, field, {}}; }
// A prompt names no field and carries kEnterDataPrompt as its text.
PortEffect P() { return {PortEffect::Kind::kShowPrompt, {}, std::u16string(kEnterDataPrompt)}; }

// Renders effects as W(field,text), E(field) and P(text), so a failed comparison shows the order
// at a glance.
std::string Describe(const std::vector<PortEffect>& effects) {
  std::string out;
  for (const PortEffect& e : effects) {
    switch (e.kind) {
      case PortEffect::Kind::kWriteField:
        out += "W(" + std::string(e.field) + "," + Utf8(e.text) + ") ";
        break;
      case PortEffect::Kind::kEnableField:
        out += "E(" + std::string(e.field) + ") ";
        break;
      case PortEffect::Kind::kShowPrompt:
        out += "P(" + Utf8(e.text) + ") ";
        break;
    }
  }
  return out;
}

}  // namespace

// Lets gtest print a mismatched effect in the same notation.
void PrintTo(const PortEffect& e, std::ostream* os) { *os << Describe({e}); }

namespace {

struct Error {
  const char* kind;
  const char* message;
};
// The error from reading an empty field text.
const Error kEmptyText{"EConvertError", "'' is not a valid floating point value"};
const Error kZeroDivide{"EZeroDivide", "Floating point division by zero"};
const Error kInvalidOp{"EInvalidOp", "Invalid floating point operation"};
const Error kOverflow{"EOverflow", "Floating point overflow"};

// One run: texts set before it, the whole expected effect list, and the expected error, or none
// when no exception may escape.
struct Case {
  const char* name;
  void (*calc)(TFieldPort&);
  std::vector<std::pair<const char*, const char*>> fields;  // set before the run
  std::vector<PortEffect> effects;                          // the whole ordered list
  std::optional<Error> error;
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class CalculationTest : public ::testing::TestWithParam<Case> {};

TEST_P(CalculationTest, EffectsAndError) {
  const Case& c = GetParam();
  TMemoryPort port;
  // With a comma as separator, a point in a text such as 12.5 makes it unreadable.
  port.SetDecimalSeparator(u',');
  for (const auto& [name, text] : c.fields) port.SetText(name, U(text));
  std::optional<std::pair<std::string, std::string>> raised;
  // Only the library's Exception is caught; anything else escapes and fails the test.
  try {
    c.calc(port);
  } catch (const Exception& e) {
    raised.emplace(std::string(e.Kind()), Utf8(e.Message()));
  }
  EXPECT_EQ(port.Effects(), c.effects) << Describe(port.Effects());
  if (c.error) {
    ASSERT_TRUE(raised.has_value()) << "no error";
    EXPECT_EQ(raised->first, c.error->kind);
    EXPECT_EQ(raised->second, c.error->message);
  } else {
    // The streamed message is built only when the expectation fails, that is when raised holds a
    // value.
    EXPECT_FALSE(raised.has_value()) << raised->first << ": " << raised->second;
  }

  // The run that hands its error back makes the same effects and the same error.
  const Calculation* calculation = nullptr;
  // The entry is found by its throwing run function, so every case's function must appear in
  // kCalculations.
  for (const Calculation& candidate : kCalculations) {
    if (candidate.run == c.calc) calculation = &candidate;
  }
  ASSERT_NE(calculation, nullptr);
  TMemoryPort returning_port;
  returning_port.SetDecimalSeparator(u',');
  for (const auto& [name, text] : c.fields) returning_port.SetText(name, U(text));
  // A fresh port with the same texts keeps this run's effects apart from the first run's.
  const std::optional<CalculationFailure> returned =
      calculation->run_returning_error(returning_port);
  EXPECT_EQ(returning_port.Effects(), c.effects) << Describe(returning_port.Effects());
  ASSERT_EQ(returned.has_value(), raised.has_value());
  if (returned) {
    EXPECT_EQ(returned->kind, raised->first);
    EXPECT_EQ(Utf8(returned->message), raised->second);
  }
}

// The worked examples, each with its whole ordered list of effects.
class WorkedExampleTest : public ::testing::TestWithParam<testing_support::WorkedExample> {};

TEST_P(WorkedExampleTest, Effects) {
  const testing_support::WorkedExample& example = GetParam();
  // The example fills both inputs with their unit selectors and the result selector from kTabs,
  // then runs the tab's own calculation.
  const Tab& tab = kTabs[example.tab];
  TMemoryPort port;
  port.SetDecimalSeparator(u',');
  for (int i = 0; i < 2; ++i) {
    port.SetText(tab.inputs[i].field, U(example.inputs[i]));
    port.SetText(tab.inputs[i].selector, U(example.input_units[i]));
  }
  port.SetText(tab.result.selector, U(example.result_unit));
  tab.calculation.run(port);

  std::vector<PortEffect> expected;
  const std::string result(tab.result.field);
  // example.effects spells the sequence one character per effect: E enables the result field, and
  // any other character writes the expected text into it.
  for (char effect : example.effects) {
    expected.push_back(effect == 'E' ? E(result.c_str())
                                     : W(result.c_str(), std::string(example.expected).c_str()));
  }
  EXPECT_EQ(port.Effects(), expected) << Describe(port.Effects());
}
INSTANTIATE_TEST_SUITE_P(Worked, WorkedExampleTest,
                         ::testing::ValuesIn(testing_support::kWorkedExamples),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty field prompts only when its selector holds typed text; under a listed unit it is read
// and fails as empty. A unit text off by case, a Latin look-alike or a trailing blank matches
// nothing. An unmatched frequency counts as zero and its text is never read, and an unmatched
// capacitance under ohms writes an empty result. A frequency of 1e-400 divides by zero and one of
// 1e309 overflows, while a capacitance of 1e-400 still gives a result.
const Case kXc[] = {
    {"EmptyCapacitancePrompts", CalcXc, {{"Edit2", "50"}, {"Edit4", "old"}}, {P()}, {}},
    {"EmptyFrequencyUnderListedUnitIsConvertError", CalcXc, {{"Edit1", "100"}}, {}, kEmptyText},
    {"EmptyFrequencyUnderTypedTextPrompts",
     CalcXc,
     {{"Edit1", "100"}, {"ComboBox5", "Hz"}},
     {P()},
     {}},
    {"UnmatchedFrequencyIsZeroAndNeverConverted",
     CalcXc,
     {{"Edit1", "100"}, {"ComboBox1", "нФ"}, {"Edit2", "fifty"}, {"ComboBox5", "Гц "}},
     {},
     kZeroDivide},
    {"LatinKInKilohertz",
     CalcXc,
     {{"Edit1", "100"}, {"Edit2", "5"}, {"ComboBox5", "kГц"}},
     {},
     kZeroDivide},
    {"SmallEmInMegahertz",
     CalcXc,
     {{"Edit1", "100"}, {"Edit2", "5"}, {"ComboBox5", "мГц"}},
     {},
     kZeroDivide},
    {"KilohertzScales",
     CalcXc,
     {{"Edit1", "100"}, {"ComboBox1", "нФ"}, {"Edit2", "0,05"}, {"ComboBox5", "кГц"}},
     {E("Edit4"), W("Edit4", "31830,9886183791")},
     {}},
    {"UnmatchedCapacitanceWritesEmptyUnderOhm",
     CalcXc,
     {{"Edit1", "100"}, {"ComboBox1", "нф"}, {"Edit2", "50"}, {"Edit4", "old"}},
     {W("Edit4", "")},
     {}},
    {"UnmatchedCapacitanceUnderKiloohm",
     CalcXc,
     {{"Edit1", "100"}, {"ComboBox1", ""}, {"Edit2", "50"}, {"ComboBox9", "кОм"}},
     {},
     kEmptyText},
    {"UnmatchedReactanceUnitLeavesText",
     CalcXc,
     {{"Edit1", "100"}, {"Edit2", "50"}, {"ComboBox9", "ом"}},
     {E("Edit4")},
     {}},
    {"ZeroCapacitance", CalcXc, {{"Edit1", "0"}, {"Edit2", "50"}}, {}, kZeroDivide},
    {"ZeroFrequency", CalcXc, {{"Edit1", "100"}, {"Edit2", "0"}}, {}, kZeroDivide},
    {"FrequencyBelowDoubleRange", CalcXc, {{"Edit1", "100"}, {"Edit2", "1e-400"}}, {}, kZeroDivide},
    {"CapacitanceBelowDoubleRangeStaysExtended",
     CalcXc,
     {{"Edit1", "1e-400"}, {"ComboBox1", "нФ"}, {"Edit2", "50"}},
     {E("Edit4"), W("Edit4", "3,18309886183791E406")},
     {}},
    {"FrequencyBeyondDoubleRange", CalcXc, {{"Edit1", "100"}, {"Edit2", "1e309"}}, {}, kOverflow},
    {"ProductBeyondExtendedRange",
     CalcXc,
     {{"Edit1", "1e4932"}, {"Edit2", "1e300"}},
     {},
     kOverflow},
    {"NegativeInputs",
     CalcXc,
     {{"Edit1", "-100"}, {"ComboBox1", "нФ"}, {"Edit2", "50"}},
     {E("Edit4"), W("Edit4", "-31830,9886183791")},
     {}},
    {"NotANumber",
     CalcXc,
     {{"Edit1", "12.5"}, {"Edit2", "50"}},
     {},
     Error{"EConvertError", "'12.5' is not a valid floating point value"}},
};
INSTANTIATE_TEST_SUITE_P(Xc, CalculationTest, ::testing::ValuesIn(kXc),
                         [](const auto& info) { return std::string(info.param.name); });

// An unmatched capacitance unit leaves no effect at all, and the result is written before it is
// enabled. The uppercase МОМ matches nothing, so the reactance is zero and "abc" is never read.
const Case kC[] = {
    {"EmptyReactanceUnderListedUnit", CalcC, {{"Edit5", "50"}}, {}, kEmptyText},
    {"EmptyFrequencyUnderListedUnit", CalcC, {{"Edit3", "1000"}}, {}, kEmptyText},
    {"EmptyReactanceUnderTypedText", CalcC, {{"Edit5", "50"}, {"ComboBox10", "Ohm"}}, {P()}, {}},
    {"EmptyFrequencyUnderTypedText", CalcC, {{"Edit3", "1000"}, {"ComboBox6", "Hz"}}, {P()}, {}},
    {"UnmatchedCapacitanceDoesNothing",
     CalcC,
     {{"Edit3", "1000"}, {"Edit5", "50"}, {"ComboBox2", "pF"}},
     {},
     {}},
    {"UnmatchedReactanceIsZero",
     CalcC,
     {{"Edit3", "abc"}, {"Edit5", "50"}, {"ComboBox10", "МОМ"}},
     {},
     kZeroDivide},
    {"ZeroReactance", CalcC, {{"Edit3", "0"}, {"Edit5", "50"}}, {}, kZeroDivide},
    {"MegaohmScales",
     CalcC,
     {{"Edit3", "0,001"}, {"ComboBox10", "МОм"}, {"Edit5", "50"}},
     {W("Edit6", "3183098,86183791"), E("Edit6")},
     {}},
    {"NegativeInputs",
     CalcC,
     {{"Edit3", "-1000"}, {"Edit5", "50"}, {"ComboBox2", "мкФ"}},
     {W("Edit6", "-3,18309886183791"), E("Edit6")},
     {}},
};
INSTANTIATE_TEST_SUITE_P(C, CalculationTest, ::testing::ValuesIn(kC),
                         [](const auto& info) { return std::string(info.param.name); });

// The number of enable effects depends on the units met. There is one before the failing
// conversion under Гн, two with an unmatched inductance, and three with picohenry. An empty
// inductance prompts and then still writes an empty result.
const Case kXL[] = {
    {"EmptyInductancePromptsThenWritesEmpty",
     CalcXL,
     {{"Edit8", "50"}, {"Edit9", "old"}},
     {P(), W("Edit9", "")},
     {}},
    {"EmptyInductancePromptsThenConvertError",
     CalcXL,
     {{"Edit8", "50"}, {"ComboBox11", "МОм"}},
     {P()},
     kEmptyText},
    {"EmptyFrequencyUnderListedUnit", CalcXL, {{"Edit7", "10"}}, {}, kEmptyText},
    {"EmptyFrequencyUnderTypedText",
     CalcXL,
     {{"Edit7", "10"}, {"ComboBox7", "x"}},
     {P(), W("Edit9", "")},
     {}},
    {"UnmatchedInductanceStillEnables",
     CalcXL,
     {{"Edit7", "10"}, {"Edit8", "50"}, {"ComboBox3", "гн"}},
     {E("Edit9"), E("Edit9"), W("Edit9", "")},
     {}},
    {"UnmatchedInductanceUnderKiloohm",
     CalcXL,
     {{"Edit7", "10"}, {"Edit8", "50"}, {"ComboBox3", ""}, {"ComboBox11", "кОм"}},
     {E("Edit9"), E("Edit9")},
     kEmptyText},
    {"HenryEnablesBeforeConverting",
     CalcXL,
     {{"Edit7", "abc"}, {"Edit8", "50"}, {"ComboBox3", "Гн"}},
     {E("Edit9")},
     Error{"EConvertError", "'abc' is not a valid floating point value"}},
    {"TypedPicohenry",
     CalcXL,
     {{"Edit7", "10"}, {"Edit8", "50"}, {"ComboBox3", "пГн"}},
     {E("Edit9"), E("Edit9"), E("Edit9"), W("Edit9", "3,14159265358979E-9")},
     {}},
    {"UnmatchedFrequencyGivesZero",
     CalcXL,
     {{"Edit7", "10"}, {"Edit8", "fifty"}, {"ComboBox7", "гц"}, {"ComboBox3", "мГн"}},
     {E("Edit9"), E("Edit9"), W("Edit9", "0")},
     {}},
    {"UnmatchedReactanceUnitLeavesText",
     CalcXL,
     {{"Edit7", "10"}, {"Edit8", "50"}, {"ComboBox11", "Ом "}},
     {E("Edit9"), E("Edit9"), E("Edit9")},
     {}},
    {"ProductBeyondExtendedRange",
     CalcXL,
     {{"Edit7", "1e4932"}, {"Edit8", "1e300"}, {"ComboBox3", "Гн"}},
     {E("Edit9")},
     kOverflow},
    {"NegativeInputs",
     CalcXL,
     {{"Edit7", "-1"}, {"Edit8", "50"}, {"ComboBox3", "Гн"}},
     {E("Edit9"), E("Edit9"), W("Edit9", "-314,159265358979")},
     {}},
};
INSTANTIATE_TEST_SUITE_P(XL, CalculationTest, ::testing::ValuesIn(kXL),
                         [](const auto& info) { return std::string(info.param.name); });

// Zero over zero is an invalid operation, not a division by zero, and two unmatched units give
// exactly that. 0,1 кОм is 100 Ом and 5e-8 ГГц is 50 Гц, so both scale cases match the 100-over-50
// result 0,318309886183791; under мГн the same inputs give a thousand times that.
const Case kL[] = {
    {"ZeroFrequency", CalcL, {{"Edit10", "100"}, {"Edit11", "0"}}, {}, kZeroDivide},
    {"BothZero", CalcL, {{"Edit10", "0"}, {"Edit11", "0"}}, {}, kInvalidOp},
    {"UnmatchedBothIsInvalid",
     CalcL,
     {{"Edit10", "x"}, {"Edit11", "y"}, {"ComboBox12", "-"}, {"ComboBox8", "-"}},
     {},
     kInvalidOp},
    {"UnmatchedReactanceGivesZero",
     CalcL,
     {{"Edit10", "abc"}, {"Edit11", "50"}, {"ComboBox12", "ohm"}},
     {W("Edit12", "0"), E("Edit12")},
     {}},
    {"UnmatchedInductanceDoesNothing",
     CalcL,
     {{"Edit10", "100"}, {"Edit11", "50"}, {"ComboBox4", " Гн"}},
     {},
     {}},
    {"MillihenryIsNotHenry",
     CalcL,
     {{"Edit10", "100"}, {"Edit11", "50"}, {"ComboBox4", "мГн"}},
     {W("Edit12", "318,309886183791"), E("Edit12")},
     {}},
    {"EmptyReactanceFirst", CalcL, {{"Edit11", "fifty"}}, {}, kEmptyText},
    {"EmptyFrequencyUnderListedUnit", CalcL, {{"Edit10", "100"}}, {}, kEmptyText},
    {"EmptyReactanceUnderTypedText", CalcL, {{"Edit11", "50"}, {"ComboBox12", "x"}}, {P()}, {}},
    {"EmptyFrequencyUnderTypedText", CalcL, {{"Edit10", "100"}, {"ComboBox8", "x"}}, {P()}, {}},
    {"KiloohmScales",
     CalcL,
     {{"Edit10", "0,1"}, {"ComboBox12", "кОм"}, {"Edit11", "50"}},
     {W("Edit12", "0,318309886183791"), E("Edit12")},
     {}},
    {"GigahertzScales",
     CalcL,
     {{"Edit10", "100"}, {"Edit11", "5e-8"}, {"ComboBox8", "ГГц"}},
     {W("Edit12", "0,318309886183791"), E("Edit12")},
     {}},
    {"NegativeInputs",
     CalcL,
     {{"Edit10", "-100"}, {"Edit11", "50"}},
     {W("Edit12", "-0,318309886183791"), E("Edit12")},
     {}},
};
INSTANTIATE_TEST_SUITE_P(L, CalculationTest, ::testing::ValuesIn(kL),
                         [](const auto& info) { return std::string(info.param.name); });

// A fresh port looks like the window at start. Every Edit is empty, only result fields 4, 6, 9 and
// 12 are disabled, and the selectors hold their starting units. Reading an unknown name throws
// std::out_of_range.
TEST(MemoryPort, StartsAsTheMainWindow) {
  TMemoryPort port;
  for (int i = 1; i <= 12; ++i) {
    const std::string edit = "Edit" + std::to_string(i);
    EXPECT_TRUE(port.Text(edit).empty());
    const bool result = i == 4 || i == 6 || i == 9 || i == 12;
    EXPECT_EQ(port.IsEnabled(edit), !result) << edit;
  }
  EXPECT_EQ(port.Text("ComboBox1"), U("пФ"));
  EXPECT_EQ(port.Text("ComboBox3"), U("нГн"));
  EXPECT_EQ(port.Text("ComboBox4"), U("Гн"));
  EXPECT_EQ(port.Text("ComboBox12"), U("Ом"));
  EXPECT_THROW(port.ReadField("Edit13"), std::out_of_range);
  EXPECT_THROW(port.ReadField("ComboBox01"), std::out_of_range);
}

// Every control name is its own field, and a name that only looks like one
// is none; an effect names its control by the same text it was given.
TEST(MemoryPort, KnowsExactlyTheControlNames) {
  for (const bool selector : {false, true}) {
    for (int number = 1; number <= 12; ++number) {
      const std::string name = (selector ? "ComboBox" : "Edit") + std::to_string(number);
      const std::optional<FieldId> id = FieldByName(name);
      ASSERT_TRUE(id.has_value()) << name;
      EXPECT_EQ(id->selector, selector) << name;
      EXPECT_EQ(id->number, number) << name;
      TMemoryPort port;
      port.EnableField(name);
      EXPECT_EQ(port.Effects().at(0).field, name);
    }
  }
  // Near misses: an empty name, missing or zero numbers, leading zeros, wrong case, numbers past
  // 12, a misspelled prefix, and a trailing blank or extra character.
  for (const char* name : {"", "Edit", "Edit0", "Edit13", "Edit20", "Edit01", "edit1", "Edit1 ",
                           "Edix1", "ComboBox", "ComboBox0", "ComboBox13", "ComboBox01",
                           "ComboBoy1", "Combobox1", "ComboBox1x", "Edit:", "Edit1:"}) {
    EXPECT_FALSE(FieldByName(name).has_value()) << name;
  }
}

// The second run's empty Edit1 only prompts, so Edit4 keeps the first result and stays enabled.
TEST(MemoryPort, ResultFieldStaysEnabledAndKeepsTextAfterPrompt) {
  TMemoryPort port;
  port.SetDecimalSeparator(u',');
  port.SetText("Edit1", u"100");
  port.SetText("Edit2", u"50");
  CalcXc(port);
  port.SetText("Edit1", u"");
  CalcXc(port);
  EXPECT_TRUE(port.IsEnabled("Edit4"));
  EXPECT_EQ(port.Text("Edit4"), u"31830988,6183791");
}

// A written field reads back from its write effect; setting, writing again
// and a run of effects too long to index must all leave the latest text.
TEST(MemoryPort, FieldReadsItsLatestTextWhetherSetOrWritten) {
  TMemoryPort port;
  port.WriteField("Edit4", u"written once, longer than a short string");
  EXPECT_EQ(port.ReadField("Edit4"), u"written once, longer than a short string");
  port.SetText("Edit4", u"set");
  EXPECT_EQ(port.Text("Edit4"), u"set");
  port.WriteField("Edit4", u"written again");
  EXPECT_EQ(port.Text("Edit4"), u"written again");
  // Lengths run from 0 to 39, so the texts cross any short-string size. The two fields alternate,
  // so each must find its own latest write among many.
  for (int i = 0; i < 300; ++i) {
    const std::u16string text(static_cast<std::size_t>(i % 40),
                              u'0' + static_cast<char16_t>(i % 10));
    port.WriteField(i % 2 == 0 ? "Edit4" : "Edit6", text);
    EXPECT_EQ(port.Text(i % 2 == 0 ? "Edit4" : "Edit6"), text) << i;
  }
  // Two writes before the loop plus 300 in it; SetText adds no effect.
  EXPECT_EQ(port.Effects().size(), 302u);
  EXPECT_EQ(port.Effects()[0].text, u"written once, longer than a short string");
  EXPECT_EQ(port.Text("Edit1"), u"");
}

// The unit texts hold Cyrillic letters, not Latin look-alikes: М is U+041C and О is U+041E.
TEST(Units, ExactCodePoints) {
  EXPECT_EQ(units::kMegahertz[0], u'\u041C');
  EXPECT_EQ(units::kOhm[0], u'\u041E');
  EXPECT_EQ(units::kMegaohm, U("МОм"));
  EXPECT_EQ(units::kMicrohenry, U("мкГн"));
}

}  // namespace
}  // namespace reactance

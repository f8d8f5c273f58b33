// Huge and hostile field texts through the calculations: a text of several
// megabytes, NUL characters, lone surrogates and pasted line breaks each give
// their defined outcome. (How the reading time grows with the length is
// measured by bench/reading_bench.)
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <string_view>

#include "reactance/calculations.hpp"
#include "reactance/errors.hpp"
#include "reactance/field_port.hpp"
#include "reactance/number_text.hpp"
#include "reactance/units.hpp"

namespace reactance {
namespace {

constexpr std::size_t kMegabytes = 4u << 20;  // code units in a "huge" text

std::u16string Repeat(char16_t ch, std::size_t count) { return std::u16string(count, ch); }

std::u16string ConvertMessage(std::u16string_view text) {
  std::u16string message(1, u'\'');
  message.append(text).append(u"' is not a valid floating point value");
  return message;
}

// The texts of these tests are written with the separator ",".
class SeparatorComma : public ::testing::Test {
 protected:
  static constexpr char16_t kSeparator = u',';
};

// The first worked example (100 нФ, 50 Гц, Ом) with one field replaced.
struct XcCase {
  const char* name;
  std::function<std::u16string()> capacitance;
  std::function<std::u16string()> frequency;
  std::function<std::u16string()> capacitance_unit;
  // Exactly one outcome: a result text, or an error kind (with, for a
  // conversion error, the text it must quote).
  std::u16string result;
  std::string_view error;
  bool quotes_capacitance = false;
  bool quotes_frequency = false;
};

std::u16string Text(std::u16string_view text) { return std::u16string(text); }

class HugeAndHostileTexts : public SeparatorComma, public ::testing::WithParamInterface<XcCase> {};

TEST_P(HugeAndHostileTexts, CalcXcGivesItsDefinedOutcome) {
  const XcCase& c = GetParam();
  const std::u16string capacitance = c.capacitance ? c.capacitance() : Text(u"100");
  const std::u16string frequency = c.frequency ? c.frequency() : Text(u"50");
  TMemoryPort port;
  port.SetDecimalSeparator(kSeparator);
  port.SetText("Edit1", capacitance);
  port.SetText("ComboBox1", c.capacitance_unit ? c.capacitance_unit() : Text(units::kNanofarad));
  port.SetText("Edit2", frequency);
  port.SetText("ComboBox5", units::kHertz);
  port.SetText("Edit4", u"old");

  std::string_view kind;
  std::u16string message;
  try {
    CalcXc(port);
  } catch (const Exception& e) {
    kind = e.Kind();
    message = e.Message();
  }
  if (c.error.empty()) {
    EXPECT_EQ(kind, "");
    EXPECT_TRUE(port.IsEnabled("Edit4") || c.result.empty());
    EXPECT_TRUE(port.Text("Edit4") == c.result)
        << "result has " << port.Text("Edit4").size() << " code units";
  } else {
    EXPECT_EQ(kind, c.error);
    EXPECT_EQ(port.Text("Edit4"), u"old");
    EXPECT_TRUE(port.Effects().empty());
    if (c.quotes_capacitance) {
      EXPECT_TRUE(message == ConvertMessage(capacitance));
    }
    if (c.quotes_frequency) {
      EXPECT_TRUE(message == ConvertMessage(frequency));
    }
  }
}

const std::u16string kExample = u"31830,9886183791";

INSTANTIATE_TEST_SUITE_P(
    Texts, HugeAndHostileTexts,
    ::testing::Values(
        // Megabytes that read as an ordinary number.
        XcCase{
            "LeadingZeros", [] { return Repeat(u'0', kMegabytes) + u"100"; }, {}, {}, kExample, ""},
        XcCase{"SurroundingSpaces",
               [] { return Repeat(u' ', kMegabytes) + u"100" + Repeat(u' ', kMegabytes); },
               {},
               {},
               kExample,
               ""},
        XcCase{"ExponentLeadingZeros",
               {},
               [] { return u"5e" + Repeat(u'0', kMegabytes) + u"1"; },
               {},
               kExample,
               ""},
        // Megabytes of fraction digits: the digit string itself overflows, or the
        // value underflows to zero and the division faults.
        XcCase{"TrailingFractionZeros",
               [] { return u"100," + Repeat(u'0', kMegabytes); },
               {},
               {},
               u"",
               "EConvertError",
               true},
        XcCase{"TinyFraction",
               [] { return u"0," + Repeat(u'0', kMegabytes) + u"1"; },
               {},
               {},
               u"",
               "EZeroDivide"},
        XcCase{"HugeDigitString",
               [] { return Repeat(u'7', kMegabytes); },
               {},
               {},
               u"",
               "EConvertError",
               true},
        XcCase{"HugeFrequencyWithBadTail",
               {},
               [] { return Repeat(u'5', kMegabytes) + u"x"; },
               {},
               u"",
               "EConvertError",
               false,
               true},
        // A unit text of megabytes matches no unit: no capacitance result, and
        // "Ом" writes the empty result text.
        XcCase{"HugeUnitText", {}, {}, [] { return Repeat(u'\u0424', kMegabytes); }, u"", ""},
        // NUL, lone surrogates and pasted line breaks are no number characters.
        XcCase{"Nul",
               [] {
                 return std::u16string(
                     u"10\0"
                     u"0",
                     4);
               },
               {},
               {},
               u"",
               "EConvertError",
               true},
        XcCase{"NulAlone",
               [] { return std::u16string(1, u'\0'); },
               {},
               {},
               u"",
               "EConvertError",
               true},
        XcCase{"LoneHighSurrogate",
               [] { return Text(u"100") + char16_t(0xD800); },
               {},
               {},
               u"",
               "EConvertError",
               true},
        XcCase{"LoneLowSurrogate",
               [] { return char16_t(0xDFFF) + Text(u"100"); },
               {},
               {},
               u"",
               "EConvertError",
               true},
        XcCase{"PastedLineFeed", [] { return Text(u"100\n"); }, {}, {}, u"", "EConvertError", true},
        XcCase{"PastedCrLf", [] { return Text(u"100\r\n"); }, {}, {}, u"", "EConvertError", true},
        XcCase{"PastedTwoLines",
               {},
               [] { return Text(u"5\n0"); },
               {},
               u"",
               "EConvertError",
               false,
               true}),
    [](const ::testing::TestParamInfo<XcCase>& info) { return std::string(info.param.name); });

// The shapes above at growing sizes: each size reads, or fails, as the shape says.
TEST_F(SeparatorComma, HugeTextsOfEachShapeReadOrFailAtEverySize) {
  struct Shape {
    const char* name;
    std::u16string (*make)(std::size_t);
    bool valid;
  };
  const Shape shapes[] = {
      {"leading zeros", [](std::size_t n) { return Repeat(u'0', n) + u"1"; }, true},
      {"spaces", [](std::size_t n) { return Repeat(u' ', n) + u"1"; }, true},
      {"fraction zeros", [](std::size_t n) { return u"0," + Repeat(u'0', n) + u"1"; }, true},
      {"digits", [](std::size_t n) { return Repeat(u'7', n); }, false},
      {"bad last character", [](std::size_t n) { return Repeat(u'1', n) + u"x"; }, false},
  };
  for (const Shape& shape : shapes) {
    for (std::size_t n = 1u << 19; n <= (8u << 20); n <<= 2) {
      Extended value;
      EXPECT_EQ(TryParseNumberText(shape.make(n), kSeparator, value), shape.valid)
          << shape.name << " " << n;
    }
  }
}

}  // namespace
}  // namespace reactance

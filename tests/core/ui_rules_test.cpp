#include "reactance/ui_rules.hpp"

#include <gtest/gtest.h>

#include <exception>
#include <string>
#include <vector>

#include "reactance/error_report.hpp"
#include "reactance/errors.hpp"
#include "reactance/field_port.hpp"
#include "reactance/units.hpp"
#include "test_support.hpp"

namespace reactance {
namespace {

using testing_support::U;
using testing_support::Utf8;

TEST(ErrorDisplayText, FullStopOnlyAfterACodeUnitAboveTheFullStop) {
  const struct {
    const char* message;
    const char* shown;
  } cases[] = {
      {"Floating point division by zero", "Floating point division by zero."},
      {"Done.", "Done."},
      {"(x)", "(x)"},
      {"x!", "x!"},
      {"x-", "x-"},
      {"x,", "x,"},
      {"x'", "x'"},
      {"x?", "x?."},
      {"x/", "x/."},
      {"x:", "x:."},
      {"x1", "x1."},
      {"Ошибка", "Ошибка."},
      {"x ", "x "},
      {"x\n", "x\n"},
      {"", ""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Utf8(ErrorDisplayText(U(c.message))), c.shown) << c.message;
  }
  // A lone surrogate at the end is a code unit above "." like any other.
  EXPECT_EQ(ErrorDisplayText(u"x\xD800"), u"x\xD800.");
}

// The error in flight as both error displays describe it: the calculator's
// errors by their kind, other standard errors by their type's name, anything
// else as "Exception" without a message.
TEST(DescribeError, KindMessageAndWhereItWasRaised) {
  const auto described = [](auto raise) {
    try {
      raise();
    } catch (...) {
      return DescribeError(std::current_exception());
    }
    return ErrorDescription{};
  };
  const ErrorDescription convert = described([] { throw EConvertError::ForText(u"x"); });
  EXPECT_EQ(convert.kind, u"EConvertError");
  EXPECT_EQ(convert.message, u"'x' is not a valid floating point value");
  EXPECT_EQ(convert.address, nullptr);
  const ErrorDescription raised = described([] { Raise(EOutOfResources(u"none left")); });
  EXPECT_EQ(raised.kind, u"EOutOfResources");
#if !defined(__EMSCRIPTEN__)  // WebAssembly code has no address to record
  EXPECT_NE(raised.address, nullptr);
#endif
  const ErrorDescription range = described([] { FieldOrThrow("Edit13"); });
  EXPECT_EQ(range.kind, u"std::out_of_range");
  EXPECT_EQ(range.message, u"no such field: Edit13");
  const ErrorDescription other = described([] { throw 7; });
  EXPECT_EQ(other.kind, u"Exception");
  EXPECT_EQ(other.message, u"");
  EXPECT_EQ(ErrorDisplayTextFor(std::make_exception_ptr(EZeroDivide())),
            u"Floating point division by zero.");
}

// An error that says where it was raised is put in this program's own file;
// one that does not, at the fallback address.
TEST(DescribeError, StartupFailureTextLocatesTheRaisingCode) {
#if defined(__EMSCRIPTEN__)
  GTEST_SKIP() << "WebAssembly code lies in no module a box could name";
#endif
  std::exception_ptr error;
  try {
    Raise(EOutOfResources(u"none left"));
  } catch (...) {
    error = std::current_exception();
  }
  const std::u16string text = StartupFailureTextFor(error, nullptr, u"fallback");
  EXPECT_EQ(text.rfind(u"Exception EOutOfResources in module ", 0), 0u) << Utf8(text);
  EXPECT_EQ(text.find(u"fallback"), std::u16string::npos) << Utf8(text);
  EXPECT_NE(text.find(u"core_tests"), std::u16string::npos) << Utf8(text);
  EXPECT_TRUE(text.ends_with(u".\nnone left.\n")) << Utf8(text);
}

TEST(CentredOnDesktop, HalvesRoundedTowardsZeroAndNeverOffTheTopLeft) {
  EXPECT_EQ(CentredOnDesktop(0, 0, 800, 800, 406, 134), (WindowPosition{197, 333}));
  EXPECT_EQ(CentredOnDesktop(0, 0, 801, 801, 407, 135), (WindowPosition{197, 333}));
  // A desktop that starts left of and above the primary screen.
  EXPECT_EQ(CentredOnDesktop(-1280, -100, 3200, 1200, 400, 200), (WindowPosition{120, 400}));
  // A window larger than the desktop keeps its top-left corner on it.
  EXPECT_EQ(CentredOnDesktop(-10, 20, 300, 200, 406, 234), (WindowPosition{-10, 20}));
}

TEST(ShowsHint, OnlyTheFirstNineFields) {
  for (int i = 1; i <= 12; ++i) {
    const std::string name = "Edit" + std::to_string(i);
    EXPECT_EQ(ShowsHint(name), i <= 9) << name;
  }
  EXPECT_FALSE(ShowsHint("ComboBox1"));
  EXPECT_FALSE(ShowsHint("Button1"));
  EXPECT_FALSE(ShowsHint("Edit01"));
}

TEST(SiteLink, CaptionCapitalisedAddressInLowerCase) {
  EXPECT_EQ(SiteCaption(u"example.org"), u"Example.org");
  EXPECT_EQ(SiteHomePage(u"example.org"), u"http://example.org/");
  // A name given with capitals opens the same address; only ASCII changes case.
  EXPECT_EQ(SiteCaption(u"Example.ORG"), u"Example.ORG");
  EXPECT_EQ(SiteHomePage(u"Example.ORG"), u"http://example.org/");
  EXPECT_EQ(SiteCaption(u"\u0451x.org"), u"\u0451x.org");
  EXPECT_EQ(SiteCaption(u""), u"");
}

TEST(StartupFailureText, KindModuleEightHexDigitsAndMessage) {
  EXPECT_EQ(StartupFailureText(u"EOutOfResources", u"reactance", 0x1A2B,
                               u"Cannot create shell notification icon"),
            u"Exception EOutOfResources in module reactance at 00001A2B.\n"
            u"Cannot create shell notification icon.\n");
  // A message that ends in "." gains no second one; an empty one stays empty.
  EXPECT_EQ(StartupFailureText(u"Exception", u"m.exe", 0, u"Stopped."),
            u"Exception Exception in module m.exe at 00000000.\nStopped.\n");
  EXPECT_EQ(StartupFailureText(u"EConvertError", u"m", 0xFFFFFFFF, u""),
            u"Exception EConvertError in module m at FFFFFFFF.\n\n");
  // "?" is not a full stop here, unlike in the error display.
  EXPECT_EQ(StartupFailureText(u"E", u"m", 0xABC, u"Why?"),
            u"Exception E in module m at 00000ABC.\nWhy?.\n");
  // An offset beyond 32 bits keeps every digit.
  EXPECT_EQ(StartupFailureText(u"E", u"m", 0x123456789ULL, u"x"),
            u"Exception E in module m at 123456789.\nx.\n");
}

class SelectorCompletion : public ::testing::Test {
 protected:
  static std::vector<std::u16string_view> Listed(std::span<const Unit> group) {
    std::vector<std::u16string_view> items;
    for (const Unit& unit : group) {
      if (unit.listed) items.push_back(unit.text);
    }
    return items;
  }
  const std::vector<std::u16string_view> frequency_ = Listed(kFrequencyUnits);
  const std::vector<std::u16string_view> inductance_ = Listed(kInductanceUnits);
  const std::vector<std::u16string_view> reactance_ = Listed(kReactanceUnits);
};

TEST_F(SelectorCompletion, TypedCaseKeptRestSelectedFirstItemWins) {
  const struct {
    const char* name;
    const std::vector<std::u16string_view>* items;
    const char* text;
    std::size_t selection_start;
    std::size_t selection_length;
    const char* typed;
    const char* completed;
    int item;
    std::size_t rest_start;
  } cases[] = {
      {"к to кГц", &frequency_, "Гц", 0, 2, "к", "кГц", 1, 1},
      {"М to МГц", &frequency_, "Гц", 0, 2, "М", "МГц", 2, 1},
      {"м keeps its case", &frequency_, "Гц", 0, 2, "м", "мГц", 2, 1},
      {"first item wins", &inductance_, "нГн", 0, 3, "м", "мкГн", 1, 1},
      {"kept part and typed", &inductance_, "мкГн", 1, 3, "Г", "мГн", 2, 2},
      {"kept part in the typed case", &inductance_, "МкГн", 1, 3, "г", "Мгн", 2, 2},
      {"whole text searched at the caret", &reactance_, "к", 0, 0, "О", "кОм", 1, 2},
      {"a whole unit leaves nothing selected", &reactance_, "О", 1, 0, "м", "Ом", 0, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto edit = CompleteSelectorText(U(c.text), c.selection_start, c.selection_length,
                                           U(c.typed)[0], *c.items);
    ASSERT_TRUE(edit.has_value());
    EXPECT_EQ(Utf8(edit->text), c.completed);
    EXPECT_EQ(edit->item, c.item);
    EXPECT_EQ(edit->selection_start, c.rest_start);
    EXPECT_EQ(edit->selection_length, edit->text.size() - c.rest_start);
  }
}

TEST_F(SelectorCompletion, NoItemBeginsWithTheSearchText) {
  const struct {
    const char* name;
    const std::vector<std::u16string_view>* items;
    const char* text;
    std::size_t selection_start;
    std::size_t selection_length;
    const char* typed;
  } cases[] = {
      {"п is no listed inductance", &inductance_, "нГн", 0, 3, "п"},
      {"Latin k is not Cyrillic к", &frequency_, "Гц", 0, 2, "k"},
      {"caret inside, whole text searched", &reactance_, "Ом", 1, 0, "х"},
      {"longer than every item", &frequency_, "ГГц", 3, 0, "ц"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(CompleteSelectorText(U(c.text), c.selection_start, c.selection_length,
                                      U(c.typed)[0], *c.items))
        << c.name;
  }
  EXPECT_FALSE(CompleteSelectorText(u"", 0, 0, u'x', {}));
}

TEST_F(SelectorCompletion, LongTextsCompleteFromTheirKeptPart) {
  // A selection that starts early in a long text searches with the short part
  // before it; a long text with nothing selected finds nothing.
  const std::u16string long_text(300000, u'\u0413');
  const auto edit = CompleteSelectorText(long_text, 0, long_text.size(), u'\u043A', frequency_);
  ASSERT_TRUE(edit.has_value());
  EXPECT_EQ(edit->text, units::kKilohertz);
  EXPECT_FALSE(CompleteSelectorText(long_text, long_text.size(), 0, u'\u0446', frequency_));
  // A selection start past the end is taken as the end.
  EXPECT_FALSE(CompleteSelectorText(u"Гц", 5, 1, u'x', frequency_));
}

TEST(SelectorBackspace, SelectionElseCodeUnitBeforeTheCaret) {
  EXPECT_EQ(SelectorBackspace(3, 1, 2), (TextRange{1, 2}));  // the selection
  EXPECT_EQ(SelectorBackspace(2, 2, 0), (TextRange{1, 1}));  // before the caret
  EXPECT_EQ(SelectorBackspace(0, 0, 0), (TextRange{0, 0}));  // nothing at the start
}

TEST(SameLetterIgnoringCase, CasePairsOfTheUnitScriptsOnly) {
  const std::u16string_view pairs[] = {
      u"Aa",           u"Zz",           u"\u00C0\u00E0", u"\u0391\u03B1", u"\u00B5\u03BC",
      u"\u03A3\u03C2", u"\u0410\u0430", u"\u042F\u044F", u"\u0401\u0451", u"\u0413\u0433"};
  for (const std::u16string_view pair : pairs) {
    EXPECT_TRUE(SameLetterIgnoringCase(pair[0], pair[1])) << Utf8(pair);
    EXPECT_TRUE(SameLetterIgnoringCase(pair[1], pair[0])) << Utf8(pair);
  }
  const std::u16string_view others[] = {u"\u00D7\u00F7", u"@`",           u"[{",
                                        u"k\u043A",      u"\u0413\u0491", u"\u0410A"};
  for (const std::u16string_view pair : others) {
    EXPECT_FALSE(SameLetterIgnoringCase(pair[0], pair[1])) << Utf8(pair);
  }
}

}  // namespace
}  // namespace reactance

#include "driver.hpp"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

namespace reactance::cli {
namespace {

struct Outcome {
  int status;
  std::string out;
  std::string err;
};

Outcome Drive(std::vector<const char*> args, const std::string& input = "",
              char16_t locale_separator = u'.') {
  args.insert(args.begin(), "reactance-cli");
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status =
      Run(static_cast<int>(args.size()), args.data(), locale_separator, in, out, err);
  return {status, out.str(), err.str()};
}

TEST(Driver, CalculationsPrintEffectsInOrder) {
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* out;
  };
  const Case cases[] = {
      {{"--separator=,", "CalcXc", "Edit1=100", "ComboBox1=нФ", "Edit2=50", "ComboBox9=кОм"},
       0,
       "EnableField Edit4\nWriteField Edit4 31,8309886183791\n"},
      {{"CalcXL", "Edit8=50"}, 0, "ShowPrompt Введите данные\nWriteField Edit9 \n"},
      {{"CalcC", "Edit3=1000", "Edit5=0"}, 1, "EZeroDivide: Floating point division by zero\n"},
      {{"CalcXc", "Edit1=12,5", "Edit2=50"},
       1,
       "EConvertError: '12,5' is not a valid floating point value\n"},
      {{"--separator=,", "CalcL", "Edit10=100", "Edit11=50", "ComboBox4=пГн"},
       0,
       "WriteField Edit12 318309886183,791\nEnableField Edit12\n"},
      {{"CalcL", "Edit10=x=1", "Edit11=50", "ComboBox12=ohm"},
       0,
       "WriteField Edit12 0\nEnableField Edit12\n"},
  };
  for (const Case& c : cases) {
    const Outcome o = Drive(c.args);
    EXPECT_EQ(o.status, c.status) << c.args[0] << " " << c.args[1];
    EXPECT_EQ(o.out, c.out);
    EXPECT_EQ(o.err, "");
  }
}

TEST(Driver, LocaleSeparatorUnlessOverridden) {
  EXPECT_EQ(Drive({"parse", "0,5"}, "", u',').out, "3FFE8000000000000000 0,5\n");
  EXPECT_EQ(Drive({"--separator=.", "parse", "0.5"}, "", u',').out, "3FFE8000000000000000 0.5\n");
}

TEST(Driver, ParseAndFormat) {
  EXPECT_EQ(Drive({"parse", "-2.5e-1"}).out, "BFFD8000000000000000 -0.25\n");
  const Outcome bad = Drive({"parse", " 1 000"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "EConvertError: ' 1 000' is not a valid floating point value\n");
  EXPECT_EQ(Drive({"format", "4001c90fdaa22168c235"}).out, "6.28318530717959\n");
  EXPECT_EQ(Drive({"format", "7FFF8000000000000000"}).out, "INF\n");
}

TEST(Driver, UsageErrorsExitWithTwoAndOneLineOnStderr) {
  const std::vector<std::vector<const char*>> cases = {
      {},
      {"CalcXY"},
      {"CalcXc", "Edit13=1"},
      {"CalcXc", "Edit1"},
      {"CalcXc", "Edit1=\xC3\x28"},  // invalid UTF-8
      {"--separator=,,", "parse", "1"},
      {"parse"},
      {"format", "4001C90FDAA22168C23"},
      {"format", "4001C90FDAA22168C23G"},
      {"--batch", "extra"},
  };
  for (const auto& args : cases) {
    const Outcome o = Drive(args);
    EXPECT_EQ(o.status, 2) << (args.empty() ? "" : args.back());
    EXPECT_EQ(o.out, "");
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
}

TEST(Driver, HelpAndVersion) {
  EXPECT_NE(Drive({"--help"}).out.find("reactance-cli [--separator=C] CALC"), std::string::npos);
  EXPECT_EQ(Drive({"--version"}).out.rfind("reactance-cli ", 0), 0u);
}

TEST(Driver, BatchGoesOnPastAMalformedLine) {
  const std::string input =
      R"({"op":"CalcXc","separator":",","fields":{"Edit1":"100","ComboBox1":"нФ","Edit2":"50"}})"
      "\n"
      R"({"op":"CalcXc","fields":{"Edit1":)"
      "\n"
      "\n"
      R"({"op":"CalcL","fields":{"Edit10":"1","Edit11":"0"}})"
      "\n"
      R"({"op":"CalcL","fields":{"Edit99":"1"}})"
      "\n"
      R"({"op":"parse","separator":",","text":"1,5e2"})"
      "\n"
      R"({"op":"parse","text":"x"})"
      "\n"
      R"({"op":"format","bits":"4001C90FDAA22168C235","separator":","})"
      "\n"
      R"({"op":"format","bits":"zz"})"
      "\n"
      R"({"op":"CalcC","separator":",,"})"
      "\n";
  const Outcome o = Drive({"--batch"}, input);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(
      o.out,
      R"({"effects":[["EnableField","Edit4"],["WriteField","Edit4","31830,9886183791"]],"error":null})"
      "\n"
      R"({"error":{"kind":"BadRequest","message":"not a JSON object on one line"}})"
      "\n"
      R"({"effects":[],"error":{"kind":"EZeroDivide","message":"Floating point division by zero"}})"
      "\n"
      R"({"error":{"kind":"BadRequest","message":"unknown field name: Edit99"}})"
      "\n"
      R"({"bits":"40069600000000000000","text":"150"})"
      "\n"
      R"({"error":{"kind":"EConvertError","message":"'x' is not a valid floating point value"}})"
      "\n"
      R"({"text":"6,28318530717959"})"
      "\n"
      R"({"error":{"kind":"BadRequest","message":"\"bits\" must be 20 hex digits"}})"
      "\n"
      R"({"error":{"kind":"BadRequest","message":"\"separator\" must be one character"}})"
      "\n");
}

}  // namespace
}  // namespace reactance::cli

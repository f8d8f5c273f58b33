/*
 * Drives the command-line front end through Run, with string streams for standard input, output
 * and error, and through AnswerBatchLine for single JSON request lines. The tests check exit
 * statuses (0 when done, 1 when the request ends in an error, 2 for a usage mistake, 3 for a
 * failed write), the exact text of each answer, and that batch mode gives one answer for each
 * line. Three stream buffers model an output that runs out of room, input that never ends and
 * input cut off by a stop flag. These let the driver's failure and stop paths run without real
 * pipes or signals.
 */
#include "driver.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <streambuf>
#include <vector>

namespace reactance::cli {
namespace {

// What one run left behind: its exit status and everything written to standard output and standard
// error.
struct Outcome {
  int status;
  std::string out;
  std::string err;
};

// Runs the driver as a command line would. The program name goes in front as argv[0], input feeds
// standard input, and locale_separator is the regional decimal separator the driver starts with.
Outcome Drive(std::vector<const char*> args, const std::string& input = "",
              char16_t locale_separator = u'.') {
  args.insert(args.begin(), "reactance-cli");
  std::istringstream in(input);
  std::ostringstream out, err;
  const int status =
      Run(static_cast<int>(args.size()), args.data(), locale_separator, in, out, err);
  return {status, out.str(), err.str()};
}

// Each case checks the status and the whole printed sequence of effects, one per line as kind,
// field and text. A failed calculation prints kind and message to standard output with status 1,
// and standard error stays empty.
TEST(Driver, CalculationsPrintEffectsInOrder) {
  struct Case {
    std::vector<const char*> args;
    int status;
    const char* out;
  };
  // Without --separator, Drive's default '.' makes "12,5" unreadable. In the last case the
  // argument splits at its first '=' only, so Edit10 gets the text x=1, which is never read: the
  // unit ohm matches no listed unit and the result is 0.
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

// The third argument is the locale's separator and --separator replaces it; the value's text is
// printed back with whichever separator is in force.
TEST(Driver, LocaleSeparatorUnlessOverridden) {
  EXPECT_EQ(Drive({"parse", "0,5"}, "", u',').out, "3FFE8000000000000000 0,5\n");
  EXPECT_EQ(Drive({"--separator=.", "parse", "0.5"}, "", u',').out, "3FFE8000000000000000 0.5\n");
}

// Each batch line is read with its own separator, or else the driver's: never
// with the one an earlier line named.
TEST(Driver, BatchLineWithoutASeparatorIsNotReadWithThePreviousLines) {
  const std::string input =
      R"({"op":"parse","separator":",","text":"0,5"})"
      "\n"
      R"({"op":"parse","text":"0,5"})"
      "\n"
      R"({"op":"CalcXc","separator":",","fields":{"Edit1":"100","Edit2":"50"}})"
      "\n"
      R"({"op":"CalcXc","fields":{"Edit1":"100","Edit2":"50"}})"
      "\n"
      R"({"op":"format","separator":",","bits":"3FFE8000000000000000"})"
      "\n"
      R"({"op":"format","bits":"3FFE8000000000000000"})"
      "\n";
  const Outcome o = Drive({"--batch"}, input);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(
      o.out,
      R"({"bits":"3FFE8000000000000000","text":"0,5"})"
      "\n"
      R"({"error":{"kind":"EConvertError","message":"'0,5' is not a valid floating point value"}})"
      "\n"
      R"({"effects":[["EnableField","Edit4"],["WriteField","Edit4","31830988,6183791"]],"error":null})"
      "\n"
      R"({"effects":[["EnableField","Edit4"],["WriteField","Edit4","31830988.6183791"]],"error":null})"
      "\n"
      R"({"text":"0,5"})"
      "\n"
      R"({"text":"0.5"})"
      "\n");
}

// parse prints the value's bits as 20 hex digits and then its text written back; format takes 20
// hex digits in either case and prints the text. A blank-grouped text such as " 1 000" is not a
// number.
TEST(Driver, ParseAndFormat) {
  EXPECT_EQ(Drive({"parse", "-2.5e-1"}).out, "BFFD8000000000000000 -0.25\n");
  const Outcome bad = Drive({"parse", " 1 000"});
  EXPECT_EQ(bad.status, 1);
  EXPECT_EQ(bad.out, "EConvertError: ' 1 000' is not a valid floating point value\n");
  EXPECT_EQ(Drive({"format", "4001c90fdaa22168c235"}).out, "6.28318530717959\n");
  EXPECT_EQ(Drive({"format", "7FFF8000000000000000"}).out, "INF\n");
}

// Each list is wrong in its own way: no command, an unknown command, an unknown field, a field
// without '=', bad UTF-8, a two-character separator, parse without a text, 19 hex digits, a
// non-hex digit, an argument after --batch, a zero or suffixed --max-line, a line feed in a field
// name, and a field named twice.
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
      {"--max-line=0", "--batch"},
      {"--max-line=12k", "--batch"},
      {"CalcXc", "Edit1\n=1"},
      {"CalcXc", "Edit1=1", "Edit2=50", "Edit1=100"},
  };
  for (const auto& args : cases) {
    const Outcome o = Drive(args);
    // args.back() labels the failing case; the empty list has no last argument, so it gets an
    // empty label.
    EXPECT_EQ(o.status, 2) << (args.empty() ? "" : args.back());
    EXPECT_EQ(o.out, "");
    // Exactly one line on standard error, whatever the mistake.
    EXPECT_EQ(std::count(o.err.begin(), o.err.end(), '\n'), 1) << o.err;
  }
}

// A duplicate is refused before any calculation: with status 2 on the command line, and as a
// BadRequest answer in a batch line. AnswerBatchLine returns the answer without its line feed.
TEST(Driver, RepeatedFieldIsRefusedInBothModes) {
  const Outcome o = Drive({"CalcXc", "Edit1=1", "Edit1=100", "Edit2=50"});
  EXPECT_EQ(o.status, 2);
  EXPECT_EQ(o.err, "reactance-cli: duplicate field name: Edit1\n");
  EXPECT_EQ(
      AnswerBatchLine(R"({"op":"CalcXc","fields":{"Edit1":"1","Edit1":"100","Edit2":"50"}})", u'.'),
      R"({"error":{"kind":"BadRequest","message":"duplicate field name: Edit1"}})");
  // A field and its unit selector are two fields.
  EXPECT_EQ(Drive({"CalcXc", "Edit1=1", "ComboBox1=пФ", "Edit2=50"}).status, 0);
}

TEST(Driver, HelpAndVersion) {
  const std::string help = Drive({"--help"}).out;
  for (const char* part :
       {"reactance-cli [OPTION]... CALC", "--separator=C", "--max-line=N", "--short-messages",
        "\\uHHHH", "3 the output could not be written",
        "CalcL   Edit10 ComboBox12, Edit11 ComboBox8 -> result Edit12 ComboBox4"}) {
    EXPECT_NE(help.find(part), std::string::npos) << part;
  }
  // rfind from position 0 can only match at the start, so this checks that the version line begins
  // with the program name.
  EXPECT_EQ(Drive({"--version"}).out.rfind("reactance-cli ", 0), 0u);
}

// Every line gets exactly one answer, and the run still exits 0. This holds for a cut-off object,
// a blank line ending in CR LF, a calculation error, an unknown field, bad bits and a bad
// separator. A calculation answers with its effects and "error":null, or with the effects made so
// far beside the error, here none.
TEST(Driver, BatchAnswersEveryLineOnceEvenMalformedOrBlank) {
  const std::string input =
      R"({"op":"CalcXc","separator":",","fields":{"Edit1":"100","ComboBox1":"нФ","Edit2":"50"}})"
      "\n"
      R"({"op":"CalcXc","fields":{"Edit1":)"
      "\n"
      " \r\n"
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
      R"({"error":{"kind":"BadRequest","message":"a blank line holds no request"}})"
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

// A separator that is a digit, 'e', 'E' or a control character, U+0085 included, would change how
// texts such as 1E15 read. On the command line it exits 2; in JSON it is refused even when given
// as an escape for NUL, DEL or a lone surrogate.
TEST(Driver, SeparatorThatWouldChangeTheNumberRulesIsRefused) {
  for (const char* separator : {"--separator=E", "--separator=e", "--separator=5",
                                "--separator=\x01", "--separator=\x7F", "--separator=\xC2\x85"}) {
    const Outcome o = Drive({separator, "parse", "1E15"});
    EXPECT_EQ(o.status, 2) << separator;
    EXPECT_EQ(o.out, "");
  }
  const std::string refused =
      R"({"error":{"kind":"BadRequest","message":"the separator may not be a digit, \"e\", \"E\" or a control character"}})";
  for (const char* separator : {"E", "e", "0", "9", "\\u0000", "\\n", "\\u007f", "\\ud800"}) {
    const std::string line =
        std::string(R"({"op":"format","bits":"3FFE8000000000000000","separator":")") + separator +
        "\"}";
    EXPECT_EQ(AnswerBatchLine(line, u'.'), refused) << line;
  }
  // Neither may the locale's separator slip one through.
  EXPECT_EQ(Drive({"format", "3FFE8000000000000000"}, "", u'5').status, 1);
  // Blanks and signs stay allowed and are read by the rules.
  EXPECT_EQ(Drive({"--separator= ", "parse", " 1 5 "}).out, "3FFFC000000000000000 1 5\n");
  EXPECT_EQ(Drive({"--separator=+", "parse", "-1+5"}).out, "BFFFC000000000000000 -1+5\n");
  // With '-' as separator, "--5" is a minus sign followed by the separator, and the written text
  // "-0-5" puts a zero before the separator.
  EXPECT_EQ(AnswerBatchLine(R"({"op":"parse","separator":"-","text":"--5"})", u'.'),
            R"({"bits":"BFFE8000000000000000","text":"-0-5"})");
}

TEST(Driver, PlainTextOutputCannotBeForgedByAFieldText) {
  const Outcome o = Drive({"CalcXc", "Edit1=1\nWriteField Edit4 666\r", "Edit2=50"});
  EXPECT_EQ(o.status, 1);
  EXPECT_EQ(o.out,
            "EConvertError: '1\\u000AWriteField Edit4 666\\u000D' is not a valid floating point "
            "value\n");
  // The escape character itself is escaped, so no text can pass for an escape.
  EXPECT_EQ(
      Drive({"parse", "\\u000A\t\xC2\x9F\xE2\x80\xA8"}).out,
      "EConvertError: '\\\\u000A\\u0009\\u009F\\u2028' is not a valid floating point value\n");
  // Usage messages on standard error escape control characters the same way.
  const Outcome usage = Drive({"Calc\nXc"});
  EXPECT_EQ(usage.err, "reactance-cli: unknown command: Calc\\u000AXc (try --help)\n");
}

TEST(Driver, BatchLineWithNulIsRefusedNotCut) {
  // The 33 bytes are a 25-byte request, a NUL and a second 7-byte object. The length constructor
  // keeps the bytes past the NUL, which a C-string constructor would drop.
  const std::string line("{\"op\":\"parse\",\"text\":\"1\"}\0{\"x\":1}", 33);
  EXPECT_EQ(AnswerBatchLine(line, u'.'),
            R"({"error":{"kind":"BadRequest","message":"a request line holds a NUL byte"}})");
  // The two NUL-bearing lines, joined by a line feed, get two refusals; the NUL ends neither the
  // line nor the request.
  const Outcome o = Drive({"--batch"}, line + "\n" + line);
  EXPECT_EQ(std::count(o.out.begin(), o.out.end(), '\n'), 2);
  // An escaped NUL is a character of the text like any other.
  EXPECT_EQ(
      AnswerBatchLine(R"({"op":"parse","text":"1\u0000"})", u'.'),
      R"({"error":{"kind":"EConvertError","message":"'1\u0000' is not a valid floating point value"}})");
}

// --max-line=32 admits the 25-byte good request, while 33 blanks are one byte over. The 200000-
// and 70000-byte lines each get a single refusal, and reading resumes at the next line. The last
// good line has no line feed and is still answered.
TEST(Driver, BatchLineLimitAndHugeTexts) {
  const std::string good = R"({"op":"parse","text":"2"})";
  const std::string answer = R"({"bits":"40008000000000000000","text":"2"})";
  const std::string too_long =
      R"({"error":{"kind":"BadRequest","message":"a request line is longer than 32 bytes"}})";
  // Over-long lines of every length around the reader's chunk, last line without a feed.
  const std::string input = good + "\n" + std::string(33, ' ') + "\n" + good + "\n" +
                            std::string(200000, 'x') + "\n" + good + "\n" +
                            std::string(70000, 'y') + "\n" + good;
  const Outcome o = Drive({"--max-line=32", "--batch"}, input);
  EXPECT_EQ(o.status, 0);
  EXPECT_EQ(o.out, answer + "\n" + too_long + "\n" + answer + "\n" + too_long + "\n" + answer +
                       "\n" + too_long + "\n" + answer + "\n");

  // A megabyte text is quoted whole: the answer is data, the line limit bounds it.
  std::string text(1000001, '7');
  // An x as the first character makes the text unreadable, so the whole megabyte comes back
  // quoted. AnswerBatchLine on its own applies no line limit.
  text[0] = 'x';
  EXPECT_EQ(AnswerBatchLine(R"({"op":"parse","text":")" + text + "\"}", u'.'),
            R"({"error":{"kind":"EConvertError","message":"')" + text +
                R"(' is not a valid floating point value"}})");
}

// Counted in UTF-16 units the message is 10039 long, and the emoji takes units 240 and 241. The
// shortened form keeps the first 239 units, so the pair is not split, and the last 80. That leaves
// 10039 minus 239 minus 80, which is 9720 units out.
TEST(Driver, MessagesComeWholeUnlessShortenedOnRequest) {
  // A 10,000-character field text, with a character outside the BMP where a
  // shortening would cut.
  const std::string text = std::string(238, '1') + "\xF0\x9F\x98\x80" + std::string(9761, '2');
  const std::string message = "'" + text + "' is not a valid floating point value";
  const std::string field = "Edit1=" + text;
  // Without --short-messages the message comes whole on the command line, from AnswerBatchLine,
  // and through --batch.
  const Outcome args = Drive({"CalcXc", field.c_str(), "Edit2=50"});
  EXPECT_EQ(args.status, 1);
  EXPECT_EQ(args.out, "EConvertError: " + message + "\n");
  const std::string line = R"({"op":"CalcXc","fields":{"Edit1":")" + text + R"(","Edit2":"50"}})";
  const std::string whole =
      R"({"effects":[],"error":{"kind":"EConvertError","message":")" + message + "\"}}";
  EXPECT_EQ(AnswerBatchLine(line, u'.'), whole);
  EXPECT_EQ(Drive({"--batch"}, line + "\n").out, whole + "\n");

  // --short-messages keeps the start and the end, whole characters only.
  const std::string shortened = message.substr(0, 239) +
                                "\u2026 (9720 characters left out) \u2026" +
                                message.substr(message.size() - 80);
  const Outcome short_args = Drive({"--short-messages", "CalcXc", field.c_str(), "Edit2=50"});
  EXPECT_EQ(short_args.out, "EConvertError: " + shortened + "\n");
  EXPECT_EQ(Drive({"--short-messages", "--batch"}, line + "\n").out,
            R"({"effects":[],"error":{"kind":"EConvertError","message":")" + shortened + "\"}}\n");
}

TEST(Driver, JsonAnswersEscapeUnicodeLineBreaks) {
  // Raw and escaped in the request alike; other characters beyond ASCII stay as they are.
  EXPECT_EQ(
      AnswerBatchLine("{\"op\":\"parse\",\"text\":\"\xE2\x80\xA8\\u2029\xC2\x85\xC2\xA0\xE2\x80\xA7"
                      "\xE2\x80\xAA\xD0\x96\\u007f\"}",
                      u'.'),
      "{\"error\":{\"kind\":\"EConvertError\",\"message\":\"'"
      "\\u2028\\u2029\\u0085\xC2\xA0\xE2\x80\xA7"
      "\xE2\x80\xAA\xD0\x96\x7F' is not a valid floating point value\"}}");
}

// Anything beyond strict JSON is refused as not JSON. That covers a trailing comma, text after the
// object, single quotes, an unknown escape, a leading zero, a raw tab inside a string and a
// no-break space after the object.
TEST(Driver, JsonRequestsAreReadStrictly) {
  const std::string not_json =
      R"({"error":{"kind":"BadRequest","message":"not a JSON object on one line"}})";
  for (const char* line :
       {R"({"op":"parse","text":"1",})", R"({"op":"parse","text":"1"} x)",
        R"({"op":"parse","text":'1'})", R"({"op":"parse","text":"\x"})",
        R"({"op":"parse","text":"1","n":01})", R"({"op":"parse","n":[1,]})",
        "{\"op\":\"parse\",\"text\":\"1\t\"}", "{\"op\":\"parse\",\"text\":\"1\"}\xC2\xA0"}) {
    EXPECT_EQ(AnswerBatchLine(line, u'.'), not_json) << line;
  }
  // Malformed UTF-8 has its own answer: an overlong form, an encoded surrogate, a code point past
  // U+10FFFF, a sequence cut at the end, a 0xFF byte, a lone continuation byte and a cut two-byte
  // letter.
  const std::string not_utf8 =
      R"({"error":{"kind":"BadRequest","message":"a request line is not UTF-8"}})";
  for (const char* line :
       {"{\"op\":\"parse\",\"text\":\"\xC0\xB1\"}",          // overlong
        "{\"op\":\"parse\",\"text\":\"\xED\xA0\x80\"}",      // a surrogate
        "{\"op\":\"parse\",\"text\":\"\xF4\x90\x80\x80\"}",  // beyond U+10FFFF
        "{\"op\":\"parse\",\"text\":\"1\"}\xE2\x80",         // cut short at the end
        "{\"op\":\"parse\",\"\xFF\":1,\"text\":\"1\"}", "\x80{}", "\xD0\x96 \xD0"}) {
    EXPECT_EQ(AnswerBatchLine(line, u'.'), not_utf8) << line;
  }
  struct Case {
    const char* line;
    const char* answer;
  };
  const Case cases[] = {
      {R"( { "o\u0070" : "parse" , "x":[{"a":[true,false,null,-1.5e+3]}], "text" : "1" } )",
       R"({"bits":"3FFF8000000000000000","text":"1"})"},
      {R"({"op":"parse","text":"1","op":"parse"})",
       R"({"error":{"kind":"BadRequest","message":"duplicate key: op"}})"},
      {R"({"op":"CalcL","fields":{"Edit10":"1","Edit10":"2"}})",
       R"({"error":{"kind":"BadRequest","message":"duplicate field name: Edit10"}})"},
      {R"({"op":"CalcL","fields":{"Edit10":1}})",
       R"({"error":{"kind":"BadRequest","message":"field texts must be strings"}})"},
      {R"({"op":"CalcL","fields":[]})",
       R"({"error":{"kind":"BadRequest","message":"\"fields\" must be an object"}})"},
      {R"({"op":"Calc\"L\n"})",
       R"({"error":{"kind":"BadRequest","message":"unknown op: Calc\"L\n"}})"},
      {R"({"op":7})", R"({"error":{"kind":"BadRequest","message":"\"op\" must be a string"}})"},
      {R"(["op"])", R"({"error":{"kind":"BadRequest","message":"a request is a JSON object"}})"},
      {R"({"op":"parse","text":"\u0031\u0030"})", R"({"bits":"4002A000000000000000","text":"10"})"},
      {R"({"op":"CalcXc","fields":{"Edit1":"1","ComboBox1":"\u043d\u0424","Edit2":"\ud83d\ude00"}})",
       R"({"effects":[],"error":{"kind":"EConvertError","message":"'😀' is not a valid floating point value"}})"},
  };
  for (const Case& c : cases) EXPECT_EQ(AnswerBatchLine(c.line, u'.'), c.answer) << c.line;
}

// An output that takes `room` bytes and then fails, like a full disk or a
// pipe whose reader has gone.
class FailingOutput : public std::streambuf {
 public:
  explicit FailingOutput(std::size_t room) : room_(room) {}

 protected:
  // std::streambuf starts with no put area, so every written character comes through overflow.
  // Each one takes a byte of room, and once room is 0, eof marks the write as failed.
  int_type overflow(int_type c) override {
    if (room_ == 0) return traits_type::eof();
    --room_;
    return c;
  }

 private:
  std::size_t room_;
};

// Requests without end (for a test), counting how many were taken.
class EndlessInput : public std::streambuf {
 public:
  // Lines handed out so far, read by the test after the run.
  std::size_t lines = 0;

 protected:
  // Each refill presents one whole 26-byte request line; sizeof line_ - 1 leaves out the array's
  // terminating NUL.
  int_type underflow() override {
    if (lines == 100000) return traits_type::eof();  // enough to show it never stops
    ++lines;
    setg(line_, line_, line_ + sizeof line_ - 1);
    return traits_type::to_int_type(line_[0]);
  }

 private:
  char line_[27] = R"({"op":"parse","text":"1"})"
                   "\n";
};

// With 0, 10 or 100000 bytes of room, batch mode must stop with status 3 and one message once a
// write fails, and must stop reading soon after instead of draining the endless input.
TEST(Driver, FailedWriteEndsTheRunWithItsOwnStatus) {
  for (std::size_t room : {0, 10, 100000}) {
    FailingOutput output(room);
    EndlessInput input;
    std::istream in(&input);
    std::ostream out(&output);
    std::ostringstream err;
    const char* batch[] = {"reactance-cli", "--batch"};
    EXPECT_EQ(cli::Run(2, batch, u'.', in, out, err), 3) << room;
    EXPECT_EQ(err.str(), "reactance-cli: cannot write the output\n");
    // At room 0 fewer than 10 lines may have been taken.
    EXPECT_LT(input.lines, room + 10);  // stopped reading soon after

    // The output has no room left after the first run, so even a single parse fails to write and
    // exits 3.
    std::ostream out2(&output);
    std::ostringstream err2;
    const char* parse[] = {"reactance-cli", "parse", "1"};
    EXPECT_EQ(cli::Run(3, parse, u'.', in, out2, err2), 3);
    EXPECT_EQ(err2.str(), "reactance-cli: cannot write the output\n");
  }
}

// Whole requests, then half of one as a stop signal comes (as from a signal
// handler while the driver waits for the rest).
class InputStoppedMidLine : public std::streambuf {
 public:
  explicit InputStoppedMidLine(StopFlag& stop) : stop_(stop) {}
  std::size_t reads = 0;

 protected:
  // Once stop_ is set, every read ends the input. The 50th refill sets it and offers only the
  // first 10 bytes of the line, so the driver holds a partial line when input ends.
  int_type underflow() override {
    if (stop_) return traits_type::eof();
    if (++reads == 50) {
      // Sets the flag in the middle of a read, as an asynchronous stop would.
      stop_ = 15;
      setg(line_, line_, line_ + 10);
    } else {
      setg(line_, line_, line_ + sizeof line_ - 1);
    }
    return traits_type::to_int_type(line_[0]);
  }

 private:
  StopFlag& stop_;
  char line_[27] = R"({"op":"parse","text":"1"})"
                   "\n";
};

TEST(Driver, StopEndsTheBatchAfterTheAnswerInHandWithoutTheUnfinishedLine) {
  StopFlag stop = 0;
  InputStoppedMidLine input(stop);
  std::istream in(&input);
  std::ostringstream out, err;
  const char* batch[] = {"reactance-cli", "--batch"};
  // Run takes the stop flag's address as its last argument. A stop is a normal end with status 0:
  // the 49 complete requests are answered, and the 10-byte fragment is neither answered nor
  // reported.
  EXPECT_EQ(cli::Run(2, batch, u'.', in, out, err, &stop), 0);
  std::string want;
  for (int i = 0; i < 49; ++i) want += "{\"bits\":\"3FFF8000000000000000\",\"text\":\"1\"}\n";
  EXPECT_EQ(out.str(), want);
  EXPECT_EQ(err.str(), "");
}

}  // namespace
}  // namespace reactance::cli

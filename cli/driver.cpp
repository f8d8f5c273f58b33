/*
 * Command-line entry point. Run reads the leading options and then either prints help or the
 * version, answers one request built from the arguments as plain text, or hands over to batch
 * mode. Batch mode reads lines through LineReader and answers each with exactly one JSON line. A
 * MemoryReserve is held for the whole run so that running out of memory can still be reported:
 * memory-failure answers are ready-made strings, and the reserve is set aside again after each
 * one. Usage mistakes are thrown as UsageError and turned into kUsageError, and failed writes into
 * kInputOutputError.
 */
#include "driver.hpp"

#include <charconv>
#include <cstdlib>
#include <istream>
#include <limits>
#include <new>
#include <ostream>
#include <vector>

#include "answer.hpp"
#include "json_request.hpp"
#include "line_reader.hpp"
#include "reactance/extended_hex.hpp"
#include "reactance/field_port.hpp"
#include "reactance/tabs.hpp"
#include "reactance/utf.hpp"

#ifndef REACTANCE_VERSION
#define REACTANCE_VERSION "unknown"
#endif

namespace reactance::cli {
namespace {

constexpr std::string_view kUsage = R"(Usage:
  reactance-cli [OPTION]... CALC [NAME=TEXT]...
  reactance-cli [OPTION]... parse TEXT
  reactance-cli [OPTION]... format HEX20
  reactance-cli [OPTION]... --batch
  reactance-cli --help | --version

CALC is CalcXc, CalcC, CalcXL or CalcL. The run starts from the main window's
start state (fields empty, selectors at their start units, result fields
disabled), sets each NAME (Edit1..Edit12, ComboBox1..ComboBox12) to TEXT, runs
the calculation and prints its effects one a line: "WriteField NAME TEXT",
"EnableField NAME", "ShowPrompt TEXT"; an error ends with "KIND: MESSAGE".
parse prints the value as 20 hex digits (sign and exponent, then significand)
and its written form; format writes a value given as 20 hex digits.
The fields of each calculation, by value and unit selector:
)";

constexpr std::string_view kHelp = R"(
In this plain-text output a backslash is written \\ and each control character
(U+0000-U+001F, U+007F-U+009F, U+2028, U+2029) as \uHHHH, so that every line is
one effect. Messages come whole (see --short-messages).

--batch reads one JSON request a line from standard input and answers each
line with exactly one line, e.g.
  {"op":"CalcXc","separator":",","fields":{"Edit1":"100"}}
  {"op":"parse","text":"1,5"}
  {"op":"format","bits":"4001C90FDAA22168C235"}
A blank, malformed, over-long or non-UTF-8 line, or one holding a NUL byte, is
answered {"error":{"kind":"BadRequest","message":...}}; a request that runs
out of memory is answered with the kind "OutOfMemory". Strings in answers
escape U+0085, U+2028 and U+2029 too, so that no reader sees a line break in
them. Answers are flushed whenever the driver waits for input, and each line
is written whole: SIGTERM, SIGINT or SIGHUP ends the run after the answer in
hand (a second one at once) with the signal's own status (128+N in a shell).

Options:
  --separator=C   the decimal separator; any one character but a digit, "e",
                  "E" or a control character. Default: the locale's (LC_ALL,
                  LC_NUMERIC, LANG), or "." when that is not one character.
  --max-line=N    the longest --batch line in bytes (default 4194304).
  --short-messages
                  for people reading the output: a message longer than 400
                  characters keeps only its start and end.

Exit status: 0 done (or ended at the prompt), 1 calculation error, 2 usage
error, 3 the output could not be written (or the input read, or memory ran
out); a line on standard error says which, and reading stops.

Example:
  reactance-cli --separator=, CalcXc Edit1=100 ComboBox1=нФ Edit2=50
)";

// Puts one row per tab between the usage text and kHelp. Each calculation name is padded to 8
// columns, so "CalcC" gets three spaces.
std::string HelpText() {
  std::string help(kUsage);
  for (const Tab& tab : kTabs) {
    const auto pair = [&help](const TabInput& input) {
      help.append(input.field).append(" ").append(input.selector);
    };
    help.append("  ").append(tab.calculation.name).append(8 - tab.calculation.name.size(), ' ');
    pair(tab.inputs[0]);
    help += ", ";
    pair(tab.inputs[1]);
    help += " -> result ";
    pair(tab.result);
    help += '\n';
  }
  return help.append(kHelp);
}

// Thrown out of option and argument parsing and caught only in Run, where its message goes to
// standard error and the status becomes kUsageError.
struct UsageError {
  std::string message;
};

// An argument quoted in a usage message: escaped and, if huge, shortened.
std::string Quoted(std::string_view utf8) {
  std::string out;
  // Text that is not valid UTF-8 is replaced as a whole by U+FFFD.
  AppendEscaped(ShortenedMessage(FromUtf8(utf8).value_or(u"\uFFFD")), out);
  return out;
}

// `what` names the argument in the error message.
std::u16string Utf16OrThrow(std::string_view utf8, std::string_view what) {
  auto text = FromUtf8(utf8);
  if (!text) throw UsageError{"invalid UTF-8 in " + std::string(what)};
  return *std::move(text);
}

char16_t ParseSeparator(std::string_view utf8) {
  const std::u16string text = Utf16OrThrow(utf8, "the separator");
  // The length is in UTF-16 units, so a character outside the Basic Multilingual Plane (two units)
  // is refused as not one character.
  if (text.size() != 1) throw UsageError{"the separator must be one character"};
  if (IsRefusedSeparator(text[0])) throw UsageError{std::string(kRefusedSeparatorMessage)};
  return text[0];
}

std::size_t ParseMaxLine(std::string_view digits) {
  std::size_t value = 0;
  // from_chars takes no sign and no leading space, so "+5" and " 5" fail, and the end check
  // rejects trailing characters such as "5k". An overflowing number sets the error.
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
  // The bound leaves room for the reader's own chunk on top of the line.
  if (error != std::errc() || end != digits.data() + digits.size() || value == 0 ||
      value > std::numeric_limits<std::size_t>::max() / 4) {
    throw UsageError{"--max-line takes a positive number of bytes"};
  }
  return value;
}

// Checks more than Answer would, so that mistakes become usage errors (status 2) rather than
// answers: format's bits and the command name are both checked here. Each argument is split at its
// first '=', so "Edit1=a=b" sets Edit1 to "a=b".
Request ArgumentRequest(const std::string& command, const std::vector<std::string>& rest) {
  Request request;
  request.op = command;
  if (command == "parse") {
    if (rest.size() != 1) throw UsageError{"parse takes one TEXT"};
    request.text = Utf16OrThrow(rest[0], "TEXT");
    return request;
  }
  if (command == "format") {
    if (rest.size() != 1) throw UsageError{"format takes one HEX20"};
    if (!ExtendedFromHex(rest[0])) throw UsageError{"HEX20 must be 20 hex digits"};
    request.bits = rest[0];
    return request;
  }
  if (!TabByCalculation(command))
    throw UsageError{"unknown command: " + Quoted(command) + " (try --help)"};
  for (const std::string& arg : rest) {
    const auto equals = arg.find('=');
    if (equals == std::string::npos) throw UsageError{"expected NAME=TEXT, got: " + Quoted(arg)};
    std::string name = arg.substr(0, equals);
    if (!FieldByName(name)) throw UsageError{"unknown field name: " + Quoted(name)};
    // As in --batch: which of two texts counts is no guess to leave to order.
    for (const auto& field : request.fields) {
      if (field.first == name) throw UsageError{"duplicate field name: " + name};
    }
    std::u16string text = Utf16OrThrow(std::string_view(arg).substr(equals + 1), name);
    request.fields.emplace_back(std::move(name), std::move(text));
  }
  return request;
}

// The stream's fail bit stays set, so every later write or flush on the same stream fails as well.
bool Write(std::ostream& out, std::string_view text) {
  out.write(text.data(), static_cast<std::streamsize>(text.size()));
  return !out.fail();
}

int OutputFailed(std::ostream& err) {
  err << "reactance-cli: cannot write the output\n";
  err.flush();
  return kInputOutputError;
}

// Writes nothing that needs memory: it may be all that is left to say.
int OutOfMemory(std::ostream& err) {
  err << "reactance-cli: not enough memory\n";
  err.flush();
  return kInputOutputError;
}

// A little memory held back while the driver runs, so that running out can
// always be reported: the allocation that fails gives it back and throws, and
// the std::bad_alloc is made in it. The C++ runtime's own emergency memory
// for exceptions is allocated before main and is missing when memory was that
// short then; without this the throw itself would fail and abort.
class MemoryReserve {
 public:
  // Installs GiveBack as the process-wide new handler and remembers the one before it. The
  // destructor puts the old handler back and frees the block. block_ is static, so the class holds
  // one block shared by all instances.
  MemoryReserve() : previous_(std::set_new_handler(&GiveBack)) {}
  ~MemoryReserve() {
    std::set_new_handler(previous_);
    std::free(block_);
    block_ = nullptr;
  }
  MemoryReserve(const MemoryReserve&) = delete;
  MemoryReserve& operator=(const MemoryReserve&) = delete;

  // Sets the reserve aside (again); false when not even that much is left.
  static bool Arm() noexcept {
    // Allocates only when no block is held, so repeated calls keep a single block.
    if (!block_) block_ = std::malloc(kSize);
    return block_ != nullptr;
  }

 private:
  // Small enough to come from the heap rather than a mapping of its own, so
  // that the throw's few hundred bytes are found in it again.
  static constexpr std::size_t kSize = 16 * 1024;

  // operator new calls this when an allocation fails. Throwing ends its retry loop, and the block
  // freed just before leaves room for the exception. Once the block is gone, a second failure
  // still throws, but with nothing given back.
  static void GiveBack() {
    std::free(block_);
    block_ = nullptr;
    throw std::bad_alloc();
  }

  static inline void* block_ = nullptr;
  std::new_handler previous_;
};

// The answers to memory running out, ready made: building them could fail
// for the same reason.
constexpr std::string_view kRequestOutOfMemory =
    R"({"error":{"kind":"OutOfMemory","message":"not enough memory for this request"}})"
    "\n";
// Sent when the reader could not hold the line itself. kRequestOutOfMemory is sent when answering
// the line ran out of memory.
constexpr std::string_view kLineOutOfMemory =
    R"({"error":{"kind":"OutOfMemory","message":"not enough memory for this request line"}})"
    "\n";

// The checks run in order: a NUL byte first, then a line holding only spaces, tabs and CRs (the
// empty line included), then the JSON parse. A parse error is answered with the parser's own
// message as a BadRequest.
void AppendBatchAnswer(std::string_view line, char16_t default_separator, Messages messages,
                       std::string& answer) {
  if (line.find('\0') != std::string_view::npos) {
    AppendJson(Refused(kBadRequest, "a request line holds a NUL byte"), answer);
  } else if (line.find_first_not_of(" \t\r") == std::string_view::npos) {
    AppendJson(Refused(kBadRequest, "a blank line holds no request"), answer);
  } else {
    const ParsedRequest parsed = ParseJsonRequest(line);
    AppendJson(parsed.error.empty() ? Answer(parsed.request, default_separator)
                                    : Refused(kBadRequest, parsed.error),
               answer, messages);
  }
}

// The answer to one line with its line feed, built in `answer`.
std::string_view BatchAnswer(std::string_view line, char16_t default_separator, Messages messages,
                             std::string& answer) {
  // Clearing first drops any partial answer left by a std::bad_alloc, and reusing `answer` keeps
  // its capacity across lines. The returned view points into `answer` or into a constant, so it
  // must be used before the next call.
  answer.clear();
  try {
    AppendBatchAnswer(line, default_separator, messages, answer);
    answer += '\n';
    return answer;
  } catch (const std::bad_alloc&) {
    return kRequestOutOfMemory;
  }
}

// Compares data pointers, not contents, so only the two ready-made constants themselves count.
bool IsOutOfMemory(std::string_view reply) {
  return reply.data() == kRequestOutOfMemory.data() || reply.data() == kLineOutOfMemory.data();
}

int RunBatch(std::istream& in, std::ostream& out, std::ostream& err, char16_t separator,
             std::size_t max_line, Messages messages, const StopFlag* stop) {
  LineReader reader(in, max_line, out, stop);
  std::string too_long;
  // Built once before reading, so every over-long line gets the same answer without building it
  // again.
  AppendJson(
      Refused(kBadRequest, "a request line is longer than " + std::to_string(max_line) + " bytes"),
      too_long);
  too_long += '\n';
  std::string answer;
  std::string_view line;
  for (;;) {
    const LineReader::Result result = reader.Next(line);
    // The end is handled before the switch; the kEnd case there only covers every enumerator.
    if (result == LineReader::Result::kEnd) break;
    std::string_view reply;
    switch (result) {
      case LineReader::Result::kLine:
        reply = BatchAnswer(line, separator, messages, answer);
        break;
      case LineReader::Result::kTooLong:
        reply = too_long;
        break;
      case LineReader::Result::kNoMemory:
        reply = kLineOutOfMemory;
        break;
      case LineReader::Result::kEnd:
        break;
    }
    // The first failed write ends the run; no further lines are read or answered.
    if (!Write(out, reply)) return OutputFailed(err);
    // The reserve went into the answer just given; without it, the next
    // failure could not even be told.
    if (IsOutOfMemory(reply) && !MemoryReserve::Arm()) {
      if (!out.flush()) return OutputFailed(err);
      return OutOfMemory(err);
    }
  }
  if (!out.flush()) return OutputFailed(err);
  // Reached only after the flush, so every answer already given is out before the read failure is
  // reported.
  if (reader.Failed()) {
    err << "reactance-cli: cannot read the input\n";
    return kInputOutputError;
  }
  return kOk;
}

}  // namespace

// Gives the answer that --batch would give to this line, without its line feed and always with
// whole messages. When memory runs out it returns the ready-made answer, also cut before its line
// feed.
std::string AnswerBatchLine(std::string_view line, char16_t default_separator) {
  std::string answer;
  const std::string_view reply = BatchAnswer(line, default_separator, Messages::kWhole, answer);
  return std::string(reply.substr(0, reply.size() - 1));
}

int Run(int argc, const char* const* argv, char16_t locale_separator, std::istream& in,
        std::ostream& out, std::ostream& err, const StopFlag* stop) {
  // Kept alive for the whole run, so the new handler stays installed until Run returns. If the
  // reserve cannot be set aside, the run ends at once.
  const MemoryReserve reserve;
  if (!MemoryReserve::Arm()) return OutOfMemory(err);
  std::string output;
  int status = kOk;
  try {
    // argv[0] is skipped when present.
    const std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    char16_t separator = locale_separator;
    std::size_t max_line = kDefaultMaxLine;
    Messages messages = Messages::kWhole;
    std::size_t next = 0;
    // Options count only before the command: the first argument that is not an option ends the
    // scan. A repeated option overrides the earlier one, so "--separator=, --separator=;" gives
    // ';'. An unknown option such as "--foo" becomes the command and fails as unknown.
    for (; next < args.size(); ++next) {
      const std::string_view arg = args[next];
      if (arg.starts_with("--separator=")) {
        separator = ParseSeparator(arg.substr(12));
      } else if (arg.starts_with("--max-line=")) {
        max_line = ParseMaxLine(arg.substr(11));
      } else if (arg == "--short-messages") {
        messages = Messages::kShortened;
      } else {
        break;
      }
    }
    if (next >= args.size()) throw UsageError{"missing command (try --help)"};
    const std::string command = args[next++];
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(next),
                                        args.end());
    // --help and --version are recognised only as the command, and any arguments after them are
    // not checked.
    if (command == "--help" || command == "-h") {
      output = HelpText();
    } else if (command == "--version") {
      output = "reactance-cli " REACTANCE_VERSION "\n";
    } else if (command == "--batch") {
      if (!rest.empty()) throw UsageError{"--batch takes no arguments"};
      return RunBatch(in, out, err, separator, max_line, messages, stop);
    } else {
      const Outcome outcome = Answer(ArgumentRequest(command, rest), separator);
      AppendText(outcome, output, messages);
      // Any error in the outcome, a failed parse included, gives kCalculationError, and the output
      // is still written.
      if (outcome.error) status = kCalculationError;
    }
  } catch (const UsageError& e) {
    err << "reactance-cli: " << e.message << '\n';
    return kUsageError;
  } catch (const std::bad_alloc&) {
    return OutOfMemory(err);
  }
  // Output is written only once all the work is done, so a usage error writes nothing to standard
  // output.
  if (!Write(out, output) || !out.flush()) return OutputFailed(err);
  return status;
}

}  // namespace reactance::cli

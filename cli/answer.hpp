// One answer path for every request, whether it came from the command line or
// from a line of --batch: a request becomes one outcome, and the outcome is
// then written as plain text or as JSON.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "reactance/extended.hpp"
#include "reactance/field_port.hpp"

namespace reactance::cli {

struct Request {
  std::string op;  // a calculation's name, "parse" or "format"
  std::optional<char16_t> separator;
  std::u16string text;                                         // parse
  std::string bits;                                            // format
  std::vector<std::pair<std::string, std::u16string>> fields;  // a calculation's
};

struct Failure {
  std::string kind;  // a Calculation error's class name, or one of the driver's own below
  std::u16string message;
};
inline constexpr std::string_view kBadRequest = "BadRequest";
inline constexpr std::string_view kOutOfMemory = "OutOfMemory";

struct Outcome {
  enum class Shape { kFailure, kCalculation, kParse, kFormat };
  Shape shape = Shape::kFailure;
  std::vector<PortEffect> effects;  // kCalculation
  Extended value;                   // kParse
  std::u16string text;              // kParse, kFormat: the value written under the separator
  std::optional<Failure> error;     // always set for kFailure
};

Outcome Refused(std::string_view kind, std::string_view message);

// A separator that would make number texts ambiguous: a digit, "e" or "E", a
// control character or half of a surrogate pair.
bool IsRefusedSeparator(char16_t separator) noexcept;
inline constexpr std::string_view kRefusedSeparatorMessage =
    "the separator may not be a digit, \"e\", \"E\" or a control character";

// Runs the request under its own separator, or under `default_separator`.
// A request that names no known operation, or holds bits that are not 20 hex
// digits, gives a BadRequest failure. std::bad_alloc passes through.
Outcome Answer(const Request& request, char16_t default_separator);

// An error message shortened for people: a message longer than a few hundred
// characters (a conversion error quoting a huge text) keeps its start and its
// end and says how much was left out.
std::u16string ShortenedMessage(std::u16string_view message);

// How error messages go out: whole by default, for the answers are data for
// scripts; shortened on request, for people reading them.
enum class Messages { kWhole, kShortened };

// The plain-text form: one line per effect ("WriteField NAME TEXT",
// "EnableField NAME", "ShowPrompt TEXT"), "HEX TEXT" for parse, "TEXT" for
// format, and "KIND: MESSAGE" for an error. Texts go through AppendEscaped.
void AppendText(const Outcome& outcome, std::string& out, Messages messages = Messages::kWhole);
// The JSON form, on one line without its line feed. Besides what JSON must
// escape, U+0085, U+2028 and U+2029 are escaped: readers that split on every
// Unicode line break would otherwise see the line end inside a string.
void AppendJson(const Outcome& outcome, std::string& out, Messages messages = Messages::kWhole);

// UTF-8 with each backslash doubled and each control character (U+0000-U+001F,
// U+007F-U+009F, U+2028, U+2029) written \uHHHH, so that no text can break a
// line of the plain-text output or pass for another line.
void AppendEscaped(std::u16string_view text, std::string& out);

}  // namespace reactance::cli

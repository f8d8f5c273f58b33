#include "driver.hpp"

#include <cstdio>
#include <istream>
#include <nlohmann/json.hpp>
#include <optional>
#include <ostream>
#include <vector>

#include "reactance/calculations.hpp"
#include "reactance/errors.hpp"
#include "reactance/field_port.hpp"
#include "reactance/number_text.hpp"
#include "reactance/utf.hpp"

#ifndef REACTANCE_VERSION
#define REACTANCE_VERSION "unknown"
#endif

namespace reactance::cli {
namespace {

using nlohmann::json;

constexpr std::string_view kHelp = R"(Usage:
  reactance-cli [--separator=C] CALC [NAME=TEXT]...
  reactance-cli [--separator=C] parse TEXT
  reactance-cli [--separator=C] format HEX20
  reactance-cli [--separator=C] --batch
  reactance-cli --help | --version

CALC is CalcXc, CalcC, CalcXL or CalcL. The run starts from the main window's
start state (fields empty, selectors at their start units, result fields
disabled), sets each NAME (Edit1..Edit12, ComboBox1..ComboBox12) to TEXT, runs
the calculation and prints its effects one a line: "WriteField NAME TEXT",
"EnableField NAME", "ShowPrompt TEXT"; an error ends with "KIND: MESSAGE".
parse prints the value as 20 hex digits (sign and exponent, then significand)
and its written form; format writes a value given as 20 hex digits.
--batch reads one JSON request a line from standard input and answers each on
one line, e.g. {"op":"CalcXc","separator":",","fields":{"Edit1":"100"}},
{"op":"parse","text":"1,5"}, {"op":"format","bits":"4001C90FDAA22168C235"}.
The decimal separator is the locale's (LC_NUMERIC) unless --separator sets it.
Exit status: 0 done (or ended at the prompt), 1 calculation error, 2 usage error.

Example:
  reactance-cli --separator=, CalcXc Edit1=100 ComboBox1=нФ Edit2=50
)";

struct UsageError {
  std::string message;
};

const Calculation* FindCalculation(std::string_view name) {
  for (const Calculation& calculation : kCalculations) {
    if (calculation.name == name) return &calculation;
  }
  return nullptr;
}

std::u16string Utf16OrThrow(std::string_view utf8, std::string_view what) {
  auto text = FromUtf8(utf8);
  if (!text) throw UsageError{"invalid UTF-8 in " + std::string(what)};
  return *std::move(text);
}

char16_t ParseSeparator(std::string_view utf8) {
  const std::u16string text = Utf16OrThrow(utf8, "the separator");
  if (text.size() != 1) throw UsageError{"the separator must be one character"};
  return text[0];
}

std::string Hex20(const Extended& x) {
  char buffer[24];
  std::snprintf(buffer, sizeof buffer, "%04X%016llX", x.SignExponent(),
                static_cast<unsigned long long>(x.Significand()));
  return buffer;
}

std::optional<Extended> FromHex20(std::string_view hex) {
  if (hex.size() != 20) return std::nullopt;
  std::uint64_t high = 0, low = 0;
  for (std::size_t i = 0; i < 20; ++i) {
    const char c = hex[i];
    unsigned digit;
    if (c >= '0' && c <= '9') {
      digit = static_cast<unsigned>(c - '0');
    } else if (c >= 'A' && c <= 'F') {
      digit = static_cast<unsigned>(c - 'A' + 10);
    } else if (c >= 'a' && c <= 'f') {
      digit = static_cast<unsigned>(c - 'a' + 10);
    } else {
      return std::nullopt;
    }
    (i < 4 ? high : low) = ((i < 4 ? high : low) << 4) | digit;
  }
  return Extended::FromBits(static_cast<std::uint16_t>(high), low);
}

// The outcome of one calculation run: its effects and the error that ended it.
struct RunResult {
  std::vector<PortEffect> effects;
  std::optional<std::pair<std::string, std::u16string>> error;
};

RunResult RunCalculation(const Calculation& calculation,
                         const std::vector<std::pair<std::string, std::u16string>>& fields) {
  TMemoryPort port;
  for (const auto& [name, text] : fields) port.SetText(name, text);
  RunResult result;
  try {
    calculation.run(port);
  } catch (const Exception& e) {
    result.error.emplace(std::string(e.Kind()), e.Message());
  }
  result.effects = port.Effects();
  return result;
}

void CheckFieldName(std::string_view name) {
  if (!FieldByName(name)) throw UsageError{"unknown field name: " + std::string(name)};
}

int RunCalculationCommand(const Calculation& calculation, const std::vector<std::string>& args,
                          std::ostream& out) {
  std::vector<std::pair<std::string, std::u16string>> fields;
  for (const std::string& arg : args) {
    const auto equals = arg.find('=');
    if (equals == std::string::npos) throw UsageError{"expected NAME=TEXT, got: " + arg};
    const std::string name = arg.substr(0, equals);
    CheckFieldName(name);
    fields.emplace_back(name, Utf16OrThrow(std::string_view(arg).substr(equals + 1), name));
  }
  const RunResult result = RunCalculation(calculation, fields);
  for (const PortEffect& effect : result.effects) {
    switch (effect.kind) {
      case PortEffect::Kind::kWriteField:
        out << "WriteField " << effect.field << ' ' << ToUtf8(effect.text) << '\n';
        break;
      case PortEffect::Kind::kEnableField:
        out << "EnableField " << effect.field << '\n';
        break;
      case PortEffect::Kind::kShowPrompt:
        out << "ShowPrompt " << ToUtf8(effect.text) << '\n';
        break;
    }
  }
  if (!result.error) return kOk;
  out << result.error->first << ": " << ToUtf8(result.error->second) << '\n';
  return kCalculationError;
}

std::string BadRequest(std::string_view message) {
  return json{{"error", {{"kind", "BadRequest"}, {"message", message}}}}.dump();
}

std::string AnswerRequest(const json& request, char16_t default_separator) {
  if (!request.is_object()) return BadRequest("a request is a JSON object");
  const auto op = request.find("op");
  if (op == request.end() || !op->is_string()) return BadRequest("\"op\" must be a string");
  char16_t separator = default_separator;
  if (const auto it = request.find("separator"); it != request.end()) {
    if (!it->is_string()) return BadRequest("\"separator\" must be a string");
    const std::u16string text = FromUtf8(it->get_ref<const std::string&>()).value_or(u"");
    if (text.size() != 1) return BadRequest("\"separator\" must be one character");
    separator = text[0];
  }
  SetDecimalSeparator(separator);
  const std::string& name = op->get_ref<const std::string&>();

  if (name == "parse") {
    const auto text = request.find("text");
    if (text == request.end() || !text->is_string()) return BadRequest("\"text\" must be a string");
    Extended value;
    const std::u16string utf16 = FromUtf8(text->get_ref<const std::string&>()).value_or(u"");
    if (!TryParseNumberText(utf16, value)) {
      return json{{"error",
                   {{"kind", "EConvertError"},
                    {"message", ToUtf8(EConvertError::ForText(utf16).Message())}}}}
          .dump();
    }
    return json{{"bits", Hex20(value)}, {"text", ToUtf8(FormatNumberText(value))}}.dump();
  }
  if (name == "format") {
    const auto bits = request.find("bits");
    if (bits == request.end() || !bits->is_string()) return BadRequest("\"bits\" must be a string");
    const auto value = FromHex20(bits->get_ref<const std::string&>());
    if (!value) return BadRequest("\"bits\" must be 20 hex digits");
    return json{{"text", ToUtf8(FormatNumberText(*value))}}.dump();
  }
  const Calculation* calculation = FindCalculation(name);
  if (!calculation) return BadRequest("unknown op: " + name);
  std::vector<std::pair<std::string, std::u16string>> fields;
  if (const auto it = request.find("fields"); it != request.end()) {
    if (!it->is_object()) return BadRequest("\"fields\" must be an object");
    for (const auto& [field, text] : it->items()) {
      if (!FieldByName(field)) return BadRequest("unknown field name: " + field);
      if (!text.is_string()) return BadRequest("field texts must be strings");
      fields.emplace_back(field, FromUtf8(text.get_ref<const std::string&>()).value_or(u""));
    }
  }
  const RunResult result = RunCalculation(*calculation, fields);
  json effects = json::array();
  for (const PortEffect& effect : result.effects) {
    switch (effect.kind) {
      case PortEffect::Kind::kWriteField:
        effects.push_back({"WriteField", effect.field, ToUtf8(effect.text)});
        break;
      case PortEffect::Kind::kEnableField:
        effects.push_back({"EnableField", effect.field});
        break;
      case PortEffect::Kind::kShowPrompt:
        effects.push_back({"ShowPrompt", ToUtf8(effect.text)});
        break;
    }
  }
  json answer{{"effects", std::move(effects)}, {"error", nullptr}};
  if (result.error) {
    answer["error"] = {{"kind", result.error->first}, {"message", ToUtf8(result.error->second)}};
  }
  return answer.dump();
}

int RunBatch(std::istream& in, std::ostream& out, char16_t separator) {
  std::string line;
  while (std::getline(in, line)) {
    if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
    out << AnswerBatchLine(line, separator) << '\n';
  }
  return kOk;
}

}  // namespace

std::string AnswerBatchLine(std::string_view line, char16_t default_separator) {
  // JSON strings are valid UTF-8 by the parser's own check, so the field texts
  // convert without loss.
  json request = json::parse(line, nullptr, /*allow_exceptions=*/false);
  if (request.is_discarded()) return BadRequest("not a JSON object on one line");
  return AnswerRequest(request, default_separator);
}

int Run(int argc, const char* const* argv, char16_t locale_separator, std::istream& in,
        std::ostream& out, std::ostream& err) {
  std::vector<std::string> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  try {
    char16_t separator = locale_separator;
    std::size_t next = 0;
    if (next < args.size() && args[next].starts_with("--separator=")) {
      separator = ParseSeparator(std::string_view(args[next]).substr(12));
      ++next;
    }
    if (next >= args.size()) throw UsageError{"missing command (try --help)"};
    const std::string command = args[next++];
    const std::vector<std::string> rest(args.begin() + static_cast<std::ptrdiff_t>(next),
                                        args.end());
    SetDecimalSeparator(separator);
    if (command == "--help" || command == "-h") {
      out << kHelp;
      return kOk;
    }
    if (command == "--version") {
      out << "reactance-cli " << REACTANCE_VERSION << '\n';
      return kOk;
    }
    if (command == "--batch") {
      if (!rest.empty()) throw UsageError{"--batch takes no arguments"};
      return RunBatch(in, out, separator);
    }
    if (command == "parse") {
      if (rest.size() != 1) throw UsageError{"parse takes one TEXT"};
      const std::u16string text = Utf16OrThrow(rest[0], "TEXT");
      Extended value;
      if (!TryParseNumberText(text, value)) {
        out << "EConvertError: " << ToUtf8(EConvertError::ForText(text).Message()) << '\n';
        return kCalculationError;
      }
      out << Hex20(value) << ' ' << ToUtf8(FormatNumberText(value)) << '\n';
      return kOk;
    }
    if (command == "format") {
      if (rest.size() != 1) throw UsageError{"format takes one HEX20"};
      const auto value = FromHex20(rest[0]);
      if (!value) throw UsageError{"HEX20 must be 20 hex digits"};
      out << ToUtf8(FormatNumberText(*value)) << '\n';
      return kOk;
    }
    const Calculation* calculation = FindCalculation(command);
    if (!calculation) throw UsageError{"unknown command: " + command + " (try --help)"};
    return RunCalculationCommand(*calculation, rest, out);
  } catch (const UsageError& e) {
    err << "reactance-cli: " << e.message << '\n';
    return kUsageError;
  }
}

}  // namespace reactance::cli

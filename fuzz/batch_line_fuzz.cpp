// The driver's --batch handling with random input: every line gets exactly one
// answer, each answer is one JSON object no longer than its line allows, and a
// line is refused as malformed exactly when an independent JSON parser refuses
// it.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <string_view>

#include "driver.hpp"
#include "fuzz_input.hpp"

using reactance::fuzz::Check;

namespace {

constexpr std::string_view kNotJson = "not a JSON object on one line";
constexpr std::string_view kNotUtf8 = "a request line is not UTF-8";

// The code unit a \uXXXX escape at i stands for, or -1 when none starts there.
int EscapedUnitAt(std::string_view line, std::size_t i) {
  if (i + 6 > line.size() || line[i] != '\\' || line[i + 1] != 'u') return -1;
  int unit = 0;
  for (std::size_t k = i + 2; k < i + 6; ++k) {
    const char c = line[k];
    int digit;
    if (c >= '0' && c <= '9') {
      digit = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      digit = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      digit = c - 'A' + 10;
    } else {
      return -1;
    }
    unit = unit * 16 + digit;
  }
  return unit;
}

// Whether the line escapes a lone surrogate (a high one not followed by the
// escape of a low one, or a low one on its own), which a field text may hold
// but the reference parser refuses. A pair stands for one character, which
// both read.
bool EscapesLoneSurrogate(std::string_view line) {
  for (std::size_t i = 0; i < line.size(); ++i) {
    if (line[i] != '\\') continue;
    const int unit = EscapedUnitAt(line, i);
    if (unit < 0) {
      ++i;  // another escape: its character is no escape of its own
      continue;
    }
    i += 5;
    if (unit >= 0xDC00 && unit <= 0xDFFF) return true;
    if (unit >= 0xD800 && unit <= 0xDBFF) {
      const int next = EscapedUnitAt(line, i + 1);
      if (next < 0xDC00 || next > 0xDFFF) return true;
      i += 6;
    }
  }
  return false;
}

// Messages quote field texts whole; escaping at most triples a byte of the line.
nlohmann::json CheckedAnswer(std::string_view answer, std::size_t line_size) {
  Check(answer.size() < 8192 + 3 * line_size, "an answer is bounded by its line");
  for (char c : answer) Check(static_cast<unsigned char>(c) >= 0x20, "no raw control character");
  const nlohmann::json parsed = nlohmann::json::parse(answer, nullptr, false);
  Check(!parsed.is_discarded() && parsed.is_object(), "each answer is a JSON object");
  return parsed;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string input(reinterpret_cast<const char*>(data), size);

  // The whole input as a batch, with a small line limit so that over-long
  // lines of every shape come up.
  std::istringstream in(input);
  std::ostringstream out, err;
  const char* argv[] = {"reactance-cli", "--max-line=80", "--batch"};
  Check(reactance::cli::Run(3, argv, u'.', in, out, err) == 0, "the batch ends with 0");
  Check(err.str().empty(), "nothing on standard error");
  const std::string answers = out.str();
  const auto lines = static_cast<std::size_t>(std::count(input.begin(), input.end(), '\n')) +
                     (!input.empty() && input.back() != '\n' ? 1 : 0);
  Check(static_cast<std::size_t>(std::count(answers.begin(), answers.end(), '\n')) == lines,
        "one answer a line");
  for (std::size_t start = 0; start < answers.size();) {
    const std::size_t end = answers.find('\n', start);
    CheckedAnswer(std::string_view(answers).substr(start, end - start), 80);
    start = end + 1;
  }

  // The first line alone, without a limit, against the reference parser.
  const std::string_view line = std::string_view(input).substr(0, input.find('\n'));
  const nlohmann::json answer =
      CheckedAnswer(reactance::cli::AnswerBatchLine(line, u','), line.size());
  const bool refused_as_malformed = answer.contains("error") && answer["error"].is_object() &&
                                    (answer["error"].value("message", "") == kNotJson ||
                                     answer["error"].value("message", "") == kNotUtf8);
  bool reference_accepts = false;
  // A number beyond the double range is valid JSON that the reference cannot
  // hold; either answer is right for it.
  bool reference_cannot_tell = false;
  if (line.find('\0') == std::string_view::npos) {
    try {
      reference_accepts = !nlohmann::json::parse(line).is_discarded();
    } catch (const nlohmann::json::out_of_range&) {
      reference_cannot_tell = true;
    } catch (const nlohmann::json::exception&) {
    }
  }
  if (reference_cannot_tell) return 0;
  if (reference_accepts) {
    Check(!refused_as_malformed, "valid JSON is read");
  } else if (!refused_as_malformed) {
    const bool blank_or_nul = line.find_first_not_of(" \t\r") == std::string_view::npos ||
                              line.find('\0') != std::string_view::npos;
    Check(blank_or_nul || EscapesLoneSurrogate(line), "invalid JSON is refused");
  }
  return 0;
}

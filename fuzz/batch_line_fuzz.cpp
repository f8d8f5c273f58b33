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

// Whether the line escapes a lone surrogate, which a field text may hold but
// the reference parser refuses.
bool EscapesSurrogate(std::string_view line) {
  for (std::size_t i = 0; i + 3 < line.size(); ++i) {
    if (line[i] == '\\' && line[i + 1] == 'u' && (line[i + 2] == 'd' || line[i + 2] == 'D')) {
      return true;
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
    Check(blank_or_nul || EscapesSurrogate(line), "invalid JSON is refused");
  }
  return 0;
}

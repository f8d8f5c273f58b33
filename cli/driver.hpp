// reactance-cli: the calculations, number reading and writing from a shell or
// a script, exactly as the window runs them.
#pragma once

#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace reactance::cli {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kCalculationError = 1;
inline constexpr int kUsageError = 2;
inline constexpr int kInputOutputError = 3;  // the output could not be written, or the input read

// The longest --batch line taken by default; --max-line sets another.
inline constexpr std::size_t kDefaultMaxLine = 4 * 1024 * 1024;

// The whole program; argv[0] is skipped and the others are UTF-8. The output
// stream must be in a state that reports failed writes (badbit); each write is
// checked. `locale_separator` is what the regional settings give, used unless
// --separator says otherwise.
int Run(int argc, const char* const* argv, char16_t locale_separator, std::istream& in,
        std::ostream& out, std::ostream& err);

// One line of --batch and its one-line answer (without the line feed).
std::string AnswerBatchLine(std::string_view line, char16_t default_separator);

}  // namespace reactance::cli

// reactance-cli: the calculations, number reading and writing from a shell or
// a script, exactly as the window runs them.
#pragma once

#include <csignal>
#include <cstddef>
#include <iosfwd>
#include <string>
#include <string_view>

namespace reactance::cli {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kCalculationError = 1;
inline constexpr int kUsageError = 2;
// The system failed the run: the output could not be written, the input
// read, or memory ran out. A line on standard error says which.
inline constexpr int kInputOutputError = 3;

// The longest --batch line taken by default; --max-line sets another.
inline constexpr std::size_t kDefaultMaxLine = 4 * 1024 * 1024;

// Set (by a signal handler) to end --batch after the answer in hand, as if
// the input had ended before the next request.
using StopFlag = volatile std::sig_atomic_t;

// The whole program; argv[0] is skipped and the others are UTF-8. The output
// stream must be in a state that reports failed writes (badbit); each write is
// checked. `locale_separator` is what the regional settings give, used unless
// --separator says otherwise. Running out of memory ends the run with
// kInputOutputError, except in a --batch request, which it answers.
int Run(int argc, const char* const* argv, char16_t locale_separator, std::istream& in,
        std::ostream& out, std::ostream& err, const StopFlag* stop = nullptr);

// One line of --batch and its one-line answer (without the line feed).
std::string AnswerBatchLine(std::string_view line, char16_t default_separator);

}  // namespace reactance::cli

// reactance-cli: the calculations, number reading and writing from a shell or
// a script, exactly as the window runs them.
#pragma once

#include <iosfwd>
#include <string>
#include <string_view>

namespace reactance::cli {

// Exit statuses.
inline constexpr int kOk = 0;
inline constexpr int kCalculationError = 1;
inline constexpr int kUsageError = 2;

// The whole program; argv[0] is skipped. `locale_separator` is what the
// regional settings give, used unless --separator says otherwise.
int Run(int argc, const char* const* argv, char16_t locale_separator, std::istream& in,
        std::ostream& out, std::ostream& err);

// One request of --batch (a JSON object on one line) and its one-line answer.
std::string AnswerBatchLine(std::string_view line, char16_t default_separator);

}  // namespace reactance::cli

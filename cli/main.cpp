#include <istream>
#include <ostream>
#include <string>
#include <vector>

#include "driver.hpp"
#include "reactance/number_text.hpp"
#include "std_streams.hpp"

#if defined(_WIN32)
#include <cwchar>

#include "reactance/utf.hpp"
#endif

namespace {

int RunOnStandardStreams(int argc, const char* const* argv) {
  reactance::cli::InputBuffer in_buffer(0);
  reactance::cli::OutputBuffer out_buffer(1), err_buffer(2);
  std::istream in(&in_buffer);
  std::ostream out(&out_buffer), err(&err_buffer);
  const int status =
      reactance::cli::Run(argc, argv, reactance::RegionalDecimalSeparator(), in, out, err);
  err.flush();
  return status;
}

}  // namespace

#if defined(_WIN32)
// The arguments as UTF-16, so that no character is lost to the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> utf8;
  std::vector<const char*> pointers;
  for (int i = 0; i < argc; ++i) {
    const std::wstring_view wide(argv[i], std::wcslen(argv[i]));
    utf8.push_back(reactance::ToUtf8(std::u16string(wide.begin(), wide.end())));
  }
  for (const std::string& arg : utf8) pointers.push_back(arg.c_str());
  return RunOnStandardStreams(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return RunOnStandardStreams(argc, argv); }
#endif

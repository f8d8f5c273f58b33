// Any UTF-16 text under either separator is a value or one EConvertError that
// quotes the text; a value is finite and its written text reads again.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz_input.hpp"
#include "reactance/errors.hpp"
#include "reactance/number_text.hpp"

using namespace reactance;
using reactance::fuzz::Check;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  // The first byte picks the separator, the rest is the text.
  const char16_t separator = (data[0] & 1) != 0 ? u',' : u'.';
  const std::u16string text = fuzz::DecodeText({reinterpret_cast<const char*>(data) + 1, size - 1});

  Extended value;
  bool parsed = false;
  try {
    value = ParseNumberText(text, separator);
    parsed = true;
  } catch (const EConvertError& e) {
    Check(e.Kind() == "EConvertError", "kind of a reading failure");
    Check(e.Message() == fuzz::ConvertMessage(text), "message quotes the text as given");
  }
  // Any other exception escapes and the fuzzer reports it.

  Extended quiet;
  Check(TryParseNumberText(text, separator, quiet) == parsed, "TryParseNumberText agrees");
  if (!parsed) return 0;
  Check(quiet == value, "TryParseNumberText gives the same bits");
  Check(value.IsFinite(), "reading never yields an infinity or a NaN");

  const std::u16string written = FormatNumberText(value, separator);
  Check(!written.empty() && written.size() <= 24, "written text has a sane length");
  Extended again;
  Check(TryParseNumberText(written, separator, again), "a written value reads again");
  Check(again.IsFinite(), "read back finite");
  return 0;
}

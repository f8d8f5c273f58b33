// What every front-end's error displays say about the error in flight: its
// kind and message, and for the start-up failure box where it was raised.
#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#if defined(_MSC_VER)
#include <intrin.h>
#endif

namespace reactance {

// Raises an error that records where it was raised, for the start-up failure
// box. Kept out of line so that its return address is the raising place.
#if defined(_MSC_VER)
template <class Error>
[[noreturn]] __declspec(noinline) void Raise(Error error) {
  error.SetAddress(_ReturnAddress());
  throw error;
}
#elif defined(__EMSCRIPTEN__)
// WebAssembly code has no addresses in a module that a box could name.
template <class Error>
[[noreturn]] void Raise(Error error) {
  throw error;
}
#else
template <class Error>
[[noreturn, gnu::noinline]] void Raise(Error error) {
  error.SetAddress(__builtin_return_address(0));
  throw error;
}
#endif

struct ErrorDescription {
  // The class name: Kind() of the calculator's own errors, the type's name of
  // any other standard error, "Exception" for anything else.
  std::u16string kind = u"Exception";
  std::u16string message;
  // Where it was raised, when it said (Raise); else null.
  const void* address = nullptr;
};
ErrorDescription DescribeError(std::exception_ptr error);

// The error box's text for an error: its message by ErrorDisplayText.
std::u16string ErrorDisplayTextFor(std::exception_ptr error);

// The file name of the module that holds a code address, and the address's
// offset from that module's start; nothing when the system cannot tell. The
// module name is empty when the system knows the module but not its file.
struct CodeLocation {
  std::u16string module;
  std::uint64_t offset = 0;
};
std::optional<CodeLocation> LocateCode(const void* address);

// The whole text of the start-up failure box for an error, laid out by
// StartupFailureText: an error that did not say where it was raised is put at
// fallback_address, and a module the system cannot name is default_module (at
// the address itself when the system cannot tell the module either).
std::u16string StartupFailureTextFor(std::exception_ptr error, const void* fallback_address,
                                     std::u16string_view default_module);

}  // namespace reactance

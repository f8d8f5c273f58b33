// The only platform code the error displays need: the type names of standard
// errors and the module that holds a code address.
#include "reactance/error_report.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define REACTANCE_HAVE_CXXABI 1
#endif

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <typeinfo>

#include "reactance/errors.hpp"
#include "reactance/ui_rules.hpp"
#include "reactance/utf.hpp"

namespace reactance {

namespace {

// A text in the system's narrow encoding: the ANSI code page on Windows,
// UTF-8 elsewhere, where a byte that is not part of a character stands as
// U+FFFD.
std::u16string FromSystemText(std::string_view text) {
#if defined(_WIN32)
  const int length =
      MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return {};
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return std::u16string(wide.begin(), wide.end());
#else
  if (std::optional<std::u16string> utf16 = FromUtf8(text)) return *std::move(utf16);
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    // The longest run from i that is whole UTF-8, else one byte as U+FFFD.
    std::size_t length = std::min<std::size_t>(4, text.size() - i);
    for (; length > 0; --length) {
      if (const auto piece = FromUtf8(text.substr(i, length))) {
        out += *piece;
        break;
      }
    }
    if (length == 0) {
      out += u'\uFFFD';
      length = 1;
    }
    i += length;
  }
  return out;
#endif
}

std::u16string TypeName(const char* name) {
#if defined(REACTANCE_HAVE_CXXABI)
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  if (status == 0 && demangled) name = demangled.get();
#endif
  // Elsewhere than the C++ ABI library the names are readable already; each
  // byte stands for itself (Latin-1), as type names are ASCII.
  std::u16string text;
  for (const char c : std::string_view(name)) {
    text += static_cast<char16_t>(static_cast<unsigned char>(c));
  }
  return text;
}

// The file name at the end of a path.
std::u16string_view FileName(std::u16string_view path) {
  const std::size_t slash = path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace

ErrorDescription DescribeError(std::exception_ptr error) {
  ErrorDescription description;
  try {
    std::rethrow_exception(error);
  } catch (const Exception& e) {
    description.kind.assign(e.Kind().begin(), e.Kind().end());
    description.message = e.Message();
    description.address = e.Address();
  } catch (const std::exception& e) {
    description.kind = TypeName(typeid(e).name());
    description.message = FromSystemText(e.what());
  } catch (...) {
  }
  return description;
}

std::u16string ErrorDisplayTextFor(std::exception_ptr error) {
  return ErrorDisplayText(DescribeError(error).message);
}

std::optional<CodeLocation> LocateCode(const void* address) {
  CodeLocation location;
#if defined(_WIN32)
  HMODULE handle = nullptr;
  if (!GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &handle)) {
    return std::nullopt;
  }
  wchar_t path[MAX_PATH];
  const DWORD length = GetModuleFileNameW(handle, path, MAX_PATH);
  if (length > 0 && length < MAX_PATH) {
    const std::u16string wide(path, path + length);
    location.module = FileName(wide);
  }
  location.offset =
      reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(handle);
#else
  Dl_info info{};
  if (dladdr(address, &info) == 0) return std::nullopt;
  if (info.dli_fname && info.dli_fname[0] != '\0') {
    location.module = FileName(FromSystemText(info.dli_fname));
  }
  location.offset =
      reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
#endif
  return location;
}

std::u16string StartupFailureTextFor(std::exception_ptr error, const void* fallback_address,
                                     std::u16string_view default_module) {
  const ErrorDescription description = DescribeError(error);
  const void* const address = description.address ? description.address : fallback_address;
  std::u16string module(default_module);
  std::uint64_t offset = reinterpret_cast<std::uintptr_t>(address);
  if (const std::optional<CodeLocation> location = LocateCode(address)) {
    if (!location->module.empty()) module = location->module;
    offset = location->offset;
  }
  return StartupFailureText(description.kind, module, offset, description.message);
}

}  // namespace reactance

#include "StartupFailure.hpp"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#if __has_include(<cxxabi.h>)
#include <cxxabi.h>
#define REACTANCE_HAVE_CXXABI 1
#endif

#include <QCoreApplication>
#include <QFileInfo>
#include <QMessageBox>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <typeinfo>
#include <utility>

#include "TextBridge.hpp"
#include "reactance/errors.hpp"
#include "reactance/ui_rules.hpp"

namespace reactance::ui {

namespace {

QString Demangled(const char* name) {
#if defined(REACTANCE_HAVE_CXXABI)
  int status = 0;
  std::unique_ptr<char, void (*)(void*)> demangled(
      abi::__cxa_demangle(name, nullptr, nullptr, &status), std::free);
  return QString::fromLatin1(status == 0 && demangled ? demangled.get() : name);
#else
  return QString::fromLatin1(name);  // already readable where there is no C++ ABI library
#endif
}

// The file name of the module that holds a code address, and the address
// relative to that module's start; the executable's own name when unknown.
std::pair<QString, std::uintptr_t> LocateInModule(const void* address) {
  QString module = QFileInfo(QCoreApplication::applicationFilePath()).fileName();
  std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(address);
#if defined(_WIN32)
  HMODULE handle = nullptr;
  if (GetModuleHandleExW(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCWSTR>(address), &handle)) {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(handle, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH) {
      module = QFileInfo(QString::fromWCharArray(path, static_cast<qsizetype>(length))).fileName();
    }
    offset -= reinterpret_cast<std::uintptr_t>(handle);
  }
#else
  Dl_info info{};
  if (dladdr(address, &info) != 0) {
    if (info.dli_fname && info.dli_fname[0] != '\0') {
      module = QFileInfo(QString::fromLocal8Bit(info.dli_fname)).fileName();
    }
    offset -= reinterpret_cast<std::uintptr_t>(info.dli_fbase);
  }
#endif
  return {module, offset};
}

}  // namespace

QString StartupFailureText(std::exception_ptr error, const void* fallback_address) {
  QString kind = QStringLiteral("Exception");
  QString message;
  const void* address = nullptr;
  try {
    std::rethrow_exception(error);
  } catch (const reactance::Exception& e) {
    kind = QString::fromLatin1(e.Kind().data(), static_cast<qsizetype>(e.Kind().size()));
    message = ToQString(e.Message());
    address = e.Address();
  } catch (const std::exception& e) {
    kind = Demangled(typeid(e).name());
    message = QString::fromLocal8Bit(e.what());
  } catch (...) {
  }
  if (!address) address = fallback_address;
  const auto [module, offset] = LocateInModule(address);
  return ToQString(reactance::StartupFailureText(View(kind), View(module), offset, View(message)));
}

void ShowStartupFailureBox(const QString& text) {
  QMessageBox box(QMessageBox::Critical, ToQString(reactance::texts::kStartupFailureCaption), text,
                  QMessageBox::Ok);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace reactance::ui

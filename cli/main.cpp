#include <cstdlib>
#include <istream>
#include <new>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "driver.hpp"
#include "reactance/number_text.hpp"
#include "std_streams.hpp"

#if defined(_WIN32)
#include <cwchar>

#include "reactance/utf.hpp"
#else
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace {

// The signal that asked the run to stop, or 0.
reactance::cli::StopFlag stop_signal = 0;

#if !defined(_WIN32)
// A pipe the signal handler writes to, so that a wait for input ends even when
// the signal comes just before it starts.
int wake_pipe[2] = {-1, -1};

extern "C" void OnStopSignal(int signal) {
  const int saved_errno = errno;
  stop_signal = signal;
  const char byte = 0;
  if (wake_pipe[1] >= 0 && ::write(wake_pipe[1], &byte, 1) < 0) {
    // Full: the wait has been woken already.
  }
  errno = saved_errno;
}

// SIGTERM, SIGINT and SIGHUP let the answer in hand go out whole; the handler
// undoes itself, so a second signal ends the run at once. A signal ignored
// from the start (nohup, a background job) stays ignored.
void CatchStopSignals() {
#if defined(__EMSCRIPTEN__)
  // WebAssembly under node delivers no signals, and its standard input cannot
  // be polled: a wake-up pipe would only stop the reading.
  const bool wake_pipe_made = false;
#else
  const bool wake_pipe_made = ::pipe(wake_pipe) == 0;
#endif
  if (wake_pipe_made) {
    for (const int fd : wake_pipe) {
      ::fcntl(fd, F_SETFD, FD_CLOEXEC);
      ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    }
  } else {
    wake_pipe[0] = wake_pipe[1] = -1;
  }
  for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
    struct sigaction action = {};
    if (::sigaction(signal, nullptr, &action) != 0 || action.sa_handler == SIG_IGN) continue;
    action = {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    // No SA_RESTART: a blocked read or write returns, and the loops around
    // them look at the flag.
    action.sa_flags = SA_RESETHAND;
    ::sigaction(signal, &action, nullptr);
  }
}

// Ends the process by the signal that stopped it, so that the parent sees the
// status it would have seen without the handler.
void EndByStopSignal() {
  const int signal = stop_signal;
  struct sigaction action = {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  ::sigaction(signal, &action, nullptr);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, signal);
  ::sigprocmask(SIG_UNBLOCK, &set, nullptr);
  ::raise(signal);
  std::_Exit(128 + signal);
}
#endif

// For memory running out before the driver's own streams exist.
void SayOutOfMemory() {
  constexpr std::string_view kMessage = "reactance-cli: not enough memory\n";
#if defined(_WIN32)
  _write(2, kMessage.data(), static_cast<unsigned>(kMessage.size()));
#else
  if (::write(2, kMessage.data(), kMessage.size()) < 0) {
    // Nowhere left to say it.
  }
#endif
}

int RunOnStandardStreams(int argc, const char* const* argv) {
  // Static rather than on the stack: their buffers' 192 KiB are in place from
  // the start, where a stack that must grow for them can fail to (under an
  // address-space limit) and that can only end in SIGSEGV.
#if defined(_WIN32)
  static reactance::cli::InputBuffer in_buffer(0);
#else
  static reactance::cli::InputBuffer in_buffer(0, wake_pipe[0]);
#endif
  static reactance::cli::OutputBuffer out_buffer(1), err_buffer(2);
  std::istream in(&in_buffer);
  std::ostream out(&out_buffer), err(&err_buffer);
  const int status = reactance::cli::Run(argc, argv, reactance::RegionalDecimalSeparator(), in, out,
                                         err, &stop_signal);
  err.flush();
  return status;
}

int Main(int argc, const char* const* argv) {
#if !defined(_WIN32)
  CatchStopSignals();
#endif
  int status;
  try {
    status = RunOnStandardStreams(argc, argv);
  } catch (const std::bad_alloc&) {
    SayOutOfMemory();
    status = reactance::cli::kInputOutputError;
  }
#if !defined(_WIN32)
  if (stop_signal != 0) EndByStopSignal();
#endif
  return status;
}

}  // namespace

#if defined(_WIN32)
// The arguments as UTF-16, so that no character is lost to the ANSI code page.
int wmain(int argc, wchar_t** argv) {
  std::vector<std::string> utf8;
  std::vector<const char*> pointers;
  try {
    for (int i = 0; i < argc; ++i) {
      const std::wstring_view wide(argv[i], std::wcslen(argv[i]));
      utf8.push_back(reactance::ToUtf8(std::u16string(wide.begin(), wide.end())));
    }
    for (const std::string& arg : utf8) pointers.push_back(arg.c_str());
  } catch (const std::bad_alloc&) {
    SayOutOfMemory();
    return reactance::cli::kInputOutputError;
  }
  return Main(argc, pointers.data());
}
#else
int main(int argc, char** argv) { return Main(argc, argv); }
#endif

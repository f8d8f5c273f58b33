// Standard input and output as plain byte streams for the driver: large
// buffers, no locale, no line-end translation, and every failed write
// reported (the stream's badbit) instead of lost. A descriptor left
// non-blocking by whoever started the driver is waited on as a blocking one
// would be, so a pause is never taken for an error. The output goes out in
// whole lines wherever a line fits the buffer. On Windows a console gets the
// UTF-8 text as UTF-16, so that Cyrillic shows whatever the code page.
#pragma once

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <streambuf>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <poll.h>
#include <unistd.h>
#endif

namespace reactance::cli {

#if !defined(_WIN32)
// Waits until `fd` is ready for `events`; false on an error of the wait itself.
// Whatever else the descriptor reports (an error, a hang-up) the next read or
// write tells.
inline bool WaitFor(int fd, short events) {
  pollfd one{fd, events, 0};
  while (::poll(&one, 1, -1) < 0) {
    if (errno != EINTR) return false;
  }
  return true;
}
#endif

class InputBuffer : public std::streambuf {
 public:
  // Reading ends as at the end of the input once `wake_fd` (if not -1) turns
  // readable: a signal handler's way to end a wait for input without a race.
  explicit InputBuffer(int fd, [[maybe_unused]] int wake_fd = -1) : fd_(fd) {
#if defined(_WIN32)
    _setmode(fd_, _O_BINARY);
#else
    wake_fd_ = wake_fd;
#endif
  }

 protected:
  int_type underflow() override {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    for (;;) {
#if defined(_WIN32)
      const int got = _read(fd_, buffer_, sizeof buffer_);
#else
      if (wake_fd_ >= 0) {
        pollfd both[2] = {{fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
        if (::poll(both, 2, -1) < 0) {
          if (errno == EINTR) continue;
          throw std::runtime_error(std::strerror(errno));
        }
        if (both[1].revents != 0) return traits_type::eof();
      }
      const ssize_t got = ::read(fd_, buffer_, sizeof buffer_);
#endif
      if (got > 0) {
        setg(buffer_, buffer_, buffer_ + got);
        return traits_type::to_int_type(*gptr());
      }
      if (got == 0) return traits_type::eof();
      if (errno == EINTR) continue;
#if !defined(_WIN32)
      // Nothing there yet on a non-blocking descriptor: wait as a blocking read
      // would (with a wake-up descriptor, the wait above does it).
      if ((errno == EAGAIN || errno == EWOULDBLOCK) && (wake_fd_ >= 0 || WaitFor(fd_, POLLIN))) {
        continue;
      }
#endif
      throw std::runtime_error(std::strerror(errno));
    }
  }

 private:
  int fd_;
#if !defined(_WIN32)
  int wake_fd_ = -1;
#endif
  char buffer_[64 * 1024];
};

class OutputBuffer : public std::streambuf {
 public:
  explicit OutputBuffer(int fd) : fd_(fd) {
#if defined(_WIN32)
    _setmode(fd_, _O_BINARY);
    handle_ = reinterpret_cast<HANDLE>(_get_osfhandle(fd_));
    DWORD mode;
    console_ = handle_ != INVALID_HANDLE_VALUE && GetConsoleMode(handle_, &mode);
#endif
    setp(buffer_, buffer_ + sizeof buffer_);
  }
  ~OutputBuffer() override { sync(); }

 protected:
  int_type overflow(int_type c) override {
    if (!Drain(/*whole_lines=*/true)) return traits_type::eof();
    if (traits_type::eq_int_type(c, traits_type::eof())) return traits_type::not_eof(c);
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
    return c;
  }
  int sync() override { return Drain(/*whole_lines=*/false) ? 0 : -1; }

 private:
  // Writes out the buffer, with `whole_lines` up to its last line feed if it
  // holds one (so that a reader killed between two writes, or a program
  // killed between them, leaves no torn line behind); once a write has
  // failed, every later one fails too.
  bool Drain(bool whole_lines) {
    if (failed_) return false;
    const std::size_t size = static_cast<std::size_t>(pptr() - pbase());
    std::size_t kept = 0;
    if (whole_lines) {
      for (std::size_t end = size; end > 0; --end) {
        if (buffer_[end - 1] == '\n') {
          kept = size - end;
          break;
        }
      }
    }
#if defined(_WIN32)
    if (console_) {
      if (kept == 0) kept = Incomplete(size);
      failed_ = !WriteConsole(size - kept);
    } else {
      failed_ = !WriteAll(size - kept);
    }
#else
    failed_ = !WriteAll(size - kept);
#endif
    if (failed_) return false;
    std::memmove(buffer_, buffer_ + size - kept, kept);
    setp(buffer_, buffer_ + sizeof buffer_);
    pbump(static_cast<int>(kept));
    return true;
  }

  bool WriteAll(std::size_t size) {
    for (std::size_t done = 0; done < size;) {
#if defined(_WIN32)
      const int wrote = _write(fd_, buffer_ + done, static_cast<unsigned>(size - done));
#else
      const ssize_t wrote = ::write(fd_, buffer_ + done, size - done);
#endif
      if (wrote < 0 && errno == EINTR) continue;
#if !defined(_WIN32)
      // A non-blocking pipe that is full: wait for the reader, as a blocking one would.
      if (wrote < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && WaitFor(fd_, POLLOUT)) {
        continue;
      }
#endif
      if (wrote <= 0) return false;
      done += static_cast<std::size_t>(wrote);
    }
    return true;
  }

#if defined(_WIN32)
  // How many bytes at the end start a UTF-8 sequence that has not ended yet.
  std::size_t Incomplete(std::size_t size) const {
    for (std::size_t back = 1; back <= 3 && back <= size; ++back) {
      const auto c = static_cast<unsigned char>(buffer_[size - back]);
      if ((c & 0xC0) == 0x80) continue;  // a continuation byte: look further back
      const std::size_t length = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
      return length > back ? back : 0;
    }
    return 0;
  }

  bool WriteConsole(std::size_t size) {
    if (size == 0) return true;
    const int units = MultiByteToWideChar(CP_UTF8, 0, buffer_, static_cast<int>(size), nullptr, 0);
    if (units <= 0) return false;
    std::wstring text(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, buffer_, static_cast<int>(size), text.data(), units);
    for (std::size_t done = 0; done < text.size();) {
      DWORD wrote = 0;
      if (!WriteConsoleW(handle_, text.data() + done, static_cast<DWORD>(text.size() - done),
                         &wrote, nullptr) ||
          wrote == 0) {
        return false;
      }
      done += wrote;
    }
    return true;
  }

  HANDLE handle_ = INVALID_HANDLE_VALUE;
  bool console_ = false;
#endif

  int fd_;
  bool failed_ = false;
  char buffer_[64 * 1024];
};

}  // namespace reactance::cli

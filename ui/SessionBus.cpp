/*
 * Checks whether the D-Bus session bus named by DBUS_SESSION_BUS_ADDRESS answers, and if it does
 * not, replaces the address with one of no known kind, so this program and what it starts fail at
 * once. SessionBusAnswers parses the address into entries, connects to the first reachable unix,
 * tcp or nonce-tcp entry, and sends the opening of an EXTERNAL authentication, all under one
 * deadline. A reaction within the time counts as an answer. Only timeouts count as silence;
 * unknown transports and hard errors are left to the bus library. Off Unix nothing is checked.
 */
#include "SessionBus.hpp"

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string_view>
#include <utility>
#include <vector>

#if defined(__unix__)
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#endif

namespace reactance::ui {

#if defined(__unix__)

namespace {

using Clock = std::chrono::steady_clock;

int MillisecondsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  // Clamps at zero, because a negative timeout would make poll wait without limit.
  return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

// A value of an address entry, its %XX escapes undone.
std::string Unescape(std::string_view value) {
  std::string plain;
  for (std::size_t i = 0; i < value.size(); ++i) {
    // Example: "%2Ftmp" becomes "/tmp". A '%' without two characters after it is copied as it
    // stands.
    if (value[i] == '%' && i + 2 < value.size()) {
      const std::string hex(value.substr(i + 1, 2));
      plain += static_cast<char>(std::strtol(hex.c_str(), nullptr, 16));
      i += 2;
    } else {
      plain += value[i];
    }
  }
  return plain;
}

struct Entry {
  std::string transport;
  std::vector<std::pair<std::string, std::string>> keys;
  std::string Key(std::string_view name) const {
    for (const auto& [key, value] : keys) {
      if (key == name) return value;
    }
    return {};
  }
};

// Splits the address on ';' into entries; each entry is split at its first ':', and the rest on
// ',' into key=value pairs. Example: "unix:path=/run/bus;tcp:host=h,port=1" gives two entries. An
// entry without ':' and a pair without '=' are dropped. Key returns the first match, or empty when
// the key is missing.
std::vector<Entry> ParseAddress(std::string_view address) {
  std::vector<Entry> entries;
  while (!address.empty()) {
    const std::size_t end = address.find(';');
    const std::string_view text = address.substr(0, end);
    address = end == std::string_view::npos ? std::string_view() : address.substr(end + 1);
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos) continue;
    Entry entry{std::string(text.substr(0, colon)), {}};
    std::string_view rest = text.substr(colon + 1);
    while (!rest.empty()) {
      const std::size_t comma = rest.find(',');
      const std::string_view pair = rest.substr(0, comma);
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
      const std::size_t equals = pair.find('=');
      if (equals == std::string_view::npos) continue;
      entry.keys.emplace_back(std::string(pair.substr(0, equals)),
                              Unescape(pair.substr(equals + 1)));
    }
    entries.push_back(std::move(entry));
  }
  return entries;
}

class Socket {
 public:
  explicit Socket(int fd) : fd_(fd) {}
  ~Socket() {
    if (fd_ >= 0) ::close(fd_);
  }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Connects without blocking past the deadline; -1 when it cannot.
int Connect(const sockaddr* address, socklen_t length, int family, Clock::time_point deadline) {
  // The socket is non-blocking so the connect can be bounded by the deadline; SOCK_CLOEXEC keeps
  // it out of started programs.
  const int fd = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (fd < 0) return -1;
  if (::connect(fd, address, length) == 0) return fd;
  // A pending connect ends when the socket turns writable, and SO_ERROR then tells whether it
  // succeeded.
  if (errno == EINPROGRESS || errno == EAGAIN) {
    pollfd wait{fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    if (::poll(&wait, 1, MillisecondsLeft(deadline)) == 1 &&
        ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
      return fd;
    }
  }
  ::close(fd);
  return -1;
}

int ConnectEntry(const Entry& entry, Clock::time_point deadline) {
  if (entry.transport == "unix") {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string path = entry.Key("path");
    const std::string abstract = entry.Key("abstract");
    // path wins over abstract. An abstract name goes after a leading zero byte (offset 1), and a
    // path's length includes its terminating zero. Example: abstract "x" gives offsetof + 2, path
    // "/a" gives offsetof + 3. A name too long for sun_path is refused.
    const std::string& name = path.empty() ? abstract : path;
    const std::size_t offset = path.empty() ? 1 : 0;
    if (name.empty() || name.size() + offset >= sizeof address.sun_path) return -1;
    std::memcpy(address.sun_path + offset, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset +
                                               name.size() + (path.empty() ? 0 : 1));
    return Connect(reinterpret_cast<const sockaddr*>(&address), length, AF_UNIX, deadline);
  }
  // tcp (and nonce-tcp, whose nonce comes before the authentication)
  addrinfo hints{};
  hints.ai_socktype = SOCK_STREAM;
  const std::string family = entry.Key("family");
  // The family key picks IPv4 or IPv6, otherwise any; a missing host means localhost. Resolved
  // addresses are tried in turn until one connects, all against the same deadline.
  hints.ai_family = family == "ipv4" ? AF_INET : family == "ipv6" ? AF_INET6 : AF_UNSPEC;
  std::string host = entry.Key("host");
  if (host.empty()) host = "localhost";
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), entry.Key("port").c_str(), &hints, &found) != 0) return -1;
  int fd = -1;
  for (const addrinfo* it = found; it != nullptr && fd < 0; it = it->ai_next) {
    fd = Connect(it->ai_addr, it->ai_addrlen, it->ai_family, deadline);
  }
  ::freeaddrinfo(found);
  return fd;
}

// The bus speaks first only when asked: the client sends a zero byte and an
// authentication command, and any bus that works answers with a line at once.
bool Answers(int fd, Clock::time_point deadline) {
  // A zero byte, then AUTH EXTERNAL with the uid's decimal digits hex-encoded: uid 1000 gives
  // "31303030".
  std::string hello(1, '\0');
  hello += "AUTH EXTERNAL ";
  for (const char digit : std::to_string(::getuid())) {
    char hex[3];
    std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(digit));
    hello += hex;
  }
  hello += "\r\n";
  std::size_t sent = 0;
  while (sent < hello.size()) {
    const ssize_t n = ::send(fd, hello.data() + sent, hello.size() - sent, MSG_NOSIGNAL);
    // A hard send error returns true: the socket is not silent, and the bus library will meet the
    // same error quickly.
    if (n < 0 && errno != EAGAIN && errno != EINTR) return true;  // broken: fails fast
    if (n > 0) sent += static_cast<std::size_t>(n);
    if (sent < hello.size()) {
      pollfd wait{fd, POLLOUT, 0};
      // A partial send waits for the socket to become writable again; reaching the deadline means
      // silence.
      if (::poll(&wait, 1, MillisecondsLeft(deadline)) <= 0) return false;
    }
  }
  for (;;) {
    pollfd wait{fd, POLLIN, 0};
    const int ready = ::poll(&wait, 1, MillisecondsLeft(deadline));
    if (ready > 0) return true;  // a line, a refusal or a hang-up: no waiting
    if (ready == 0) return false;
    if (errno != EINTR) return true;
  }
}

}  // namespace

// One deadline spans all entries. The first entry of another transport ends the check with true. A
// failed connect moves on to the next entry while time remains and returns false once it is gone.
// An address with no usable entries counts as answering.
bool SessionBusAnswers(const std::string& address, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  for (const Entry& entry : ParseAddress(address)) {
    // Other ways of reaching a bus are left to the bus library.
    if (entry.transport != "unix" && entry.transport != "tcp" && entry.transport != "nonce-tcp") {
      return true;
    }
    const Socket socket(ConnectEntry(entry, deadline));
    if (socket.fd() < 0) {
      if (MillisecondsLeft(deadline) == 0) return false;
      continue;  // the bus library goes on to the next entry too
    }
    return Answers(socket.fd(), deadline);
  }
  return true;
}

void SidestepSilentSessionBus() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // An unset or empty address is left to the bus library.
  if (address == nullptr || *address == '\0') return;
  if (SessionBusAnswers(address, std::chrono::milliseconds(1000))) return;
  // An address of no known kind fails at once, for this program and for what
  // it starts (the web browser).
  ::setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
  ::unsetenv("QT_LINUX_ACCESSIBILITY_ALWAYS_ON");
  std::fputs(
      "reactance: the session bus (D-Bus) does not answer; starting without it, so screen "
      "readers cannot reach the windows\n",
      stderr);
  std::fflush(stderr);
}

#else

// Off Unix every bus counts as answering.
bool SessionBusAnswers(const std::string&, std::chrono::milliseconds) { return true; }

void SidestepSilentSessionBus() {}

#endif

}  // namespace reactance::ui

// Starts a program on the X display and reports, on one line, the time from its
// exec to the map of its main window, the processor time its threads had used
// by then (which a busy machine disturbs less than the wall time), and its
// resident memory once idle:
//   startup_timer [--title TITLE] IDLE_MS PROGRAM [ARGS...]
//     ->  "map_ms=12.34 cpu_ms=10.20 rss_kb=29876"
// The main window is the first top-level window mapped, or with --title the
// first one whose title is TITLE: under wine, wine's own windows (its tray
// window, say) may show first. After IDLE_MS more the program is stopped. A
// program that ends, or shows no such window within a minute, gives map_ms=-1
// and exit status 1. Run it with no window manager, so that the program's own
// window is mapped as a child of the root.
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>

namespace {

long ResidentKb(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  return -1;
}

// Time on the processor of all the process's threads so far, from the scheduler.
double ProcessorMs(pid_t pid) {
  const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
  double total_ns = 0;
  std::error_code error;
  for (const auto& task : std::filesystem::directory_iterator(tasks, error)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double run_ns = 0;
    if (schedstat >> run_ns) total_ns += run_ns;
  }
  return total_ns / 1e6;
}

xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
  xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
      connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr);
  const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
  std::free(reply);
  return atom;
}

// The window's title as UTF-8, from _NET_WM_NAME, which is set before the map.
std::string Title(xcb_connection_t* connection, xcb_window_t window) {
  static const xcb_atom_t name = Atom(connection, "_NET_WM_NAME");
  static const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
  xcb_get_property_reply_t* reply = xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, name, utf8, 0, 1024), nullptr);
  std::string title;
  if (reply) {
    title.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                 static_cast<std::size_t>(xcb_get_property_value_length(reply)));
  }
  std::free(reply);
  return title;
}

}  // namespace

int main(int argc, char** argv) {
  std::optional<std::string> wanted_title;
  int first = 1;
  if (argc > 2 && std::strcmp(argv[1], "--title") == 0) {
    wanted_title = argv[2];
    first = 3;
  }
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: %s [--title TITLE] IDLE_MS PROGRAM [ARGS...]\n", argv[0]);
    return 2;
  }
  const int idle_ms = std::atoi(argv[first]);
  char** const command = argv + first + 1;
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) {
    std::fprintf(stderr, "no X display\n");
    return 2;
  }
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  xcb_change_window_attributes(connection, screen->root, XCB_CW_EVENT_MASK, &mask);
  xcb_flush(connection);

  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execv(command[0], command);
    _exit(127);
  }

  double map_ms = -1;
  double cpu_ms = -1;
  // A program that ends or hangs before its window shows ends the wait, after
  // a minute at most (under valgrind a start is slow).
  pollfd x_events{xcb_get_file_descriptor(connection), POLLIN, 0};
  int status = 0;
  bool ended = false;
  while (!ended && std::chrono::steady_clock::now() - start < std::chrono::minutes(1)) {
    xcb_generic_event_t* event = xcb_poll_for_event(connection);
    if (!event) {
      if (xcb_connection_has_error(connection)) break;
      ended = waitpid(child, &status, WNOHANG) == child;
      poll(&x_events, 1, 100);
      continue;
    }
    xcb_window_t mapped = XCB_WINDOW_NONE;
    if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
      const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
      if (!map->override_redirect) mapped = map->window;
    }
    std::free(event);
    if (mapped == XCB_WINDOW_NONE) continue;
    const auto now = std::chrono::steady_clock::now();
    const double cpu_now = ProcessorMs(child);
    if (!wanted_title || Title(connection, mapped) == *wanted_title) {
      map_ms = std::chrono::duration<double, std::milli>(now - start).count();
      cpu_ms = cpu_now;
      break;
    }
  }
  long rss_kb = -1;
  if (!ended) {
    if (map_ms >= 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(idle_ms));
      rss_kb = ResidentKb(child);
    }
    kill(child, SIGTERM);
    waitpid(child, &status, 0);
  }
  xcb_disconnect(connection);
  std::printf("map_ms=%.2f cpu_ms=%.2f rss_kb=%ld\n", map_ms, cpu_ms, rss_kb);
  return map_ms < 0 ? 1 : 0;
}

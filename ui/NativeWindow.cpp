/*
 * Encodes window titles for X11's WM_NAME, scales frame extents to logical pixels, finds a
 * top-level window's frame before and after it is shown, clears or rewrites native titles, and
 * reads mouse buttons from raw X events. Under XCB each X11 entry point first asks Connection,
 * which yields null off X11 or when no native window exists; the frame queries then fall back to
 * Qt's own margins on other platforms. Atom interns every needed atom in one batch per connection
 * and caches the results in function statics. Without XCB the title and button functions do
 * nothing and both frame queries ask Qt.
 */
#include "NativeWindow.hpp"

#include <QByteArray>
#include <QGuiApplication>
#include <QString>
#include <QWidget>
#include <QWindow>

#if REACTANCE_HAVE_XCB
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>
#endif

namespace reactance {

// Walks the title by code point and keeps three flags. cyrillic_right records which right half is
// designated, in_utf8 whether a UTF-8 segment is open, and escaped whether any escape was written,
// which tells the caller to label the bytes COMPOUND_TEXT. ASCII never needs a switch, because
// both designations only change the right half. Example: "Ёa" yields kCyrillic, 0xA1, 'a' with
// compound true; "café" yields plain Latin-1 bytes with compound false.
QByteArray LegacyWindowName(const QString& title, bool* compound) {
  // ISO 2022 designations of the right half: Latin-1 (the initial one) and
  // ISO 8859-5; and the UTF-8 segment's start and end.
  static constexpr char kLatin1[] = "\x1b-A";
  static constexpr char kCyrillic[] = "\x1b-L";
  static constexpr char kUtf8[] = "\x1b%G";
  static constexpr char kUtf8End[] = "\x1b%@";
  QByteArray text;
  bool cyrillic_right = false;
  bool in_utf8 = false;
  bool escaped = false;
  for (const char32_t c : title.toUcs4()) {
    // ISO 8859-5's right half: Ё..Ќ, Ў..я, №, ё..ќ, ў, џ (§ and the soft hyphen
    // are Latin-1's too).
    int cyrillic = -1;
    // The three excluded code points are the gaps in the listed ranges. The rest map by a fixed
    // offset: Ё (0x401) becomes 0xA1, Ќ (0x40C) becomes 0xAC, я (0x44F) becomes 0xEF and ё (0x451)
    // becomes 0xF1. № (0x2116) is the one outside the block and takes 0xF0.
    if (c >= 0x401 && c <= 0x45F && c != 0x40D && c != 0x450 && c != 0x45D) {
      cyrillic = static_cast<int>(c - 0x401 + 0xA1);
    } else if (c == 0x2116) {
      cyrillic = 0xF0;
    }
    const bool latin1 =
        c == u'\t' || c == u'\n' || (c >= 0x20 && c < 0x7F) || (c >= 0xA0 && c <= 0xFF);
    // Any character that Latin-1 or ISO 8859-5 can hold closes an open UTF-8 segment first, so
    // UTF-8 carries only runs that neither covers.
    if ((latin1 || cyrillic >= 0) && in_utf8) {
      text += kUtf8End;
      in_utf8 = false;
    }
    if (c < 0x80 && latin1) {
      text += static_cast<char>(c);
    } else if (latin1) {
      // Going back to Latin-1 after Cyrillic writes the designation but leaves escaped as it is,
      // since Cyrillic can only have been designated by an escape that already set it.
      if (cyrillic_right) text += kLatin1;
      cyrillic_right = false;
      text += static_cast<char>(c);
    } else if (cyrillic >= 0) {
      if (!cyrillic_right) text += kCyrillic;
      cyrillic_right = escaped = true;
      text += static_cast<char>(cyrillic);
    } else if (c >= 0x20 && (c < 0x7F || c > 0x9F)) {
      if (!in_utf8) text += kUtf8;
      in_utf8 = escaped = true;
      text += QString::fromUcs4(&c, 1).toUtf8();
    }
    // Control characters other than tab and line feed have no place in it.
  }
  // A segment still open at the end is closed, so the text ends outside UTF-8.
  if (in_utf8) text += kUtf8End;
  if (compound != nullptr) *compound = escaped;
  return text;
}

// A non-positive ratio returns the margins unchanged instead of dividing by it. Example: device
// margins 2, 30, 2, 2 at ratio 1.5 become 1, 20, 1, 1, because qRound(1.33) is 1.
QMargins LogicalFrame(const QMargins& device, qreal ratio) {
  if (ratio <= 0) return device;
  return QMargins(qRound(device.left() / ratio), qRound(device.top() / ratio),
                  qRound(device.right() / ratio), qRound(device.bottom() / ratio));
}

namespace {

// Where Qt itself knows the frame of a created window (every platform but X11).
std::optional<QMargins> QtFrame(QWidget* window) {
  // winId() creates the native window if needed, so windowHandle() exists even for a widget that
  // has not been shown.
  window->winId();
  if (window->windowHandle() == nullptr) return std::nullopt;
  return window->windowHandle()->frameMargins();
}

}  // namespace

#if REACTANCE_HAVE_XCB
namespace {

bool OnX11() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

struct FreeDeleter {
  void operator()(void* pointer) const { std::free(pointer); }
};
template <class T>
using Reply = std::unique_ptr<T, FreeDeleter>;

// The atoms this file uses. The window's first showing needs most of them, each
// a round trip to the server when asked for alone, while the program waits to
// be mapped; an atom stays the same as long as the server runs.
enum class KnownAtom {
  kFrameExtents,
  kRequestFrameExtents,
  kSupportingWmCheck,
  kSupported,
  kWmName,
  kUtf8String,
  kCompoundText,
  kCount
};

// Interns them all together at the first request on a connection: one round trip.
xcb_atom_t Atom(xcb_connection_t* connection, KnownAtom which) {
  // kNames must follow the order of KnownAtom, because atoms[] is indexed by the enum value.
  constexpr auto kCount = static_cast<std::size_t>(KnownAtom::kCount);
  static constexpr std::array<const char*, kCount> kNames = {"_NET_FRAME_EXTENTS",
                                                             "_NET_REQUEST_FRAME_EXTENTS",
                                                             "_NET_SUPPORTING_WM_CHECK",
                                                             "_NET_SUPPORTED",
                                                             "_NET_WM_NAME",
                                                             "UTF8_STRING",
                                                             "COMPOUND_TEXT"};
  // The cache is keyed by the connection pointer, so a different connection interns everything
  // again. All requests go out before any reply is awaited, which costs one round trip. A failed
  // reply stores XCB_ATOM_NONE, and callers check for it.
  static xcb_connection_t* interned_on = nullptr;
  static std::array<xcb_atom_t, kCount> atoms{};
  if (connection != interned_on) {
    std::array<xcb_intern_atom_cookie_t, kCount> cookies{};
    for (std::size_t i = 0; i < kCount; ++i) {
      cookies[i] = xcb_intern_atom(connection, 0,
                                   static_cast<std::uint16_t>(std::strlen(kNames[i])), kNames[i]);
    }
    for (std::size_t i = 0; i < kCount; ++i) {
      const Reply<xcb_intern_atom_reply_t> reply(
          xcb_intern_atom_reply(connection, cookies[i], nullptr));
      atoms[i] = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
    }
    interned_on = connection;
  }
  return atoms[static_cast<std::size_t>(which)];
}

// A null result means every X call can be skipped: either the platform is not X11 or no native
// window could be made.
xcb_connection_t* Connection(QWidget* window) {
  // The offscreen platform answers to the X11 interface too, without a connection.
  if (!OnX11()) return nullptr;
  auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
  if (x11 == nullptr || x11->connection() == nullptr) return nullptr;
  window->winId();
  return window->windowHandle() != nullptr ? x11->connection() : nullptr;
}

Reply<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window,
                                         xcb_atom_t property, xcb_atom_t type,
                                         std::uint32_t length) {
  // Blocks for the reply. The length counts 32-bit units and the type filters the value. An error
  // gives a null reply, and FreeDeleter frees a non-null one.
  return Reply<xcb_get_property_reply_t>(xcb_get_property_reply(
      connection, xcb_get_property(connection, 0, window, property, type, 0, length), nullptr));
}

std::optional<QMargins> FrameExtents(xcb_connection_t* connection, QWidget* widget) {
  const auto window = static_cast<xcb_window_t>(widget->winId());
  const auto reply = Property(connection, window, Atom(connection, KnownAtom::kFrameExtents),
                              XCB_ATOM_CARDINAL, 4);
  // Exactly four 32-bit values (16 bytes) are required; a missing or malformed property means the
  // frame is unknown.
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16) {
    return std::nullopt;
  }
  const auto* data = static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
  // Left, right, top, bottom.
  return LogicalFrame(QMargins(static_cast<int>(data[0]), static_cast<int>(data[2]),
                               static_cast<int>(data[1]), static_cast<int>(data[3])),
                      widget->devicePixelRatioF());
}

xcb_window_t Root(xcb_connection_t* connection, xcb_window_t window) {
  Reply<xcb_get_geometry_reply_t> geometry(
      xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr));
  return geometry ? geometry->root : xcb_window_t{XCB_WINDOW_NONE};
}

enum class WindowManager { kNone, kAnswersFrameRequests, kSilent };

// Tells three cases apart. No _NET_SUPPORTING_WM_CHECK value on the root means no window manager.
// A manager whose _NET_SUPPORTED list lacks the request atom counts as silent; only the first 1024
// atoms of that list are read.
WindowManager FindWindowManager(xcb_connection_t* connection, xcb_window_t root,
                                xcb_atom_t request) {
  const auto check = Property(connection, root, Atom(connection, KnownAtom::kSupportingWmCheck),
                              XCB_ATOM_WINDOW, 1);
  if (!check || xcb_get_property_value_length(check.get()) == 0) return WindowManager::kNone;
  const auto supported =
      Property(connection, root, Atom(connection, KnownAtom::kSupported), XCB_ATOM_ATOM, 1024);
  if (!supported || supported->format != 32) return WindowManager::kSilent;
  const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(supported.get()));
  // The value length is in bytes, and each atom takes four.
  const int count = xcb_get_property_value_length(supported.get()) / 4;
  for (int i = 0; i < count; ++i) {
    if (atoms[i] == request) return WindowManager::kAnswersFrameRequests;
  }
  return WindowManager::kSilent;
}

}  // namespace

void ClearNativeTitle(QWidget* window) {
  xcb_connection_t* connection = Connection(window);
  if (connection == nullptr) return;
  auto id = static_cast<xcb_window_t>(window->winId());
  // Window managers read _NET_WM_NAME first and fall back to WM_NAME, which
  // Qt already leaves empty.
  xcb_atom_t name = Atom(connection, KnownAtom::kWmName);
  xcb_atom_t utf8 = Atom(connection, KnownAtom::kUtf8String);
  if (name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) return;
  // Both names are replaced by zero-length values: _NET_WM_NAME typed UTF8_STRING and WM_NAME
  // typed STRING. The flush sends the requests at once.
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, name, utf8, 8, 0, "");
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                      0, "");
  xcb_flush(connection);
}

void WriteLegacyWindowName(QWidget* window) {
  if (window->windowTitle().isEmpty()) return;
  xcb_connection_t* connection = Connection(window);
  if (connection == nullptr) return;
  bool compound = false;
  const QByteArray name = LegacyWindowName(window->windowTitle(), &compound);
  // A pure Latin-1 title keeps the predefined STRING type, which needs no interning. COMPOUND_TEXT
  // must be interned, and if that fails the write is abandoned.
  const xcb_atom_t type =
      compound ? Atom(connection, KnownAtom::kCompoundText) : xcb_atom_t{XCB_ATOM_STRING};
  if (type == XCB_ATOM_NONE) return;
  xcb_change_property(connection, XCB_PROP_MODE_REPLACE, static_cast<xcb_window_t>(window->winId()),
                      XCB_ATOM_WM_NAME, type, 8, static_cast<std::uint32_t>(name.size()),
                      name.constData());
  xcb_flush(connection);
}

std::optional<QMargins> ReportedFrame(QWidget* window) {
  xcb_connection_t* connection = Connection(window);
  // Off X11 the answer is Qt's margins; on X11 without a connection or native window it is
  // unknown.
  if (connection == nullptr) return OnX11() ? std::nullopt : QtFrame(window);
  return FrameExtents(connection, window);
}

// Steps run in order. A property already set wins. Otherwise the root and the request atom are
// needed, the window manager is classified, and only a manager that lists the request is sent the
// client message.
std::optional<QMargins> FrameBeforeShowing(QWidget* window) {
  xcb_connection_t* connection = Connection(window);
  if (connection == nullptr) return OnX11() ? std::nullopt : QtFrame(window);
  const auto id = static_cast<xcb_window_t>(window->winId());
  if (auto known = FrameExtents(connection, window)) return known;
  const xcb_window_t root = Root(connection, id);
  const xcb_atom_t request = Atom(connection, KnownAtom::kRequestFrameExtents);
  if (root == XCB_WINDOW_NONE || request == XCB_ATOM_NONE) return std::nullopt;
  // Without a window manager no frame comes; one that does not answer leaves the
  // frame to be found once the window is mapped.
  switch (FindWindowManager(connection, root, request)) {
    case WindowManager::kNone:
      return QMargins();
    case WindowManager::kSilent:
      return std::nullopt;
    case WindowManager::kAnswersFrameRequests:
      break;
  }
  // A client message sent to the root with the substructure masks is how the request reaches the
  // window manager. The data words stay zero.
  xcb_client_message_event_t message{};
  message.response_type = XCB_CLIENT_MESSAGE;
  message.format = 32;
  message.window = id;
  message.type = request;
  xcb_send_event(connection, 0, root,
                 XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                 reinterpret_cast<const char*>(&message));
  xcb_flush(connection);
  // The window manager answers within a few milliseconds by setting the property.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  while (std::chrono::steady_clock::now() < deadline) {
    if (auto answer = FrameExtents(connection, window)) return answer;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return std::nullopt;
}

std::optional<NativeButton> ReadNativeButton(const QByteArray& event_type, const void* message) {
  if (event_type != "xcb_generic_event_t" || message == nullptr) return std::nullopt;
  const auto* event = static_cast<const xcb_generic_event_t*>(message);
  // Masking with 0x7f drops the bit that marks events delivered through send_event, so synthetic
  // button events count as well.
  const std::uint8_t kind = event->response_type & 0x7f;
  if (kind == XCB_BUTTON_PRESS || kind == XCB_BUTTON_RELEASE) {
    const auto* button = static_cast<const xcb_button_press_event_t*>(message);
    return NativeButton{button->event, button->detail, kind == XCB_BUTTON_PRESS};
  }
  if (kind != XCB_GE_GENERIC) return std::nullopt;
  // Qt takes the pointer through XInput 2. Its device events carry the event
  // type at byte 8, the button at byte 16 and the window at byte 24.
  static const std::uint8_t kInputOpcode = [] {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || x11->connection() == nullptr) return std::uint8_t{0};
    xcb_connection_t* connection = x11->connection();
    static const char kName[] = "XInputExtension";
    Reply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        connection, xcb_query_extension(connection, sizeof kName - 1, kName), nullptr));
    return reply && reply->present ? reply->major_opcode : std::uint8_t{0};
  }();
  const auto* generic = static_cast<const xcb_ge_generic_event_t*>(message);
  if (kInputOpcode == 0 || generic->extension != kInputOpcode) return std::nullopt;
  // These are XInput 2's XI_ButtonPress and XI_ButtonRelease event types.
  constexpr std::uint16_t kButtonPress = 4, kButtonRelease = 5;
  if (generic->event_type != kButtonPress && generic->event_type != kButtonRelease) {
    return std::nullopt;
  }
  const auto* bytes = static_cast<const unsigned char*>(message);
  std::uint32_t button = 0, window = 0;
  // memcpy reads the fields at their byte offsets without relying on any struct layout or
  // alignment.
  std::memcpy(&button, bytes + 16, sizeof button);
  std::memcpy(&window, bytes + 24, sizeof window);
  return NativeButton{window, static_cast<int>(button), generic->event_type == kButtonPress};
}

#else

// Without XCB support there is no native title to clear.
void ClearNativeTitle(QWidget*) {}

void WriteLegacyWindowName(QWidget*) {}

std::optional<NativeButton> ReadNativeButton(const QByteArray&, const void*) {
  return std::nullopt;
}

std::optional<QMargins> ReportedFrame(QWidget* window) { return QtFrame(window); }

std::optional<QMargins> FrameBeforeShowing(QWidget* window) { return QtFrame(window); }

#endif

}  // namespace reactance

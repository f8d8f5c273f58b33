// The few window-system calls that Qt does not offer.
#pragma once

#include <QMargins>
#include <QtGlobal>
#include <optional>

class QByteArray;
class QString;
class QWidget;

namespace reactance {

// Leaves a top-level window's title truly empty. Qt puts the program's name
// into an empty title on X11; elsewhere this does nothing.
void ClearNativeTitle(QWidget* window);

// A title as X11's old WM_NAME property holds it (ICCCM): Latin-1 where the
// text allows, else COMPOUND_TEXT (ISO 2022: Latin-1, Cyrillic as ISO 8859-5,
// anything else as a UTF-8 segment). `compound` tells which of the two it is.
QByteArray LegacyWindowName(const QString& title, bool* compound);

// Qt writes a window's WM_NAME in the bytes of the locale's encoding, taking it
// for UTF-8 under the C locale; window managers and tools that read WM_NAME
// then show mojibake. Rewrites it as LegacyWindowName says; elsewhere, or for
// an empty title, this does nothing.
void WriteLegacyWindowName(QWidget* window);

// The window manager's frame extents are device pixels; Qt places windows in
// logical ones, which differ by the device pixel ratio (QT_SCALE_FACTOR, a
// high-density screen).
QMargins LogicalFrame(const QMargins& device, qreal ratio);

// The frame that the window manager puts around a top-level window, known
// before the window is first shown, so that it can be centred by its outer size
// from the start. On X11 the window manager is asked (_NET_REQUEST_FRAME_EXTENTS)
// and its answer awaited briefly; no window manager means no frame. Empty when
// the frame cannot be known yet.
std::optional<QMargins> FrameBeforeShowing(QWidget* window);

// The frame as the window manager last reported it, read afresh rather than from
// Qt's cache, which can hold a guess made before the window manager had framed
// the window. Empty while unknown.
std::optional<QMargins> ReportedFrame(QWidget* window);

// A mouse button pressed or released over a native window, read from a native
// event (X11, core or XInput 2); empty for every other event and elsewhere.
struct NativeButton {
  quintptr window = 0;
  int button = 0;  // 1 left, 2 middle, 3 right
  bool pressed = false;
};
std::optional<NativeButton> ReadNativeButton(const QByteArray& event_type, const void* message);

}  // namespace reactance

// Where the application icon lives among the program's Qt resources.
#pragma once

#include <array>

namespace reactance {
// The 48 x 48 picture, the size of the Windows icon MAINICON.
const char* AppIconResource() noexcept;

// The same picture as the Windows icon MAINICON holds it, an uncompressed
// 32-bit bitmap (res/reactance.ico), stored uncompressed among the resources.
const char* AppIconBitmapResource() noexcept;

// Every size drawn from the same master, smallest first, for a QIcon that
// picks the best one for the title bar, the taskbar or the tray.
inline constexpr std::array<const char*, 8> kAppIconResources = {
    ":/icons/reactance-16.png",  ":/icons/reactance-22.png", ":/icons/reactance-24.png",
    ":/icons/reactance-32.png",  ":/icons/reactance-48.png", ":/icons/reactance-64.png",
    ":/icons/reactance-128.png", ":/icons/reactance-256.png"};
}  // namespace reactance

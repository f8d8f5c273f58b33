/*
 * Gives the Qt resource paths of the 48-pixel application icon and its bitmap.
 */
#include "app_icon.hpp"

namespace reactance {
const char* AppIconResource() noexcept { return ":/icons/reactance-48.png"; }
const char* AppIconBitmapResource() noexcept { return ":/icons/reactance.ico"; }
}  // namespace reactance

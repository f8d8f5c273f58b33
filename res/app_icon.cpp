#include "app_icon.hpp"

namespace reactance {
const char* AppIconResource() noexcept { return ":/icons/reactance-48.png"; }
}  // namespace reactance

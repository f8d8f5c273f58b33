// Where the application icon lives among the program's Qt resources.
#pragma once

namespace reactance {
const char* AppIconResource() noexcept;
}

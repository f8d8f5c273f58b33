// The reader done the plain way, digit by digit through the general
// operations, that the tests hold the fast reader to. The plain writer the fast
// writer is held to is the core's own fallback, detail::FormatNumberTextGeneral.
#pragma once

#include <string_view>

#include "reactance/extended.hpp"

namespace testing_support {

// The reading rules of ParseNumberText: false for a text that is not a number
// (value left untouched).
bool ReadNumberTextPlainly(std::u16string_view text, char16_t separator,
                           reactance::Extended& value) noexcept;

}  // namespace testing_support

// The one dispatch both front-ends run every event handler through.
#pragma once

#include <utility>

namespace reactance {

// Runs a handler and hands any error that leaves it to the front-end's error
// display, which is called inside the catch block and so can look at the error
// in flight. Nothing the handler did is undone.
template <void (*ShowError)() noexcept, class Handler>
void RunDispatched(Handler&& handler) noexcept {
  try {
    std::forward<Handler>(handler)();
  } catch (...) {
    ShowError();
  }
}

}  // namespace reactance

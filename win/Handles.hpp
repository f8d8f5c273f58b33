// Owners of the window system's handles, so that whatever a constructor has
// built goes again when a later step of it throws: no window outlives the
// object its procedure calls into.
#pragma once

#include <windows.h>

#include <memory>
#include <type_traits>

namespace reactance::win {

struct TWindowDestroyer {
  // The window and its children stop calling into their object first: the
  // messages that destruction sends go to the default procedure.
  void operator()(HWND window) const noexcept {
    EnumChildWindows(window, &Detach, 0);
    Detach(window, 0);
    DestroyWindow(window);
  }

 private:
  static BOOL CALLBACK Detach(HWND window, LPARAM) {
    SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    return TRUE;
  }
};
struct TGdiObjectDeleter {
  void operator()(HGDIOBJ object) const noexcept { DeleteObject(object); }
};
struct TMenuDestroyer {
  void operator()(HMENU menu) const noexcept { DestroyMenu(menu); }
};
struct TIconDestroyer {
  void operator()(HICON icon) const noexcept { DestroyIcon(icon); }
};

using TUniqueWindow = std::unique_ptr<std::remove_pointer_t<HWND>, TWindowDestroyer>;
using TUniqueFont = std::unique_ptr<std::remove_pointer_t<HFONT>, TGdiObjectDeleter>;
using TUniqueMenu = std::unique_ptr<std::remove_pointer_t<HMENU>, TMenuDestroyer>;
using TUniqueIcon = std::unique_ptr<std::remove_pointer_t<HICON>, TIconDestroyer>;

}  // namespace reactance::win

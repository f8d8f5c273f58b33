// The About window: what the program computes, the link to the maker's site and
// a word of thanks. Created hidden; closing it only hides it.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

#include "Handles.hpp"
#include "Layout.hpp"

namespace reactance::win {

class TForm1 {
 public:
  // Builds the window hidden; EOutOfResources when the system refuses any part
  // of it, and then nothing of it is left.
  explicit TForm1(HWND owner);
  ~TForm1();
  TForm1(const TForm1&) = delete;
  TForm1& operator=(const TForm1&) = delete;

  HWND Handle() const noexcept { return handle_; }

  // Makes the window visible (placed by its rule) and brings it to the front.
  void Show();
  void Label4Click();

  // The site name as the link shows it, and the home page it opens.
  static std::wstring SiteCaption();
  static std::wstring SiteHomePage();

 private:
  LRESULT HandleMessage(HWND window, UINT message, WPARAM w, LPARAM l);
  void Place();

  // Declared in the order they are built: the window goes before its fonts.
  TFonts fonts_;
  TUniqueWindow owned_window_;
  HWND handle_ = nullptr;
  HWND label4_ = nullptr;
  bool placed_ = false;
};

// The About window, while it lives.
extern TForm1* Form1;

}  // namespace reactance::win

// The windows' controls as their descriptions give them (generated from the Qt
// window descriptions), and the code that builds a window's controls from them,
// scaled to the screen.
#pragma once

#include <windows.h>

#include <span>
#include <string_view>
#include <vector>

#include "Handles.hpp"

namespace reactance::win {

enum class TControlKind { kPageControl, kTabSheet, kLabel, kEdit, kComboBox, kButton };

struct TFontLayout {
  int height;  // character height in pixels at 96 dpi
  bool bold;
  bool underline;
};

struct TControlLayout {
  TControlKind kind;
  const char* name;
  int page;     // index of the tab sheet that holds it, or -1
  RECT bounds;  // left, top, width, height at 96 dpi
  const wchar_t* text;
  const wchar_t* hint;
  bool enabled;
  TFontLayout font;
  int tab_order;  // position in the window's keyboard order, or -1
};

struct TFormLayout {
  const char* name;
  int client_width;
  int client_height;
  const wchar_t* caption;
  TFontLayout font;
  std::span<const TControlLayout> controls;
};

#include "win_layout.inc"

// How a window description is scaled on the screen: the window font's height
// follows the screen's dots per inch; when that changes the font's text height,
// positions, sizes and the other fonts follow the text height.
class TScaling {
 public:
  // `designed_text_height`: the window font's text height at 96 dpi.
  TScaling(const TFormLayout& form, int designed_text_height);

  int operator()(int value) const noexcept { return MulDiv(value, numerator_, denominator_); }
  int WindowFontHeight() const noexcept { return window_font_height_; }

 private:
  int window_font_height_;
  int numerator_ = 1;
  int denominator_ = 1;
};

// A Tahoma font of the given character height in pixels.
HFONT CreateTahoma(int height, bool bold, bool underline);

// Creates the control of `layout` as a child of `parent`, scaled; returns null
// for the kinds the window builds itself (page control, tab sheets). A label's
// font joins `fonts`. EOutOfResources when the system refuses the control.
HWND CreateControl(const TControlLayout& layout, HWND parent, const TScaling& scale,
                   HFONT window_font, std::vector<TUniqueFont>& fonts, int id);

// Sizes a label to its text in its font, as labels do.
void FitLabel(HWND label);

// Labels keep at least their designed gaps, whatever the font's real metrics:
// a label that runs into the next one on its line pushes it to the right, one
// that runs into the line below pushes that line down. Returns the client size
// that holds every label with the designed margins, and never less than the
// designed client area.
SIZE KeepLabelsApart(std::span<const HWND> labels, std::span<const TControlLayout> layouts,
                     const TFormLayout& form, const TScaling& scale);

const TControlLayout* FindControl(const TFormLayout& form, std::string_view name);

}  // namespace reactance::win

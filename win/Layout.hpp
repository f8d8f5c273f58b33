// The windows' controls as their descriptions give them (generated from the Qt
// window descriptions), and the code that builds a window's controls from them,
// scaled to the screen.
#pragma once

#include <windows.h>

#include <span>
#include <string>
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

// A window's fonts, one for each look its controls have, made at first use and
// owned until the window's end.
class TFonts {
 public:
  // The Tahoma font of that character height in pixels; EOutOfResources with
  // `what` when the system refuses it.
  HFONT Get(int height, bool bold, bool underline, std::u16string_view what);

 private:
  struct TEntry {
    int height;
    bool bold;
    bool underline;
    TUniqueFont font;
  };
  std::vector<TEntry> entries_;
};

// The size of a label: its text in its font, as labels size themselves.
SIZE LabelSize(HFONT font, std::wstring_view text);

// Where a control of `layout` goes in its parent, scaled: its designed place,
// and for a label the size of its text in its font.
RECT PlaceOf(const TControlLayout& layout, const TScaling& scale, HFONT font,
             std::wstring_view text);

// Creates the control of `layout` as a child of `parent` at `place`, already in
// its font and with its text, so that nothing moves it afterwards; returns
// null for the kinds the window builds itself (page control, tab sheets).
// EOutOfResources when the system refuses the control.
HWND CreateControl(const TControlLayout& layout, HWND parent, const TScaling& scale,
                   const RECT& place, std::wstring_view text, HFONT font, int id,
                   DWORD extra_style = 0);

// Makes a selector's closed box `height` pixels high. The box's frame around
// its edit part differs between systems, and so does what reading the edit
// part's height back gives (wine gives two more than was set), so the first
// selector is measured after each setting; the height found there goes into
// `edit_height` (negative until then) and is set at once on the next ones,
// which share the font.
void FitSelectorHeight(HWND combo, int height, int& edit_height);

// Labels keep at least their designed gaps, whatever the font's real metrics:
// a label that runs into the next one on its line pushes it to the right, one
// that runs into the line below pushes that line down. Moves the labels'
// places (`placed`, in the order of `layouts`) and returns the client size that
// holds every label with the designed margins, and never less than the
// designed client area.
SIZE KeepLabelsApart(std::span<RECT> placed, std::span<const TControlLayout> layouts,
                     const TFormLayout& form, const TScaling& scale);

const TControlLayout* FindControl(const TFormLayout& form, std::string_view name);

}  // namespace reactance::win

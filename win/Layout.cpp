/*
 * Builds a window's controls from the generated layout tables and scales them to the screen.
 * TScaling derives one ratio from the window font's measured text height, and PlaceOf turns a
 * row's designed rectangle into a scaled one. CreateControl makes the child window there in its
 * font, FitSelectorHeight evens out combo box heights, and KeepLabelsApart moves labels whose real
 * text runs into their neighbours, then returns the client size that holds them. TFonts shares one
 * font for each look.
 */
#include "Layout.hpp"

#include <algorithm>
#include <string>

#include "Dispatch.hpp"

namespace reactance::win {

namespace {

// The text height of a font: the height of "0" drawn in it.
int TextHeight(HFONT font) {
  // The screen's device context serves only for measuring; the old object is selected back before
  // the context is released.
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, L"0", 1, &size);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  return size.cy;
}

}  // namespace

HFONT CreateTahoma(int height, bool bold, bool underline) {
  // A negative height asks for that character height, without the internal leading.
  return CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline ? TRUE : FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

TScaling::TScaling(const TFormLayout& form, int designed_text_height) {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  // The font height follows the dpi: 8 px at 144 dpi gives MulDiv(8, 144, 96) = 12.
  window_font_height_ = MulDiv(form.font.height, dpi, 96);
  // At 96 dpi the ratio stays 1/1 and no font is measured.
  if (dpi == 96) return;
  HFONT font = CreateTahoma(window_font_height_, form.font.bold, false);
  const int text_height = TextHeight(font);
  DeleteObject(font);
  // Positions then follow the real text height: a designed 13 and a measured 20 make scale(100) =
  // MulDiv(100, 20, 13) = 154. A failed measurement (0) or an equal height keeps 1/1.
  if (text_height > 0 && text_height != designed_text_height) {
    numerator_ = text_height;
    denominator_ = designed_text_height;
  }
}

HFONT TFonts::Get(int height, bool bold, bool underline, std::u16string_view what) {
  // A linear search over the looks made so far creates each look once. A returned handle stays
  // valid as the vector grows, because only its owner moves.
  for (const TEntry& entry : entries_) {
    if (entry.height == height && entry.bold == bold && entry.underline == underline) {
      return entry.font.get();
    }
  }
  entries_.push_back(
      {height, bold, underline, TUniqueFont(Checked(CreateTahoma(height, bold, underline), what))});
  return entries_.back().font.get();
}

SIZE LabelSize(HFONT font, std::wstring_view text) {
  HDC dc = GetDC(nullptr);
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text.data(), static_cast<int>(text.size()), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(nullptr, dc);
  // The width comes from the text extent and the height from the font's full line height.
  return {size.cx, metrics.tmHeight};
}

RECT PlaceOf(const TControlLayout& layout, const TScaling& scale, HFONT font,
             std::wstring_view text) {
  const int left = scale(layout.bounds.left), top = scale(layout.bounds.top);
  if (layout.kind == TControlKind::kLabel) {
    const SIZE size = LabelSize(font, text);
    return {left, top, left + size.cx, top + size.cy};
  }
  // Right and bottom hold the width and height, which are scaled and added to the scaled origin; a
  // label ignores its designed size.
  return {left, top, left + scale(layout.bounds.right), top + scale(layout.bounds.bottom)};
}

HWND CreateControl(const TControlLayout& layout, HWND parent, const TScaling& scale,
                   const RECT& place, std::wstring_view text, HFONT font, int id,
                   DWORD extra_style) {
  const wchar_t* window_class = nullptr;
  DWORD style = WS_CHILD | WS_VISIBLE | extra_style;
  DWORD ex_style = 0;
  int height = place.bottom - place.top;
  switch (layout.kind) {
    case TControlKind::kPageControl:
    case TControlKind::kTabSheet:
      return nullptr;
    case TControlKind::kLabel:
      window_class = L"STATIC";
      style |= SS_LEFT | SS_NOPREFIX;
      break;
    case TControlKind::kEdit:
      window_class = L"EDIT";
      style |= WS_TABSTOP | ES_AUTOHSCROLL;
      ex_style |= WS_EX_CLIENTEDGE;
      break;
    case TControlKind::kComboBox:
      window_class = L"COMBOBOX";
      style |= WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL;
      // A drop-down combo box's window height includes its list: 8 rows of 16 px are added to the
      // designed box height, and the sum is scaled.
      height = scale(layout.bounds.bottom + 8 * 16);  // room for the drop-down list
      break;
    case TControlKind::kButton:
      window_class = L"BUTTON";
      style |= WS_TABSTOP | BS_PUSHBUTTON;
      break;
  }
  if (!layout.enabled) style |= WS_DISABLED;
  // The text is copied to get a terminating null, which a string view need not have.
  const std::wstring owned_text(text);
  // A child goes with its parent, so a control needs no owner of its own.
  HWND control =
      Checked(CreateWindowExW(
                  ex_style, window_class, owned_text.c_str(), style, place.left, place.top,
                  place.right - place.left, height, parent,
                  reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
                  reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr),
              u"Cannot create a control");
  // FALSE means no redraw now, since the control has just been made.
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  // Fields and selectors take texts of any length, typed or pasted.
  if (layout.kind == TControlKind::kEdit) SendMessageW(control, EM_SETLIMITTEXT, 0, 0);
  if (layout.kind == TControlKind::kComboBox) {
    SendMessageW(control, CB_LIMITTEXT, 0, 0);
    // The list's rows are 16 px.
    SendMessageW(control, CB_SETITEMHEIGHT, 0, scale(16));
  }
  return control;
}

void FitSelectorHeight(HWND combo, int height, int& edit_height) {
  const auto excess = [&] {
    RECT box{};
    GetWindowRect(combo, &box);
    // The excess is positive when the box is taller than wanted and negative when it is shorter.
    return box.bottom - box.top - height;
  };
  if (excess() == 0) return;
  // A height already found on an earlier selector is tried first.
  if (edit_height > 0) {
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), edit_height);
    if (excess() == 0) return;
  }
  auto measured =
      static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
  for (int pass = 0; pass < 4; ++pass) {
    const int over = excess();
    // Each pass takes the excess off the edit part's height, and a negative excess adds to it:
    // wanted 21, box 25 and edit 18 give 14. The loop stops at a fit, after four passes, or before
    // the height would reach zero.
    if (over == 0 || measured - over <= 0) break;
    measured -= over;
    SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), measured);
  }
  // Only a height that made the box fit is kept for the next selectors.
  if (excess() == 0) edit_height = measured;
}

SIZE KeepLabelsApart(std::span<RECT> placed, std::span<const TControlLayout> layouts,
                     const TFormLayout& form, const TScaling& scale) {
  // Two labels share a line when their designed rectangles do. From top to
  // bottom and from left to right, so that a pushed label pushes the next one
  // in turn: a line below another keeps its designed distance from the real
  // bottom of the one above, a label to the right of another on its line from
  // the real end of that one.
  const auto designed_on_one_line = [&](std::size_t a, std::size_t b) {
    const RECT& x = layouts[a].bounds;
    const RECT& y = layouts[b].bounds;
    // Two labels share a line when their vertical ranges, from top to top plus height, overlap.
    return x.top < y.top + y.bottom && y.top < x.top + x.bottom;
  };
  std::vector<std::size_t> order(placed.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return layouts[a].bounds.top < layouts[b].bounds.top;
  });
  for (std::size_t k = 0; k < order.size(); ++k) {
    for (std::size_t j = 0; j < k; ++j) {
      const std::size_t above = order[j], below = order[k];
      if (designed_on_one_line(above, below)) continue;
      const RECT& a = layouts[above].bounds;
      // This is the designed gap from the bottom of the label above to the top of this one, at
      // least 0: a label at top 10 with height 13 and one at top 30 keep 7 designed pixels.
      const int gap = std::max(0L, layouts[below].bounds.top - (a.top + a.bottom));
      const int least = placed[above].bottom + scale(gap);
      // A label only ever moves down; one already far enough below stays where it is.
      if (placed[below].top < least) OffsetRect(&placed[below], 0, least - placed[below].top);
    }
  }
  std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    return layouts[a].bounds.left < layouts[b].bounds.left;
  });
  for (std::size_t k = 0; k < order.size(); ++k) {
    for (std::size_t j = 0; j < k; ++j) {
      const std::size_t left = order[j], right = order[k];
      // The second pass looks only at labels on one designed line, ordered by their left edge.
      if (!designed_on_one_line(left, right)) continue;
      const RECT& a = layouts[left].bounds;
      const int gap = std::max(0L, layouts[right].bounds.left - (a.left + a.right));
      const int least = placed[left].right + scale(gap);
      if (placed[right].left < least) OffsetRect(&placed[right], least - placed[right].left, 0);
    }
  }
  // The designed margins: the least room left of and below the labels.
  long margin_x = form.client_width, margin_y = form.client_height;
  for (const TControlLayout& layout : layouts) {
    margin_x = std::min(margin_x, layout.bounds.left);
    // These are the smallest room left of any label and below any label, in designed pixels;
    // negative room later counts as 0.
    margin_y = std::min(margin_y, form.client_height - (layout.bounds.top + layout.bounds.bottom));
  }
  SIZE client{scale(form.client_width), scale(form.client_height)};
  for (const RECT& label : placed) {
    // Each moved label widens or heightens the client area so that the designed margin stays
    // beyond it.
    client.cx = std::max<long>(client.cx, label.right + scale(std::max(0L, margin_x)));
    client.cy = std::max<long>(client.cy, label.bottom + scale(std::max(0L, margin_y)));
  }
  return client;
}

const TControlLayout* FindControl(const TFormLayout& form, std::string_view name) {
  for (const TControlLayout& layout : form.controls) {
    // The first row of that name wins; no row's name may be null.
    if (name == layout.name) return &layout;
  }
  return nullptr;
}

}  // namespace reactance::win

#include "Layout.hpp"

#include <string>

namespace reactance::win {

namespace {

// The text height of a font: the height of "0" drawn in it.
int TextHeight(HFONT font) {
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
  return CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline ? TRUE : FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

TScaling::TScaling(const TFormLayout& form, int designed_text_height) {
  HDC dc = GetDC(nullptr);
  const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
  ReleaseDC(nullptr, dc);
  window_font_height_ = MulDiv(form.font.height, dpi, 96);
  if (dpi == 96) return;
  HFONT font = CreateTahoma(window_font_height_, form.font.bold, false);
  const int text_height = TextHeight(font);
  DeleteObject(font);
  if (text_height > 0 && text_height != designed_text_height) {
    numerator_ = text_height;
    denominator_ = designed_text_height;
  }
}

HWND CreateControl(const TControlLayout& layout, HWND parent, const TScaling& scale,
                   HFONT window_font, std::vector<HFONT>& fonts, int id) {
  const wchar_t* window_class = nullptr;
  DWORD style = WS_CHILD | WS_VISIBLE;
  DWORD ex_style = 0;
  int height = layout.bounds.bottom;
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
      height += 8 * 16;  // room for the drop-down list
      break;
    case TControlKind::kButton:
      window_class = L"BUTTON";
      style |= WS_TABSTOP | BS_PUSHBUTTON;
      break;
  }
  if (!layout.enabled) style |= WS_DISABLED;
  HWND control = CreateWindowExW(
      ex_style, window_class, layout.text ? layout.text : L"", style, scale(layout.bounds.left),
      scale(layout.bounds.top), scale(layout.bounds.right), scale(height), parent,
      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
      reinterpret_cast<HINSTANCE>(GetWindowLongPtrW(parent, GWLP_HINSTANCE)), nullptr);
  HFONT font = window_font;
  if (layout.kind == TControlKind::kLabel) {
    font = CreateTahoma(scale(layout.font.height), layout.font.bold, layout.font.underline);
    fonts.push_back(font);
  }
  SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
  if (layout.kind == TControlKind::kLabel) FitLabel(control);
  if (layout.kind == TControlKind::kComboBox) {
    // The list's rows are 16 px; the closed box is as high as the description
    // says. The box's frame around its edit part differs between systems, so
    // its height is measured and corrected until it fits.
    SendMessageW(control, CB_SETITEMHEIGHT, 0, scale(16));
    for (int pass = 0; pass < 3; ++pass) {
      RECT box{};
      GetWindowRect(control, &box);
      const int excess = box.bottom - box.top - scale(layout.bounds.bottom);
      if (excess == 0) break;
      const auto edit_height =
          static_cast<int>(SendMessageW(control, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
      if (edit_height - excess <= 0) break;
      SendMessageW(control, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), edit_height - excess);
    }
  }
  return control;
}

void FitLabel(HWND label) {
  const int length = GetWindowTextLengthW(label);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(label, text.data(), length + 1);
  HDC dc = GetDC(label);
  HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(label, WM_GETFONT, 0, 0)));
  SIZE size{};
  GetTextExtentPoint32W(dc, text.c_str(), length, &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  ReleaseDC(label, dc);
  SetWindowPos(label, nullptr, 0, 0, size.cx, metrics.tmHeight,
               SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

const TControlLayout* FindControl(const TFormLayout& form, std::string_view name) {
  for (const TControlLayout& layout : form.controls) {
    if (name == layout.name) return &layout;
  }
  return nullptr;
}

}  // namespace reactance::win

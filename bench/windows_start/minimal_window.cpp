// The floor to measure the Windows program's start against
// (bench/windows_start.sh): the same main window with the same controls - same
// classes, styles, fonts, texts and selector lists, from the same generated
// table - each created once at its final place and size, then shown. No
// application window, About window, hints, menu or tray icon, no keyboard
// handling: only what it takes to put the same window on the screen.
//   reactance-start-floor          shows the window until it is closed
//   reactance-start-floor --hold   opens no window and waits: it keeps wine's
//                                  desktop up between the bench's rounds
// The descriptions are used at 96 dots per inch, where the bench runs.
#include <windows.h>
//
#include <commctrl.h>

#include <array>
#include <map>
#include <string>
#include <tuple>

#include "Layout.hpp"
#include "reactance/ui_rules.hpp"
#include "reactance/units.hpp"

namespace {

using reactance::win::kTForm4Layout;
using reactance::win::TControlKind;
using reactance::win::TControlLayout;

// The same style and extended style go to AdjustWindowRectEx and to CreateWindowExW; if they
// differ, the client area no longer has the layout's size.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW;

// Each UTF-16 code unit becomes one wchar_t, which is 16 bits on Windows, so the text keeps its
// code units unchanged.
std::wstring Wide(std::u16string_view text) { return {text.begin(), text.end()}; }

// A negative height asks GDI for that many pixels of character height rather than of cell height.
// Each call creates a new font object.
HFONT Tahoma(int height, bool bold, bool underline) {
  return CreateFontW(-height, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, FALSE, underline ? TRUE : FALSE,
                     FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                     DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, L"Tahoma");
}

// Posting the quit message when the form is destroyed ends the GetMessageW loop in wWinMain, so
// closing the window ends the program.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_DESTROY) PostQuitMessage(0);
  return DefWindowProcW(window, message, w, l);
}

// Sheets answer WM_CTLCOLORSTATIC so that their labels are drawn on the button-face colour, with
// grey text when the label is disabled. The returned brush is a shared system brush and is not to
// be deleted.
LRESULT CALLBACK SheetProc(HWND window, UINT message, WPARAM w, LPARAM l) {
  if (message == WM_CTLCOLORSTATIC) {
    HDC dc = reinterpret_cast<HDC>(w);
    SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
    SetTextColor(dc, GetSysColor(IsWindowEnabled(reinterpret_cast<HWND>(l)) ? COLOR_WINDOWTEXT
                                                                            : COLOR_GRAYTEXT));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
  }
  return DefWindowProcW(window, message, w, l);
}

// Only a class registered with icon set loads the MAINICON resource, at the large size and at the
// system's small-icon size.
void Register(HINSTANCE instance, const wchar_t* name, WNDPROC procedure, bool icon) {
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = procedure;
  form.hInstance = instance;
  if (icon) {
    form.hIcon = LoadIconW(instance, L"MAINICON");
    form.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                 GetSystemMetrics(SM_CXSMICON),
                                                 GetSystemMetrics(SM_CYSMICON), LR_SHARED));
  }
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  // A system colour index plus one stands for that colour's brush as a class background.
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = name;
  RegisterClassExW(&form);
}

// A label's size: its text in its font.
SIZE LabelSize(HDC dc, HFONT font, const wchar_t* text) {
  // The font is selected into the shared screen context only for the measurement, and the previous
  // object is put back after it.
  HGDIOBJ old = SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  SelectObject(dc, old);
  // The width comes from the text's extent and the height from the font's full line height.
  return {size.cx, metrics.tmHeight};
}

}  // namespace

// The whole command line must be exactly --hold. Any other argument shows the window.
int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR command_line, int) {
  if (std::wstring_view(command_line) == L"--hold") {
    GetDesktopWindow();
    // The process never returns from here on its own. It has to be killed.
    Sleep(INFINITE);
    return 0;
  }
  // The common control classes, the tab control among them, are registered before any control is
  // created.
  INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX),
                                ICC_WIN95_CLASSES | ICC_STANDARD_CLASSES | ICC_TAB_CLASSES};
  InitCommonControlsEx(&controls);
  Register(instance, L"TForm4", FormProc, true);
  Register(instance, L"TTabSheet", SheetProc, false);

  // The window font is shared by the page control, edits, selectors and buttons. Labels get fonts
  // of their own.
  HFONT window_font = Tahoma(kTForm4Layout.font.height, kTForm4Layout.font.bold, false);
  // One font for each look the labels have.
  std::map<std::tuple<int, bool, bool>, HFONT> label_fonts;

  // From the client rectangle, AdjustWindowRectEx grows the edges by the caption and borders of
  // kFormStyle. The differences of its edges are therefore the outer width and height.
  RECT outer{0, 0, kTForm4Layout.client_width, kTForm4Layout.client_height};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  // The virtual screen's origin and size, which span every monitor, are passed together with the
  // outer size.
  const reactance::WindowPosition place = reactance::CentredOnDesktop(
      GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
      GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), width, height);
  HWND form = CreateWindowExW(
      kFormExStyle, L"TForm4", Wide(reactance::texts::kApplicationTitle).c_str(), kFormStyle,
      place.left, place.top, width, height, nullptr, nullptr, instance, nullptr);

  // One screen context serves to measure every label and is released after the loop.
  HDC screen = GetDC(nullptr);
  HWND tabs = nullptr;
  std::array<HWND, 4> sheets{};
  RECT area{};
  int page = 0;
  std::map<std::string_view, HWND> selectors;
  int selector_edit_height = -1;
  // Table order matters: the page control must come before the sheets, and each sheet before the
  // controls whose page index names it, because sheets[] fills as sheets are met. Each control's
  // ID is 1000 plus its row.
  for (std::size_t row = 0; row < kTForm4Layout.controls.size(); ++row) {
    const TControlLayout& layout = kTForm4Layout.controls[row];
    const auto id = reinterpret_cast<HMENU>(static_cast<INT_PTR>(1000 + row));
    const RECT& bounds = layout.bounds;
    switch (layout.kind) {
      case TControlKind::kPageControl: {
        // bounds.right and bounds.bottom are passed as width and height here and for edits,
        // selectors and buttons, so the table holds sizes in those fields.
        tabs = CreateWindowExW(
            0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
            bounds.left, bounds.top, bounds.right, bounds.bottom, form, id, instance, nullptr);
        SendMessageW(tabs, WM_SETFONT, reinterpret_cast<WPARAM>(window_font), FALSE);
        break;
      }
      case TControlKind::kTabSheet: {
        TCITEMW item{};
        item.mask = TCIF_TEXT;
        item.pszText = const_cast<wchar_t*>(layout.text);
        SendMessageW(tabs, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
        // The sheet area is found once, after the first tab exists. TCM_ADJUSTRECT with FALSE
        // shrinks the tab control's client rectangle to the area below the tabs, and
        // MapWindowPoints puts it in form coordinates for every sheet.
        if (page == 0) {
          GetClientRect(tabs, &area);
          SendMessageW(tabs, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
          MapWindowPoints(tabs, form, reinterpret_cast<POINT*>(&area), 2);
        }
        // Sheets are children of the form, not of the tab control. Only the first is made visible.
        HWND sheet = CreateWindowExW(WS_EX_CONTROLPARENT, L"TTabSheet", layout.text,
                                     WS_CHILD | WS_CLIPSIBLINGS | (page == 0 ? WS_VISIBLE : 0),
                                     area.left, area.top, area.right - area.left,
                                     area.bottom - area.top, form, id, instance, nullptr);
        // Above the page control, which was made first.
        SetWindowPos(sheet, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        // page is both the next tab's index and the next slot of the four-slot sheets array.
        sheets[static_cast<std::size_t>(page++)] = sheet;
        break;
      }
      case TControlKind::kLabel: {
        // Labels with the same height, bold and underline share one font. operator[] inserts a
        // null handle first, so only the first label of each look creates the font.
        HFONT& font = label_fonts[{layout.font.height, layout.font.bold, layout.font.underline}];
        if (!font) font = Tahoma(layout.font.height, layout.font.bold, layout.font.underline);
        // A null text counts as empty. Only the position comes from the table; the size is the
        // text's own.
        const SIZE size = LabelSize(screen, font, layout.text ? layout.text : L"");
        HWND label = CreateWindowExW(
            0, L"STATIC", layout.text ? layout.text : L"",
            WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, bounds.left, bounds.top, size.cx,
            size.cy, sheets[static_cast<std::size_t>(layout.page)], id, instance, nullptr);
        SendMessageW(label, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        break;
      }
      case TControlKind::kEdit: {
        HWND edit =
            CreateWindowExW(WS_EX_CLIENTEDGE, L"EDIT", L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | ES_AUTOHSCROLL |
                                (layout.enabled ? 0 : WS_DISABLED),
                            bounds.left, bounds.top, bounds.right, bounds.bottom,
                            sheets[static_cast<std::size_t>(layout.page)], id, instance, nullptr);
        SendMessageW(edit, WM_SETFONT, reinterpret_cast<WPARAM>(window_font), FALSE);
        // A limit of 0 raises the edit's text limit to the control's maximum. CB_LIMITTEXT with 0
        // does the same for selectors.
        SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
        break;
      }
      case TControlKind::kComboBox: {
        // A drop-down box's window height includes its dropped list: the described closed height
        // plus room for eight 16-pixel items.
        HWND combo = CreateWindowExW(
            0, L"COMBOBOX", L"",
            WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL,
            bounds.left, bounds.top, bounds.right, bounds.bottom + 8 * 16,
            sheets[static_cast<std::size_t>(layout.page)], id, instance, nullptr);
        SendMessageW(combo, WM_SETFONT, reinterpret_cast<WPARAM>(window_font), FALSE);
        SendMessageW(combo, CB_LIMITTEXT, 0, 0);
        // With wParam 0 the message sets the list items' height; with -1, as below, it sets the
        // edit part's height.
        SendMessageW(combo, CB_SETITEMHEIGHT, 0, 16);
        // The closed box as high as described: its edit part's height found on
        // the first selector (reading it back may not give what was set), then
        // set once on each.
        if (selector_edit_height < 0) {
          // Each pass measures the box, takes its excess over the described height and lowers the
          // edit part by it, at most four times. Example: described 21, box 23 with edit 17 gives
          // edit 15; a box of 21 then stops the loop. It also stops when the height would reach
          // zero or below.
          auto edit_height =
              static_cast<int>(SendMessageW(combo, CB_GETITEMHEIGHT, static_cast<WPARAM>(-1), 0));
          for (int pass = 0; pass < 4; ++pass) {
            RECT box{};
            GetWindowRect(combo, &box);
            const int excess = box.bottom - box.top - bounds.bottom;
            if (excess == 0 || edit_height - excess <= 0) break;
            edit_height -= excess;
            SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), edit_height);
          }
          // The height is kept even when the passes end without an exact match. Later selectors
          // get it without measuring.
          selector_edit_height = edit_height;
        } else {
          SendMessageW(combo, CB_SETITEMHEIGHT, static_cast<WPARAM>(-1), selector_edit_height);
        }
        // Selectors are kept by name so that their unit lists can be filled after every control
        // exists.
        selectors[layout.name] = combo;
        break;
      }
      case TControlKind::kButton: {
        HWND button =
            CreateWindowExW(0, L"BUTTON", layout.text ? layout.text : L"",
                            WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, bounds.left,
                            bounds.top, bounds.right, bounds.bottom,
                            sheets[static_cast<std::size_t>(layout.page)], id, instance, nullptr);
        SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(window_font), FALSE);
        break;
      }
    }
  }
  ReleaseDC(nullptr, screen);
  // Only units marked listed are added, in order. start_item then selects an item, and start_text
  // replaces the edit part's text after it, so the shown text need not be the selected item's.
  for (const reactance::UnitSelector& selector : reactance::UnitSelectors()) {
    HWND combo = selectors[selector.name];
    for (const reactance::Unit& unit : selector.units) {
      if (unit.listed) {
        // The combo box keeps its own copy of the string, so the temporary wide string may end
        // with the call.
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(unit.text).c_str()));
      }
    }
    SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(selector.start_item), 0);
    SetWindowTextW(combo, Wide(selector.start_text).c_str());
  }

  // The form is shown only once every control exists, so it first appears complete. UpdateWindow
  // paints it at once instead of waiting for the queue.
  ShowWindow(form, SW_SHOWNORMAL);
  SetForegroundWindow(form);
  UpdateWindow(form);
  MSG message;
  // GetMessageW gives 0 on WM_QUIT and -1 on failure, and the loop ends on either.
  while (GetMessageW(&message, nullptr, 0, 0) > 0) {
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
  return 0;
}

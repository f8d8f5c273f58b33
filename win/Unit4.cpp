/*
 * Builds and runs the main calculator window. The constructor registers the form and sheet
 * classes, makes the window centred on the virtual desktop, then walks the layout table row by row
 * to create the tab control, one sheet per tab and each sheet's controls, so a control's id is
 * kFirstControlId plus its row and controls_ holds it at that row. Selector lists, hints, the
 * popup menu, keyboard navigation and the tray icon follow in that order. The sheets' messages
 * reach HandleSheet and the form's reach HandleMessage; button clicks and menu choices go through
 * Dispatch, and fields are read and written by layout name through Control.
 */
#include "Unit4.hpp"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Dispatch.hpp"
#include "SelectorEdit.hpp"
#include "Unit1.hpp"
#include "reactance/calculations.hpp"
#include "reactance/tabs.hpp"
#include "reactance/ui_rules.hpp"
#include "reactance/units.hpp"

namespace reactance::win {

TForm4* Form4 = nullptr;

namespace {

constexpr wchar_t kFormClass[] = L"TForm4";
constexpr wchar_t kSheetClass[] = L"TTabSheet";
// No maximise box and no sizing frame: the window keeps the size the layout gives it.
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW;
// A control's id is this plus its table row, and OnCommand subtracts it back: row 5 gets id 1005.
constexpr int kFirstControlId = 1000;
// The window font's text height at 96 dpi.
constexpr int kDesignedTextHeight = 16;

// Both classes start on DefWindowProcW, so messages sent during CreateWindowExW, before the object
// pointer is stored, get default handling; each window is switched to its dispatching procedure
// afterwards.
void RegisterClasses(HINSTANCE instance) {
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = DefWindowProcW;  // replaced per window below
  form.hInstance = instance;
  form.hIcon = LoadIconW(instance, L"MAINICON");
  // Shared: the system keeps the small icon as long as the module lives.
  form.hIconSm = Checked(static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                                       GetSystemMetrics(SM_CXSMICON),
                                                       GetSystemMetrics(SM_CYSMICON), LR_SHARED)),
                         u"Cannot load the application icon");
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = kFormClass;
  RegisterWindowClass(form);
  // The sheet class is the form's copy, without icons, under its own name.
  WNDCLASSEXW sheet = form;
  sheet.hIcon = nullptr;
  sheet.hIconSm = nullptr;
  sheet.lpszClassName = kSheetClass;
  RegisterWindowClass(sheet);
}

}  // namespace

TForm4::TForm4() {
  HINSTANCE instance = Instance();
  RegisterClasses(instance);
  const TScaling scale(kTForm4Layout, kDesignedTextHeight);
  window_font_ = fonts_.Get(scale.WindowFontHeight(), kTForm4Layout.font.bold, false,
                            u"Cannot create the window font");

  // Made where it is first shown: centred on the desktop, the rectangle that
  // spans all monitors.
  RECT outer{0, 0, scale(kTForm4Layout.client_width), scale(kTForm4Layout.client_height)};
  // Turns the scaled client size into the outer size; it must use the same styles as
  // CreateWindowExW below, or the client area comes out a different size.
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
  const int width = outer.right - outer.left, height = outer.bottom - outer.top;
  const WindowPosition place = CentredOnDesktop(
      GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
      GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), width, height);
  owned_window_.reset(CreateWindowExW(kFormExStyle, kFormClass, ApplicationTitle().c_str(),
                                      kFormStyle, place.left, place.top, width, height, nullptr,
                                      nullptr, instance, nullptr));
  handle_ = owned_window_.get();
  if (!handle_) Raise(EOutOfResources(u"Cannot create the main window"));
  // The object pointer goes in before the procedure is swapped, so the dispatching procedure finds
  // it from the first message it gets.
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(handle_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&DispatchingProc<TForm4, &TForm4::HandleMessage>));

  controls_.assign(kTForm4Layout.controls.size(), nullptr);
  // Counts the tab sheets made so far; it is both the new tab's index and its slot in sheets_.
  int page = 0;
  int selector_edit_height = -1;
  for (std::size_t row = 0; row < kTForm4Layout.controls.size(); ++row) {
    const TControlLayout& layout = kTForm4Layout.controls[row];
    const int id = kFirstControlId + static_cast<int>(row);
    // The page control's row must come before any sheet row, since each sheet inserts a tab into
    // it and measures it.
    if (layout.kind == TControlKind::kPageControl) {
      page_control_ =
          Checked(CreateWindowExW(
                      0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
                      scale(layout.bounds.left), scale(layout.bounds.top),
                      scale(layout.bounds.right), scale(layout.bounds.bottom), handle_,
                      reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr),
                  u"Cannot create the page control");
      SendMessageW(page_control_, WM_SETFONT, reinterpret_cast<WPARAM>(window_font_), FALSE);
      controls_[row] = page_control_;
    } else if (layout.kind == TControlKind::kTabSheet) {
      TCITEMW item{};
      item.mask = TCIF_TEXT;
      item.pszText = const_cast<wchar_t*>(layout.text);
      SendMessageW(page_control_, TCM_INSERTITEMW, page, reinterpret_cast<LPARAM>(&item));
      // The sheet covers the page control's display area, above it.
      RECT area{};
      GetClientRect(page_control_, &area);
      // TCM_ADJUSTRECT with FALSE shrinks the client rectangle to the display area under the tabs;
      // the result is mapped to form coordinates because the sheet is the page control's sibling,
      // not its child.
      SendMessageW(page_control_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      MapWindowPoints(page_control_, handle_, reinterpret_cast<POINT*>(&area), 2);
      HWND sheet = Checked(
          CreateWindowExW(WS_EX_CONTROLPARENT, kSheetClass, layout.text,
                          WS_CHILD | WS_CLIPSIBLINGS | (page == 0 ? WS_VISIBLE : 0), area.left,
                          area.top, area.right - area.left, area.bottom - area.top, handle_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr),
          u"Cannot create a tab sheet");
      SetWindowLongPtrW(sheet, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      SetWindowLongPtrW(sheet, GWLP_WNDPROC,
                        reinterpret_cast<LONG_PTR>(&DispatchingProc<TForm4, &TForm4::HandleSheet>));
      // Raises the sheet above the page control so that it draws over the display area.
      SetWindowPos(sheet, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      sheets_[static_cast<std::size_t>(page)] = sheet;
      controls_[row] = sheet;
      ++page;
    } else {
      // Non-label controls use the window font; each label gets a font of its own height, weight
      // and underline.
      HFONT font = window_font_;
      if (layout.kind == TControlKind::kLabel) {
        font = fonts_.Get(scale(layout.font.height), layout.font.bold, layout.font.underline,
                          u"Cannot create a font");
      }
      const std::wstring_view text = layout.text ? layout.text : L"";
      // The parent is the sheet of the row's page, so a page's sheet row must come before that
      // page's controls.
      HWND control = CreateControl(layout, sheets_[static_cast<std::size_t>(layout.page)], scale,
                                   PlaceOf(layout, scale, font, text), text, font, id);
      if (layout.kind == TControlKind::kComboBox) {
        FitSelectorHeight(control, scale(layout.bounds.bottom), selector_edit_height);
      }
      controls_[row] = control;
    }
  }
  // Selectors and hints need controls_ complete, and keyboard navigation takes controls_ and
  // sheets_, so these steps follow the loop.
  FillSelectors();
  AddHints();
  owned_menu_ = CreatePopupMenu1();
  popup_menu_ = owned_menu_.get();
  // The first activation puts the focus on the page control.
  saved_focus_ = page_control_;
  keyboard_ =
      std::make_unique<TKeyboardNavigation>(handle_, page_control_, sheets_, kTForm4Layout,
                                            controls_, [this](int shown) { SelectPage(shown); });

  // The tray icon comes to life with the window, before the window is shown.
  tray_icon_ =
      std::make_unique<TTrayIcon>([this](POINT point, HWND owner) { PopupAt(point, owner); });
}

// Members go in the opposite order to how they are built: the tray icon first, then the
// windows, then their menu and fonts.
TForm4::~TForm4() = default;

void TForm4::FillSelectors() {
  for (const UnitSelector& selector : UnitSelectors()) {
    HWND combo = Control(selector.name);
    if (!combo) continue;
    for (const Unit& unit : selector.units) {
      if (unit.listed) {
        // The wide temporary lives to the end of the full expression, so its pointer holds for the
        // whole send.
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(unit.text).c_str()));
      }
    }
    // The start text is set only after the listed units have been added.
    SetSelectorText(combo, Wide(selector.start_text), selector.start_item);
    AttachCompletion(combo);
  }
}

void TForm4::AddHints() {
  // Owned by the window, so it goes with it.
  tooltip_ =
      Checked(CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_,
                              nullptr, Instance(), nullptr),
              u"Cannot create the hint window");
  // After half a second, gone after two and a half.
  SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
  SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 2500);
  for (std::size_t row = 0; row < kTForm4Layout.controls.size(); ++row) {
    const TControlLayout& layout = kTForm4Layout.controls[row];
    // Rows with no hint, an empty hint or a name ShowsHint rejects get no tool.
    if (!layout.hint || !*layout.hint || !ShowsHint(layout.name)) continue;
    TOOLINFOW tool{};
    // The older size is understood by every version of the common controls.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    // The tool's id is the control's handle, and the tooltip subclasses the control to see its
    // mouse messages itself.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = handle_;
    tool.uId = reinterpret_cast<UINT_PTR>(controls_[row]);
    tool.lpszText = const_cast<wchar_t*>(layout.hint);
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

// Linear search of the table by name; the first matching row wins.
HWND TForm4::Control(std::string_view name) const {
  for (std::size_t row = 0; row < kTForm4Layout.controls.size(); ++row) {
    if (name == kTForm4Layout.controls[row].name) return controls_[row];
  }
  return nullptr;
}

int TForm4::ActivePage() const {
  // TCM_GETCURSEL gives -1 when no tab is selected.
  return static_cast<int>(SendMessageW(page_control_, TCM_GETCURSEL, 0, 0));
}

void TForm4::SelectPage(int page) {
  // Shows only the sheet at the given index; -1 or any index past the sheets hides them all.
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    ShowWindow(sheets_[i], static_cast<int>(i) == page ? SW_SHOW : SW_HIDE);
  }
}

bool TForm4::PreTranslate(const MSG& message) { return keyboard_->PreTranslate(message); }

// Any show command other than these two, such as SW_SHOWMINIMIZED, shows the window normally and
// brings it forward.
void TForm4::ShowFirst(int show_command) {
  // It was made at its place, centred on the desktop; only shown here.
  if (show_command == SW_SHOWMAXIMIZED) {
    ShowWindow(handle_, SW_SHOWMAXIMIZED);
  } else if (show_command == SW_SHOWMINNOACTIVE) {
    ShowWindow(handle_, SW_SHOWMINNOACTIVE);
  } else {
    ShowWindow(handle_, SW_SHOWNORMAL);
    SetForegroundWindow(handle_);
  }
  // Paints at once rather than waiting for the message loop.
  UpdateWindow(handle_);
}

std::u16string TForm4::ReadField(std::string_view name) {
  HWND control = Control(name);
  // An unknown name goes to ThrowNoSuchField; Utf16 only gets a found control.
  if (!control) ThrowNoSuchField(name);
  return Utf16(WindowText(control));
}

void TForm4::WriteField(std::string_view name, std::u16string_view text) {
  HWND control = Control(name);
  if (!control) ThrowNoSuchField(name);
  SetWindowTextW(control, Wide(text).c_str());
  ShowBeginning(control);
}

void TForm4::EnableField(std::string_view name) {
  HWND control = Control(name);
  if (!control) ThrowNoSuchField(name);
  EnableWindow(control, TRUE);
}

void TForm4::ShowPrompt(std::u16string_view text) { ShowPromptBox(text); }

void TForm4::N1Click() {
  // Does nothing while no About window exists.
  if (Form1) Form1->Show();
}

// Sent, not posted, so HandleMessage's WM_CLOSE branch runs before this returns.
void TForm4::N3Click() { SendMessageW(handle_, WM_CLOSE, 0, 0); }

void TForm4::PopupAt(POINT point, HWND owner) {
  // The menu gives 0 when nothing is chosen, which matches neither command.
  const UINT command = TrackPopupMenu1(popup_menu_, point, owner);
  // The chosen item's handler runs once the menu has closed.
  if (command == kMenuAbout) Dispatch([this] { N1Click(); });
  if (command == kMenuClose) Dispatch([this] { N3Click(); });
}

void TForm4::OnCommand(WPARAM w, LPARAM) {
  // Ids outside the table fall outside the row range and are ignored: id 1003 is row 3, id 999 is
  // row -1.
  const int row = static_cast<int>(LOWORD(w)) - kFirstControlId;
  if (row < 0 || row >= static_cast<int>(kTForm4Layout.controls.size())) return;
  const TControlLayout& layout = kTForm4Layout.controls[static_cast<std::size_t>(row)];
  if (layout.kind != TControlKind::kButton || HIWORD(w) != BN_CLICKED) return;
  // The buttons' click handlers, in the order of the tabs.
  using Handler = void (TCalculatorForm::*)();
  // kClicks[i] belongs to kTabs[i], and the static_assert keeps the two the same length; a button
  // named by a tab dispatches that tab's click.
  static constexpr Handler kClicks[] = {&TForm4::Button1Click, &TForm4::Button2Click,
                                        &TForm4::Button3Click, &TForm4::Button4Click};
  static_assert(std::size(kClicks) == std::size(kTabs));
  for (std::size_t tab = 0; tab < std::size(kTabs); ++tab) {
    if (kTabs[tab].button == layout.name) Dispatch([this, tab] { (this->*kClicks[tab])(); });
  }
}

void TForm4::OnContextMenu(HWND source, LPARAM l) {
  // A selector's button passes the request up like any control; its text part
  // shows the edit menu there, as a right-click in the text does.
  const int row =
      static_cast<int>(std::find(controls_.begin(), controls_.end(), source) - controls_.begin());
  if (row < static_cast<int>(controls_.size()) &&
      kTForm4Layout.controls[static_cast<std::size_t>(row)].kind == TControlKind::kComboBox) {
    if (HWND edit = SelectorEditOf(source)) {
      // Sent to the edit with the edit as its source and the original point, so a mouse request
      // keeps its place.
      SendMessageW(edit, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(edit), l);
      return;
    }
  }
  POINT point{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
  // A point of -1 means a request from the keyboard, for example Shift+F10.
  if (l == -1) {
    // From the keyboard: at the top-left corner of the client area.
    point = {0, 0};
    ClientToScreen(handle_, &point);
  }
  PopupAt(point, handle_);
}

// Controls report to their parent, so the sheets, not the form, get the controls' commands, colour
// requests and context-menu requests.
LRESULT TForm4::HandleSheet(HWND sheet, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(w, l);
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels and disabled fields stand on the window colour.
      HDC dc = reinterpret_cast<HDC>(w);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      // Disabled fields are drawn in grey text.
      SetTextColor(dc, GetSysColor(IsWindowEnabled(reinterpret_cast<HWND>(l)) ? COLOR_WINDOWTEXT
                                                                              : COLOR_GRAYTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CONTEXTMENU:
      OnContextMenu(reinterpret_cast<HWND>(w), l);
      return 0;
    default:
      return DefWindowProcW(sheet, message, w, l);
  }
}

LRESULT TForm4::HandleMessage(HWND, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(l);
      // A tab change shows the sheet of the newly selected tab.
      if (header->hwndFrom == page_control_ && header->code == TCN_SELCHANGE) {
        SelectPage(ActivePage());
      }
      return 0;
    }
    case WM_CONTEXTMENU: {
      // The title bar and the frame keep the system menu.
      if (l != -1 && DefWindowProcW(handle_, WM_NCHITTEST, 0, l) != HTCLIENT) {
        return DefWindowProcW(handle_, message, w, l);
      }
      OnContextMenu(reinterpret_cast<HWND>(w), l);
      return 0;
    }
    case WM_ACTIVATE:
      // Keeps the focused control when the window goes inactive and gives it back on activation,
      // unless the window is minimised (a nonzero high word); a control that is gone or disabled
      // yields to the page control.
      if (LOWORD(w) == WA_INACTIVE) {
        HWND focus = GetFocus();
        if (focus && IsChild(handle_, focus)) saved_focus_ = focus;
      } else if (!HIWORD(w)) {
        SetFocus(saved_focus_ && IsWindow(saved_focus_) && IsWindowEnabled(saved_focus_)
                     ? saved_focus_
                     : page_control_);
      }
      return 0;
    case WM_CLOSE:
      // Closing the main window ends the run; nothing asks first.
      Terminate();
      return 0;
    default:
      return DefWindowProcW(handle_, message, w, l);
  }
}

}  // namespace reactance::win

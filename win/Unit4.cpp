#include "Unit4.hpp"

#include <commctrl.h>
#include <windowsx.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Frame.hpp"
#include "TrayIcon.hpp"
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
constexpr DWORD kFormStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;
constexpr DWORD kFormExStyle = WS_EX_APPWINDOW;
constexpr int kFirstControlId = 1000;
// The window font's text height at 96 dpi.
constexpr int kDesignedTextHeight = 16;

void RegisterClasses(HINSTANCE instance) {
  static bool registered = false;
  if (registered) return;
  WNDCLASSEXW form{};
  form.cbSize = sizeof form;
  form.lpfnWndProc = DefWindowProcW;  // replaced per window below
  form.hInstance = instance;
  form.hIcon = LoadIconW(instance, L"MAINICON");
  form.hIconSm = static_cast<HICON>(LoadImageW(instance, L"MAINICON", IMAGE_ICON,
                                               GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
  form.hCursor = LoadCursorW(nullptr, IDC_ARROW);
  form.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
  form.lpszClassName = kFormClass;
  RegisterClassExW(&form);
  WNDCLASSEXW sheet = form;
  sheet.hIcon = nullptr;
  sheet.hIconSm = nullptr;
  sheet.lpszClassName = kSheetClass;
  RegisterClassExW(&sheet);
  registered = true;
}

// The state of a unit selector's edit part.
SelectorEdit ReadSelector(HWND edit) {
  SelectorEdit state;
  const int length = GetWindowTextLengthW(edit);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  GetWindowTextW(edit, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(length));
  state.text = Utf16(text);
  DWORD start = 0, end = 0;
  SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
  state.selection_start = std::min<std::size_t>(start, state.text.size());
  state.selection_length = end > start ? std::min<std::size_t>(end - start, state.text.size()) : 0;
  return state;
}

void ApplySelector(HWND combo, HWND edit, const SelectorEdit& state) {
  // Changing the current item rewrites the edit text, so the text goes in last.
  SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(state.item), 0);
  SetWindowTextW(edit, Wide(state.text).c_str());
  SendMessageW(edit, EM_SETSEL, state.selection_start,
               static_cast<LPARAM>(state.selection_start + state.selection_length));
}

// The edit part of a unit selector: typed characters complete from the list.
LRESULT CALLBACK SelectorEditProc(HWND edit, UINT message, WPARAM w, LPARAM l, UINT_PTR,
                                  DWORD_PTR combo_data) {
  if (message == WM_CHAR) {
    HWND combo = reinterpret_cast<HWND>(combo_data);
    const auto typed = static_cast<wchar_t>(w);
    if (typed == VK_BACK) {
      SelectorEdit state = ReadSelector(edit);
      DWORD caret = 0;
      SendMessageW(edit, EM_GETSEL, 0, reinterpret_cast<LPARAM>(&caret));
      const TextRange gone =
          SelectorBackspace(caret, state.selection_start, state.selection_length);
      state.text.erase(gone.start, gone.length);
      state.item = -1;
      state.selection_start = gone.start;
      state.selection_length = 0;
      ApplySelector(combo, edit, state);
      return 0;
    }
    if (typed >= 0x20 && typed != 0x7F) {
      const SelectorEdit state = ReadSelector(edit);
      const int count = static_cast<int>(SendMessageW(combo, CB_GETCOUNT, 0, 0));
      std::vector<std::u16string> item_texts;
      for (int i = 0; i < count; ++i) {
        const auto length = static_cast<int>(SendMessageW(combo, CB_GETLBTEXTLEN, i, 0));
        std::wstring item(static_cast<std::size_t>(std::max(length, 0)) + 1, L'\0');
        SendMessageW(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(item.data()));
        item.resize(static_cast<std::size_t>(std::max(length, 0)));
        item_texts.push_back(Utf16(item));
      }
      const std::vector<std::u16string_view> items(item_texts.begin(), item_texts.end());
      if (auto next =
              CompleteSelectorText(state.text, state.selection_start, state.selection_length,
                                   static_cast<char16_t>(typed), items)) {
        ApplySelector(combo, edit, *next);
        return 0;
      }
    }
  }
  return DefSubclassProc(edit, message, w, l);
}

HWND SelectorEdit(HWND combo) {
  COMBOBOXINFO info{};
  info.cbSize = sizeof info;
  return GetComboBoxInfo(combo, &info) ? info.hwndItem : nullptr;
}

}  // namespace

TForm4::TForm4() {
  HINSTANCE instance = Instance();
  RegisterClasses(instance);
  const TScaling scale(kTForm4Layout, kDesignedTextHeight);
  window_font_ = CreateTahoma(scale.WindowFontHeight(), kTForm4Layout.font.bold, false);

  RECT outer{0, 0, scale(kTForm4Layout.client_width), scale(kTForm4Layout.client_height)};
  AdjustWindowRectEx(&outer, kFormStyle, FALSE, kFormExStyle);
  handle_ = CreateWindowExW(kFormExStyle, kFormClass, ApplicationTitle().c_str(), kFormStyle,
                            CW_USEDEFAULT, CW_USEDEFAULT, outer.right - outer.left,
                            outer.bottom - outer.top, nullptr, nullptr, instance, nullptr);
  if (!handle_) Raise(EOutOfResources(u"Cannot create the main window"));
  SetWindowLongPtrW(handle_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
  SetWindowLongPtrW(handle_, GWLP_WNDPROC,
                    reinterpret_cast<LONG_PTR>(&DispatchingProc<TForm4, &TForm4::HandleMessage>));

  controls_.assign(kTForm4Layout.controls.size(), nullptr);
  int page = 0;
  for (std::size_t row = 0; row < kTForm4Layout.controls.size(); ++row) {
    const TControlLayout& layout = kTForm4Layout.controls[row];
    const int id = kFirstControlId + static_cast<int>(row);
    if (layout.kind == TControlKind::kPageControl) {
      page_control_ = CreateWindowExW(
          0, WC_TABCONTROLW, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_CLIPSIBLINGS,
          scale(layout.bounds.left), scale(layout.bounds.top), scale(layout.bounds.right),
          scale(layout.bounds.bottom), handle_, reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)),
          instance, nullptr);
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
      SendMessageW(page_control_, TCM_ADJUSTRECT, FALSE, reinterpret_cast<LPARAM>(&area));
      MapWindowPoints(page_control_, handle_, reinterpret_cast<POINT*>(&area), 2);
      HWND sheet =
          CreateWindowExW(WS_EX_CONTROLPARENT, kSheetClass, layout.text,
                          WS_CHILD | WS_CLIPSIBLINGS | (page == 0 ? WS_VISIBLE : 0), area.left,
                          area.top, area.right - area.left, area.bottom - area.top, handle_,
                          reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
      SetWindowLongPtrW(sheet, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
      SetWindowLongPtrW(sheet, GWLP_WNDPROC,
                        reinterpret_cast<LONG_PTR>(&DispatchingProc<TForm4, &TForm4::HandleSheet>));
      SetWindowPos(sheet, HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      sheets_[static_cast<std::size_t>(page)] = sheet;
      controls_[row] = sheet;
      ++page;
    } else {
      controls_[row] = CreateControl(layout, sheets_[static_cast<std::size_t>(layout.page)], scale,
                                     window_font_, fonts_, id);
    }
  }
  FillSelectors();
  AddHints();
  popup_menu_ = CreatePopupMenu1();
  saved_focus_ = page_control_;

  // The tray icon comes to life with the window, before the window is shown.
  tray_icon_ = std::make_unique<TTrayIcon>(*this);
}

TForm4::~TForm4() {
  tray_icon_.reset();
  if (handle_) {
    SetWindowLongPtrW(handle_, GWLP_USERDATA, 0);
    DestroyWindow(handle_);
  }
  if (popup_menu_) DestroyMenu(popup_menu_);
  for (HFONT font : fonts_) DeleteObject(font);
  if (window_font_) DeleteObject(window_font_);
}

void TForm4::FillSelectors() {
  for (const UnitSelector& selector : UnitSelectors()) {
    HWND combo = Control(selector.name);
    if (!combo) continue;
    for (const Unit& unit : selector.units) {
      if (unit.listed) {
        SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(Wide(unit.text).c_str()));
      }
    }
    HWND edit = SelectorEdit(combo);
    ApplySelector(combo, edit, {std::u16string(selector.start_text), selector.start_item, 0, 0});
    SetWindowSubclass(edit, SelectorEditProc, 1, reinterpret_cast<DWORD_PTR>(combo));
  }
}

void TForm4::AddHints() {
  tooltip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, handle_,
                             nullptr, Instance(), nullptr);
  // After half a second, gone after two and a half.
  SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_INITIAL, 500);
  SendMessageW(tooltip_, TTM_SETDELAYTIME, TTDT_AUTOPOP, 2500);
  for (std::size_t row = 0; row < kTForm4Layout.controls.size(); ++row) {
    const TControlLayout& layout = kTForm4Layout.controls[row];
    if (!layout.hint || !*layout.hint || !ShowsHint(layout.name)) continue;
    TOOLINFOW tool{};
    // The older size is understood by every version of the common controls.
    tool.cbSize = TTTOOLINFOW_V2_SIZE;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = handle_;
    tool.uId = reinterpret_cast<UINT_PTR>(controls_[row]);
    tool.lpszText = const_cast<wchar_t*>(layout.hint);
    SendMessageW(tooltip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
  }
}

HWND TForm4::Control(std::string_view name) const {
  for (std::size_t row = 0; row < kTForm4Layout.controls.size(); ++row) {
    if (name == kTForm4Layout.controls[row].name) return controls_[row];
  }
  return nullptr;
}

int TForm4::ActivePage() const {
  return static_cast<int>(SendMessageW(page_control_, TCM_GETCURSEL, 0, 0));
}

void TForm4::SelectPage(int page) {
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    ShowWindow(sheets_[i], static_cast<int>(i) == page ? SW_SHOW : SW_HIDE);
  }
}

std::vector<HWND> TForm4::KeyboardOrder(int page) const {
  std::vector<std::pair<int, HWND>> ordered;
  for (std::size_t row = 0; row < kTForm4Layout.controls.size(); ++row) {
    const TControlLayout& layout = kTForm4Layout.controls[row];
    if (layout.page == page && layout.tab_order >= 0 && IsWindowEnabled(controls_[row])) {
      ordered.emplace_back(layout.tab_order, controls_[row]);
    }
  }
  std::sort(ordered.begin(), ordered.end());
  std::vector<HWND> result;
  for (const auto& [order, control] : ordered) result.push_back(control);
  return result;
}

int TForm4::ControlIndexOf(HWND window) const {
  for (HWND w = window; w && w != handle_; w = GetParent(w)) {
    const auto found = std::find(controls_.begin(), controls_.end(), w);
    if (found != controls_.end() &&
        kTForm4Layout.controls[static_cast<std::size_t>(found - controls_.begin())].kind !=
            TControlKind::kTabSheet) {
      return static_cast<int>(found - controls_.begin());
    }
  }
  return -1;
}

static void FocusControl(HWND control) {
  SetFocus(control);
  // A field entered with the keyboard has its whole text selected.
  wchar_t name[16] = {};
  GetClassNameW(control, name, 16);
  if (std::wstring_view(name) == L"Edit") SendMessageW(control, EM_SETSEL, 0, -1);
}

void TForm4::MoveFocus(bool back) {
  std::vector<HWND> cycle{page_control_};
  const std::vector<HWND> order = KeyboardOrder(ActivePage());
  cycle.insert(cycle.end(), order.begin(), order.end());
  const int row = ControlIndexOf(GetFocus());
  const HWND current = row >= 0 ? controls_[static_cast<std::size_t>(row)] : nullptr;
  const auto found = std::find(cycle.begin(), cycle.end(), current);
  const int size = static_cast<int>(cycle.size());
  int index = found == cycle.end() ? 0 : static_cast<int>(found - cycle.begin());
  index = (index + (back ? size - 1 : 1)) % size;
  FocusControl(cycle[static_cast<std::size_t>(index)]);
}

void TForm4::SwitchTab(int step) {
  const int active = ActivePage();
  const HWND focus = GetFocus();
  const bool on_page = focus && IsChild(sheets_[static_cast<std::size_t>(active)], focus);
  const int count = static_cast<int>(sheets_.size());
  const int page = (active + step + count) % count;
  SendMessageW(page_control_, TCM_SETCURSEL, page, 0);
  SelectPage(page);
  if (on_page) {
    const std::vector<HWND> order = KeyboardOrder(page);
    if (!order.empty()) FocusControl(order.front());
  }
}

bool TForm4::PreTranslate(const MSG& message) {
  if (message.message != WM_KEYDOWN ||
      !(message.hwnd == handle_ || IsChild(handle_, message.hwnd))) {
    return false;
  }
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  if (message.wParam == VK_TAB) {
    if (control) {
      SwitchTab(shift ? -1 : 1);
    } else {
      MoveFocus(shift);
    }
    return true;
  }
  if (message.wParam == VK_RETURN && !control) {
    const int row = ControlIndexOf(message.hwnd);
    if (row < 0) return false;
    const TControlLayout& layout = kTForm4Layout.controls[static_cast<std::size_t>(row)];
    HWND target = controls_[static_cast<std::size_t>(row)];
    if (layout.kind == TControlKind::kButton) {
      SendMessageW(target, BM_CLICK, 0, 0);
      return true;
    }
    // Enter in a field or a closed selector presses no button and picks no item.
    if (layout.kind == TControlKind::kEdit) return true;
    if (layout.kind == TControlKind::kComboBox) {
      return SendMessageW(target, CB_GETDROPPEDSTATE, 0, 0) == FALSE;
    }
  }
  return false;
}

void TForm4::ShowFirst(int show_command) {
  // Centred on the desktop, the rectangle that spans all monitors.
  RECT frame{};
  GetWindowRect(handle_, &frame);
  const int width = frame.right - frame.left, height = frame.bottom - frame.top;
  const WindowPosition place = CentredOnDesktop(
      GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
      GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN), width, height);
  SetWindowPos(handle_, nullptr, place.left, place.top, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  if (show_command == SW_SHOWMAXIMIZED) {
    ShowWindow(handle_, SW_SHOWMAXIMIZED);
  } else if (show_command == SW_SHOWMINNOACTIVE) {
    ShowWindow(handle_, SW_SHOWMINNOACTIVE);
  } else {
    ShowWindow(handle_, SW_SHOWNORMAL);
    SetForegroundWindow(handle_);
  }
  UpdateWindow(handle_);
}

std::u16string TForm4::ReadField(std::string_view name) {
  HWND control = Control(name);
  if (!control) ThrowNoSuchField(name);
  const int length = GetWindowTextLengthW(control);
  std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
  const int read = GetWindowTextW(control, text.data(), length + 1);
  text.resize(static_cast<std::size_t>(std::max(read, 0)));
  return Utf16(text);
}

void TForm4::WriteField(std::string_view name, std::u16string_view text) {
  HWND control = Control(name);
  if (!control) ThrowNoSuchField(name);
  SetWindowTextW(control, Wide(text).c_str());
}

void TForm4::EnableField(std::string_view name) {
  HWND control = Control(name);
  if (!control) ThrowNoSuchField(name);
  EnableWindow(control, TRUE);
}

void TForm4::ShowPrompt(std::u16string_view text) { ShowPromptBox(text); }

void TForm4::N1Click() {
  if (Form1) Form1->Show();
}

void TForm4::N3Click() { SendMessageW(handle_, WM_CLOSE, 0, 0); }

void TForm4::PopupAt(POINT point, HWND owner) {
  const UINT command = static_cast<UINT>(TrackPopupMenu(
      popup_menu_, TPM_RETURNCMD | TPM_NONOTIFY | TPM_LEFTALIGN | TPM_TOPALIGN | TPM_RIGHTBUTTON,
      point.x, point.y, 0, owner, nullptr));
  // The chosen item's handler runs once the menu has closed.
  if (command == kMenuAbout) Dispatch([this] { N1Click(); });
  if (command == kMenuClose) Dispatch([this] { N3Click(); });
}

void TForm4::OnCommand(WPARAM w, LPARAM) {
  const int row = static_cast<int>(LOWORD(w)) - kFirstControlId;
  if (row < 0 || row >= static_cast<int>(kTForm4Layout.controls.size())) return;
  const TControlLayout& layout = kTForm4Layout.controls[static_cast<std::size_t>(row)];
  if (layout.kind != TControlKind::kButton || HIWORD(w) != BN_CLICKED) return;
  // The buttons' click handlers, in the order of the tabs.
  using Handler = void (TCalculatorForm::*)();
  static constexpr Handler kClicks[] = {&TForm4::Button1Click, &TForm4::Button2Click,
                                        &TForm4::Button3Click, &TForm4::Button4Click};
  static_assert(std::size(kClicks) == std::size(kTabs));
  for (std::size_t tab = 0; tab < std::size(kTabs); ++tab) {
    if (kTabs[tab].button == layout.name) Dispatch([this, tab] { (this->*kClicks[tab])(); });
  }
}

LRESULT TForm4::HandleSheet(HWND sheet, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_COMMAND:
      OnCommand(w, l);
      return 0;
    case WM_CTLCOLORSTATIC: {
      // Labels and disabled fields stand on the window colour.
      HDC dc = reinterpret_cast<HDC>(w);
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      SetTextColor(dc, GetSysColor(IsWindowEnabled(reinterpret_cast<HWND>(l)) ? COLOR_WINDOWTEXT
                                                                              : COLOR_GRAYTEXT));
      return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CONTEXTMENU:
      return SendMessageW(handle_, WM_CONTEXTMENU, w, l);
    default:
      return DefWindowProcW(sheet, message, w, l);
  }
}

LRESULT TForm4::HandleMessage(HWND, UINT message, WPARAM w, LPARAM l) {
  switch (message) {
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(l);
      if (header->hwndFrom == page_control_ && header->code == TCN_SELCHANGE) {
        SelectPage(ActivePage());
      }
      return 0;
    }
    case WM_CONTEXTMENU: {
      POINT point{GET_X_LPARAM(l), GET_Y_LPARAM(l)};
      if (l == -1) {
        // From the keyboard: at the top-left corner of the client area.
        point = {0, 0};
        ClientToScreen(handle_, &point);
      }
      PopupAt(point, handle_);
      return 0;
    }
    case WM_ACTIVATE:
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

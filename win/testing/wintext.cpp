// A test helper for the checks that run the program under wine: prints every
// visible top-level window with its class, text and state, and the class, text
// and state of each of its child windows, one per line in UTF-8, so that a check
// can read a field, a box's message or a window's caption without a screenshot.
//
//   wintext                  every visible top-level window
//   wintext TITLE            only the windows whose text is TITLE
//   wintext --decimal SEP    sets the user's decimal symbol and announces the
//                            change of the regional settings to every window
//   wintext --tray-release   sends the program's tray icon the notification the
//                            shell sends when the right button is released
//                            over it (for when wine's icon takes no clicks)
//   wintext --poke TITLE     to every other window of the process that shows the
//                            window TITLE (hidden ones too): a posted WM_CLOSE
//                            and a posted click of each of its buttons; prints
//                            the class of each window poked
//
// A top-level window's line ends in its client area on the screen; a field's
// line in the index of its first visible character and its text's length.
#include <windows.h>

#include <cstdio>
#include <string>

namespace {

std::string Utf8(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), length,
                      nullptr, nullptr);
  return out;
}

std::wstring TextOf(HWND window) {
  wchar_t buffer[1024] = {};
  // WM_GETTEXT rather than GetWindowText: it reaches other processes' controls.
  SendMessageTimeoutW(window, WM_GETTEXT, 1024, reinterpret_cast<LPARAM>(buffer), SMTO_ABORTIFHUNG,
                      2000, nullptr);
  return buffer;
}

std::wstring ClassOf(HWND window) {
  wchar_t buffer[256] = {};
  GetClassNameW(window, buffer, 256);
  return buffer;
}

void Print(const char* indent, HWND window) {
  std::string text = Utf8(TextOf(window));
  for (char& c : text) {
    if (c == '\n') c = '|';
    if (c == '\r') c = ' ';
  }
  RECT r{};
  GetWindowRect(window, &r);
  std::printf("%s%s \"%s\"%s%s%s%s @%ld,%ld %ldx%ld", indent, Utf8(ClassOf(window)).c_str(),
              text.c_str(), IsWindowEnabled(window) ? "" : " disabled",
              IsWindowVisible(window) ? "" : " hidden", IsZoomed(window) ? " maximised" : "",
              IsIconic(window) ? " minimised" : "", r.left, r.top, r.right - r.left,
              r.bottom - r.top);
  if (!GetParent(window) || !(GetWindowLongW(window, GWL_STYLE) & WS_CHILD)) {
    RECT client{};
    GetClientRect(window, &client);
    MapWindowPoints(window, nullptr, reinterpret_cast<POINT*>(&client), 2);
    std::printf(" client @%ld,%ld %ldx%ld", client.left, client.top, client.right - client.left,
                client.bottom - client.top);
  }
  if (ClassOf(window) == L"Edit") {
    DWORD_PTR first = 0;
    SendMessageTimeoutW(window, EM_GETFIRSTVISIBLELINE, 0, 0, SMTO_ABORTIFHUNG, 2000, &first);
    DWORD_PTR length = 0;
    SendMessageTimeoutW(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 2000, &length);
    std::printf(" first=%lu length=%lu", static_cast<unsigned long>(first),
                static_cast<unsigned long>(length));
  }
  std::printf("\n");
}

const wchar_t* g_title = nullptr;

BOOL CALLBACK EachChild(HWND window, LPARAM) {
  Print("  ", window);
  return TRUE;
}

BOOL CALLBACK EachTopLevel(HWND window, LPARAM) {
  if (!IsWindowVisible(window)) return TRUE;
  if (g_title && TextOf(window) != g_title) return TRUE;
  Print("", window);
  EnumChildWindows(window, EachChild, 0);
  return TRUE;
}

struct Poke {
  DWORD process = 0;
  HWND spared = nullptr;
};

BOOL CALLBACK PokeButton(HWND child, LPARAM parent) {
  if (ClassOf(child) == L"Button") {
    PostMessageW(reinterpret_cast<HWND>(parent), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(child), BN_CLICKED), reinterpret_cast<LPARAM>(child));
  }
  return TRUE;
}

BOOL CALLBACK PokeOne(HWND window, LPARAM l) {
  const auto* poke = reinterpret_cast<const Poke*>(l);
  DWORD process = 0;
  GetWindowThreadProcessId(window, &process);
  if (process != poke->process || window == poke->spared || IsChild(poke->spared, window)) {
    return TRUE;
  }
  std::printf("%s\n", Utf8(ClassOf(window)).c_str());
  EnumChildWindows(window, PokeButton, reinterpret_cast<LPARAM>(window));
  PostMessageW(window, WM_CLOSE, 0, 0);
  // The children of a top-level window in turn.
  if (!GetParent(window)) EnumChildWindows(window, PokeOne, l);
  return TRUE;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc > 2 && std::wstring(argv[1]) == L"--decimal") {
    if (!SetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_SDECIMAL, argv[2])) return 1;
    SendMessageTimeoutW(HWND_BROADCAST, WM_SETTINGCHANGE, 0, reinterpret_cast<LPARAM>(L"intl"),
                        SMTO_ABORTIFHUNG, 5000, nullptr);
    return 0;
  }
  if (argc > 1 && std::wstring(argv[1]) == L"--tray-release") {
    // The icon's window and notification message, as the program registers them.
    HWND icon = FindWindowW(L"TTrayIcon", nullptr);
    return icon && PostMessageW(icon, WM_APP + 1, 1, WM_RBUTTONUP) ? 0 : 1;
  }
  if (argc > 2 && std::wstring(argv[1]) == L"--poke") {
    Poke poke;
    poke.spared = FindWindowW(nullptr, argv[2]);
    if (!poke.spared) return 1;
    GetWindowThreadProcessId(poke.spared, &poke.process);
    EnumWindows(PokeOne, reinterpret_cast<LPARAM>(&poke));
    std::fflush(stdout);
    return 0;
  }
  if (argc > 1) g_title = argv[1];
  EnumWindows(EachTopLevel, 0);
  std::fflush(stdout);
  return 0;
}

#!/usr/bin/python3
"""What a Windows executable of the calculator carries, read with python3-pefile.

  pe_check.py FILE...   for each file: a GUI program for Windows 6.0 (Vista)
                        in its header, statically linked (only the system's
                        own libraries), stripped, every imported function one
                        that Windows 6.0 has, and the resources MAINICON, the
                        version block and the manifest, all in Russian.

Prints one line per file; exits 1 with the first fault found.
"""
import struct
import sys

import pefile

# The version the header declares, as (major, minor).
DECLARED = (6, 0)

# Every function the programs import, with the Windows version that first has
# it under that name. A function missing here fails the check until it is
# added with its version: nothing new is imported unseen.
SINCE = {
    "comctl32.dll": {
        "InitCommonControlsEx": (4, 0),
        # By name only from the common controls of version 6 (Windows XP).
        "DefSubclassProc": (5, 1), "SetWindowSubclass": (5, 1),
    },
    "gdi32.dll": {name: (4, 0) for name in (
        "CreateFontW DeleteObject GetDeviceCaps GetTextExtentPoint32W GetTextMetricsW "
        "SelectObject SetBkColor SetTextColor").split()},
    "kernel32.dll": {
        **{name: (4, 0) for name in (
            "CloseHandle CreateEventA CreateSemaphoreA DeleteCriticalSection DuplicateHandle "
            "EnterCriticalSection FreeLibrary GetCurrentProcess GetCurrentProcessId "
            "GetCurrentThread GetCurrentThreadId GetHandleInformation GetLastError "
            "GetModuleFileNameW GetModuleHandleA GetModuleHandleW GetProcAddress "
            "GetProcessAffinityMask GetStartupInfoW GetSystemTimeAsFileTime GetThreadContext "
            "GetThreadPriority InitializeCriticalSection IsDBCSLeadByteEx IsDebuggerPresent "
            "LeaveCriticalSection LoadLibraryA LoadLibraryW MulDiv MultiByteToWideChar "
            "OpenProcess OutputDebugStringA RaiseException ReleaseSemaphore ResetEvent "
            "ResumeThread SetEvent SetLastError SetProcessAffinityMask SetThreadContext "
            "SetThreadPriority SetUnhandledExceptionFilter Sleep SuspendThread TlsAlloc "
            "TlsGetValue TlsSetValue TryEnterCriticalSection VirtualProtect VirtualQuery "
            "WaitForMultipleObjects WaitForSingleObject WideCharToMultiByte").split()},
        "AddVectoredExceptionHandler": (5, 1), "RemoveVectoredExceptionHandler": (5, 1),
        "GetModuleHandleExW": (5, 1), "RtlCaptureContext": (5, 1),
        # The 64-bit unwinder's, there since the first 64-bit Windows.
        "RtlLookupFunctionEntry": (5, 2), "RtlUnwindEx": (5, 2), "RtlVirtualUnwind": (5, 2),
        "__C_specific_handler": (5, 2),
        "GetLocaleInfoEx": (6, 0), "GetTickCount64": (6, 0),
    },
    "msvcrt.dll": {name: (5, 0) for name in (
        "___lc_codepage_func ___mb_cur_max_func __iob_func __mb_cur_max __p__commode "
        "__p__fmode __p__wcmdln __set_app_type __setusermatherr __wgetmainargs __winitenv "
        "_amsg_exit _beginthreadex _cexit _close _commode _endthreadex _errno _fmode _initterm "
        "_iob _onexit _read _setjmp _setjmp3 _strdup _ultoa _wcmdln abort atoi calloc exit "
        "fprintf fputc fputs free fwrite localeconv longjmp malloc memchr memcmp memcpy "
        "memmove memset printf realloc setlocale signal strchr strcmp strerror strlen strncmp "
        "towlower towupper vfprintf wcslen").split()},
    "shell32.dll": {"ShellExecuteW": (4, 0), "Shell_NotifyIconW": (4, 0)},
    "user32.dll": {
        **{name: (4, 0) for name in (
            "AdjustWindowRectEx AppendMenuW ClientToScreen CreatePopupMenu CreateWindowExW "
            "DefWindowProcW DestroyIcon DestroyMenu DestroyWindow DispatchMessageW EnableWindow "
            "EnumChildWindows EnumThreadWindows GetActiveWindow GetCapture GetClassInfoExW "
            "GetClassNameW GetClientRect GetCursorPos GetDC GetFocus GetKeyState GetMessageW "
            "GetParent GetSysColor GetSysColorBrush GetSystemMetrics GetWindowLongPtrW "
            "GetWindowLongW GetWindowRect GetWindowTextLengthW GetWindowTextW IsChild IsIconic "
            "IsWindow IsWindowEnabled IsWindowVisible LoadCursorW LoadIconW LoadImageW "
            "MapWindowPoints MessageBoxW OffsetRect PostMessageW PostQuitMessage "
            "RegisterClassExW RegisterWindowMessageW ReleaseCapture ReleaseDC SendMessageW "
            "SetActiveWindow SetFocus SetForegroundWindow SetWindowLongPtrW SetWindowLongW "
            "SetWindowPos SetWindowTextW ShowWindow TrackPopupMenu TranslateMessage "
            "UpdateWindow").split()},
        "GetComboBoxInfo": (5, 0), "GetMonitorInfoW": (5, 0), "MonitorFromPoint": (5, 0),
        "MonitorFromWindow": (5, 0),
    },
}

RUSSIAN = 0x0419


def need(ok, what):
    if not ok:
        raise SystemExit(f"{path}: {what}")


def header(pe):
    optional = pe.OPTIONAL_HEADER
    need(optional.Subsystem == pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_GUI"],
         "not a GUI program")
    for what in ("OperatingSystem", "Subsystem"):
        version = (getattr(optional, f"Major{what}Version"),
                   getattr(optional, f"Minor{what}Version"))
        need(version == DECLARED, f"{what} version {version}, not {DECLARED}")


def section_names(pe):
    # A name longer than eight bytes stands in the string table as "/offset".
    table = pe.FILE_HEADER.PointerToSymbolTable + 18 * pe.FILE_HEADER.NumberOfSymbols
    names = []
    for section in pe.sections:
        name = section.Name.rstrip(b"\0")
        if name.startswith(b"/") and name[1:].isdigit():
            start = table + int(name[1:])
            name = pe.__data__[start:pe.__data__.find(b"\0", start)]
        names.append(name.decode())
    return names


def stripped(pe):
    need(pe.FILE_HEADER.NumberOfSymbols == 0, "carries a symbol table (not stripped)")
    names = section_names(pe)
    need(not [n for n in names if n.startswith(".debug")], f"debug sections: {names}")


def imports(pe):
    dlls = sorted(entry.dll.decode().lower() for entry in pe.DIRECTORY_ENTRY_IMPORT)
    # Statically linked: nothing beside the system's own libraries.
    need(dlls == sorted(SINCE), f"imports {dlls}")
    count, newest = 0, {}
    for entry in pe.DIRECTORY_ENTRY_IMPORT:
        table = SINCE[entry.dll.decode().lower()]
        for function in entry.imports:
            name = function.name.decode() if function.name else f"#{function.ordinal}"
            need(name in table, f"imports {name} from {entry.dll.decode()}, which the table "
                 "of functions and their Windows versions (scripts/lib/pe_check.py) lacks")
            need(table[name] <= DECLARED,
                 f"imports {name}, which Windows {'.'.join(map(str, table[name]))} brought, "
                 f"above the declared {'.'.join(map(str, DECLARED))}")
            count += 1
            if table[name] > (5, 0):
                newest[name] = table[name]
    return count, newest


def resources(pe):
    found = {}
    for kind in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        kind_id = kind.id if kind.name is None else str(kind.name)
        for ident in kind.directory.entries:
            ident_id = ident.id if ident.name is None else str(ident.name)
            for language in ident.directory.entries:
                data = language.data.struct
                found[(kind_id, ident_id)] = (
                    language.id, pe.get_data(data.OffsetToData, data.Size))
    # MAINICON: one 48 x 48 image of 32 bits, 9640 bytes, in Russian.
    language, group = found[(pefile.RESOURCE_TYPE["RT_GROUP_ICON"], "MAINICON")]
    need(language == RUSSIAN, "MAINICON language")
    _, _, count = struct.unpack_from("<HHH", group, 0)
    width, height, _, _, _, bits, size, icon = struct.unpack_from("<BBBBHHIH", group, 6)
    need(count == 1 and (width, height, bits, size) == (48, 48, 32, 9640), "MAINICON image")
    need(len(found[(pefile.RESOURCE_TYPE["RT_ICON"], icon)][1]) == 9640, "icon image size")
    # The version block: fixed part and the Russian string table.
    language, _ = found[(pefile.RESOURCE_TYPE["RT_VERSION"], 1)]
    need(language == RUSSIAN, "version language")
    fixed = pe.VS_FIXEDFILEINFO[0]
    need((fixed.FileVersionMS, fixed.FileVersionLS, fixed.ProductVersionMS,
          fixed.ProductVersionLS) == (0x20000, 0x10004, 0x20000, 0x10004), "version numbers")
    need((fixed.FileFlagsMask, fixed.FileFlags, fixed.FileOS, fixed.FileType,
          fixed.FileSubtype) == (0x3F, 0, 4, 1, 0), "version flags")
    tables = [table for info in pe.FileInfo[0] if info.name == "StringFileInfo"
              for table in info.StringTable]
    need([t.LangID for t in tables] == [b"041904E3"], "version string table")
    need(tables[0].entries.get(b"ProductVersion") == b"2.0.0.0", "ProductVersion")
    # The manifest: common controls 6 and no elevation.
    language, manifest = found[(pefile.RESOURCE_TYPE["RT_MANIFEST"], 1)]
    need(language == RUSSIAN, "manifest language")
    manifest = manifest.decode("utf-8")
    for part in ('name="Microsoft.Windows.Common-Controls" version="6.0.0.0"',
                 'level="asInvoker" uiAccess="false"'):
        need(part in manifest, "manifest: " + part)


for path in sys.argv[1:]:
    pe = pefile.PE(path)
    header(pe)
    stripped(pe)
    functions, newest = imports(pe)
    resources(pe)
    machine = "x86-64" if pe.FILE_HEADER.Machine == 0x8664 else "i386"
    later = ", ".join(f"{name} {'.'.join(map(str, since))}"
                      for name, since in sorted(newest.items(), key=lambda item: item[1]))
    print(f"{path.rsplit('/', 1)[-1]} ({machine}): {functions} imported functions, all in "
          f"Windows {'.'.join(map(str, DECLARED))} (those past 5.0: {later}); stripped; "
          "MAINICON, version block, manifest")

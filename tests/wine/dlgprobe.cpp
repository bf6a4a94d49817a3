// dlgprobe: drives a dialog of another program the way a user would, for
// the end-to-end tests under Wine. Windows are found by their caption.
//
//   dlgprobe wait CAPTION [MS]      until a visible window has CAPTION (exit 1: timeout)
//   dlgprobe gone CAPTION [MS]      until no window has CAPTION
//   dlgprobe text CAPTION ID        prints the text of control ID, as UTF-8
//   dlgprobe click CAPTION ID       presses button ID (BM_CLICK, posted)
//   dlgprobe key CAPTION VK         posts key VK (decimal) to the window's focus
//   dlgprobe focus CAPTION          prints the number of the control with the focus
//   dlgprobe close CAPTION          presses the window's close box (SC_CLOSE, posted)
//   dlgprobe dpi CAPTION            prints the window's DPI awareness and DPI, as
//                                   "per-monitor 144" (unaware, system, per-monitor)
//   dlgprobe classname CAPTION ID   prints the registered name of control ID's window
//                                   class, with its version if it has one
//
// A click is posted rather than sent: a button whose command opens a modal
// message box would not return from a sent BM_CLICK until the box closes.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

constexpr DWORD kDefaultWaitMs = 10000;
constexpr DWORD kPollMs = 50;

HWND FindByCaption(const wchar_t* caption) {
    HWND window = FindWindowW(nullptr, caption);
    return window != nullptr && IsWindowVisible(window) ? window : nullptr;
}

// Polls until the window is there (or, with present false, gone).
bool WaitFor(const wchar_t* caption, bool present, DWORD limitMs) {
    for (DWORD waited = 0;; waited += kPollMs) {
        if ((FindByCaption(caption) != nullptr) == present) return true;
        if (waited >= limitMs) return false;
        Sleep(kPollMs);
    }
}

void PrintUtf8(const std::wstring& text) {
    const int length = static_cast<int>(text.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0) WideCharToMultiByte(CP_UTF8, 0, text.data(), length, utf8.data(), n, nullptr, nullptr);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
}

int Fail(const wchar_t* what, const wchar_t* caption) {
    std::fwprintf(stderr, L"dlgprobe: %ls: %ls\n", what, caption);
    return 1;
}

int ControlText(HWND window, int id) {
    HWND control = GetDlgItem(window, id);
    if (control == nullptr) return Fail(L"no such control", L"");
    std::wstring text(65536, L'\0');
    const UINT n = GetDlgItemTextW(window, id, text.data(), static_cast<int>(text.size()));
    text.resize(n);
    PrintUtf8(text);
    return 0;
}

int Click(HWND window, int id) {
    HWND button = GetDlgItem(window, id);
    if (button == nullptr) return Fail(L"no such control", L"");
    return PostMessageW(button, BM_CLICK, 0, 0) ? 0 : 1;
}

HWND FocusOf(HWND window) {
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    const DWORD thread = GetWindowThreadProcessId(window, nullptr);
    if (!GetGUIThreadInfo(thread, &info) || info.hwndFocus == nullptr) return window;
    return info.hwndFocus;
}

int Key(HWND window, WPARAM key) {
    HWND target = FocusOf(window);
    const UINT scan = MapVirtualKeyW(static_cast<UINT>(key), MAPVK_VK_TO_VSC);
    const LPARAM down = 1 | static_cast<LPARAM>(scan) << 16;
    const LPARAM up = down | static_cast<LPARAM>(0xC0000000u);
    return PostMessageW(target, WM_KEYDOWN, key, down) && PostMessageW(target, WM_KEYUP, key, up)
               ? 0
               : 1;
}

int DpiAwareness(HWND window) {
    const DPI_AWARENESS awareness =
        GetAwarenessFromDpiAwarenessContext(GetWindowDpiAwarenessContext(window));
    const char* name = awareness == DPI_AWARENESS_UNAWARE           ? "unaware"
                       : awareness == DPI_AWARENESS_SYSTEM_AWARE    ? "system"
                       : awareness == DPI_AWARENESS_PER_MONITOR_AWARE ? "per-monitor"
                                                                      : "invalid";
    std::printf("%s %u", name, GetDpiForWindow(window));
    return 0;
}

// The name of control ID's window class as the window manager holds it: a
// class registered through an activation context carries its version, as
// "6.0.2600.2982!Button", while the system's own is plain "Button". The
// class atom names it in the user atom table, which the clipboard format
// names are read from.
int ClassAtomName(HWND window, int id) {
    HWND control = GetDlgItem(window, id);
    if (control == nullptr) return Fail(L"no such control", L"");
    const auto atom = static_cast<UINT>(GetClassLongPtrW(control, GCW_ATOM));
    wchar_t name[256] = {};
    const int n = GetClipboardFormatNameW(atom, name, 256);
    if (n <= 0) return Fail(L"no name for the class atom of control", L"");
    PrintUtf8(std::wstring(name, static_cast<std::size_t>(n)));
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    _setmode(_fileno(stdout), _O_BINARY);
    if (argc < 3) {
        std::fwprintf(stderr, L"usage: dlgprobe wait|gone|text|click|key|focus|close|dpi|classname CAPTION [ARG]\n");
        return 2;
    }
    const std::wstring command = argv[1];
    const wchar_t* caption = argv[2];
    const wchar_t* arg = argc > 3 ? argv[3] : nullptr;
    if (command == L"wait" || command == L"gone") {
        const DWORD limit = arg != nullptr ? static_cast<DWORD>(std::wcstoul(arg, nullptr, 10)) : kDefaultWaitMs;
        return WaitFor(caption, command == L"wait", limit) ? 0 : Fail(L"timed out on", caption);
    }
    HWND window = FindByCaption(caption);
    if (window == nullptr) return Fail(L"no window", caption);
    if (command == L"focus") {
        std::printf("%d", GetDlgCtrlID(FocusOf(window)));
        return 0;
    }
    if (command == L"close") return PostMessageW(window, WM_SYSCOMMAND, SC_CLOSE, 0) ? 0 : 1;
    if (command == L"dpi") return DpiAwareness(window);
    if (arg == nullptr) return Fail(L"missing argument after", caption);
    const long number = std::wcstol(arg, nullptr, 10);
    if (command == L"text") return ControlText(window, static_cast<int>(number));
    if (command == L"click") return Click(window, static_cast<int>(number));
    if (command == L"key") return Key(window, static_cast<WPARAM>(number));
    if (command == L"classname") return ClassAtomName(window, static_cast<int>(number));
    return Fail(L"unknown command", command.c_str());
}

// The test's eyes and hands inside Wine's desktop: looks at windows, moves the
// mouse and presses keys through the system's input queue, and writes what it
// found as key=value lines to a file (programs started in the desktop lose their
// standard output). Usage: probe.exe OUTFILE COMMAND [ARGS...]
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// After windows.h, which it builds on.
#include <shellapi.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

FILE* g_out = nullptr;

void Put(const char* format, ...) {
    va_list args;
    va_start(args, format);
    vfprintf(g_out, format, args);
    va_end(args);
    fputc('\n', g_out);
    fflush(g_out);
}

std::string Utf8(const std::wstring& w) {
    if (w.empty()) return {};
    const int n =
        WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), nullptr, 0, nullptr, nullptr);
    std::string s(static_cast<size_t>(n), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.data(), static_cast<int>(w.size()), s.data(), n, nullptr, nullptr);
    return s;
}

// Asked of the window itself: the text of another process's child control is
// not known to GetWindowText.
std::string TextOf(HWND hwnd) {
    wchar_t buf[512] = {};
    DWORD_PTR copied = 0;
    SendMessageTimeoutW(hwnd, WM_GETTEXT, 512, reinterpret_cast<LPARAM>(buf), SMTO_ABORTIFHUNG, 2000,
                        &copied);
    return Utf8(buf);
}

std::string ClassOf(HWND hwnd) {
    wchar_t buf[256] = {};
    GetClassNameW(hwnd, buf, 256);
    return Utf8(buf);
}

DWORD ProcessOf(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid;
}

const wchar_t kEyesTitle[] = L"Peepkin for Win95!";

template <class Pred>
bool WaitFor(DWORD timeoutMs, Pred pred) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (pred()) return true;
        if (GetTickCount() - start >= timeoutMs) return false;
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&msg);
        Sleep(20);
    }
}

HWND Eyes() { return FindWindowW(nullptr, kEyesTitle); }

// The probe reads and moves everything in the screen's own pixels, whatever the
// system's DPI: it is aware of it, as the program is (Wine scales the
// coordinates of a program that is not).
void BeAwareOfDpi() {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using SetContext = BOOL(WINAPI*)(HANDLE);
    const auto set = reinterpret_cast<SetContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "SetProcessDpiAwarenessContext")));
    const HANDLE perMonitorV2 = reinterpret_cast<HANDLE>(static_cast<intptr_t>(-4));
    if (set == nullptr || !set(perMonitorV2)) SetProcessDPIAware();
}

// How a window's program declared itself to the system: 0 unaware, 1 aware of
// the system's DPI, 2 of each monitor's; -1 when the system cannot tell.
int DpiAwarenessOf(HWND hwnd) {
    const HMODULE user32 = GetModuleHandleW(L"user32.dll");
    using WindowContext = HANDLE(WINAPI*)(HWND);
    using Awareness = int(WINAPI*)(HANDLE);
    const auto context = reinterpret_cast<WindowContext>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetWindowDpiAwarenessContext")));
    const auto awareness = reinterpret_cast<Awareness>(
        reinterpret_cast<void*>(GetProcAddress(user32, "GetAwarenessFromDpiAwarenessContext")));
    if (context == nullptr || awareness == nullptr) return -1;
    return awareness(context(hwnd));
}

// Screen pixels per pixel of the eyes: their window is that many times 35 wide.
int ScaleOf(HWND eyes) {
    RECT r{};
    GetWindowRect(eyes, &r);
    const int n = (r.right - r.left) / 35;
    return n > 0 ? n : 1;
}

HWND StartButton() {
    const HWND tray = FindWindowW(L"Shell_TrayWnd", nullptr);
    return tray != nullptr ? GetWindow(tray, GW_CHILD) : nullptr;
}

// The visible top-level windows of a class, with the process that owns them.
std::vector<HWND> TopLevels(const wchar_t* className) {
    struct Search {
        const wchar_t* cls;
        std::vector<HWND> found;
    } search{className, {}};
    EnumWindows(
        [](HWND hwnd, LPARAM lp) -> BOOL {
            auto* s = reinterpret_cast<Search*>(lp);
            wchar_t cls[64] = {};
            GetClassNameW(hwnd, cls, 64);
            if (IsWindowVisible(hwnd) && lstrcmpiW(cls, s->cls) == 0) s->found.push_back(hwnd);
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// Input as the hardware would give it.
void MouseAt(int x, int y) { SetCursorPos(x, y); }

void MouseButton(DWORD flags) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    in.mi.dwFlags = flags;
    SendInput(1, &in, sizeof in);
}

void Click(bool right) {
    MouseButton(right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN);
    Sleep(30);
    MouseButton(right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP);
}

void Key(WORD vk) {
    INPUT in[2] = {};
    in[0].type = in[1].type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[1].ki.wVk = vk;
    in[1].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(2, in, sizeof in[0]);
}

WORD KeyNamed(const std::string& name) {
    if (name == "down") return VK_DOWN;
    if (name == "up") return VK_UP;
    if (name == "right") return VK_RIGHT;
    if (name == "left") return VK_LEFT;
    if (name == "return") return VK_RETURN;
    if (name == "escape") return VK_ESCAPE;
    return 0;
}

// The centre of the left eye, in screen pixels.
POINT LeftEyeCentre(HWND eyes) {
    RECT r{};
    GetWindowRect(eyes, &r);
    const int n = ScaleOf(eyes);
    return {r.left + 8 * n, r.top + 8 * n};
}

void PutRect(const char* key, HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    Put("%s=%ld %ld %ld %ld", key, r.left, r.top, r.right, r.bottom);
}

// One row of characters per pixel row: '#' inside the window's region, '.' outside.
void PutRegion(HWND hwnd) {
    HRGN rgn = CreateRectRgn(0, 0, 0, 0);
    const int kind = GetWindowRgn(hwnd, rgn);
    Put("region_kind=%d", kind);
    RECT r{};
    GetWindowRect(hwnd, &r);
    for (int y = 0; y < r.bottom - r.top; ++y) {
        std::string row;
        for (int x = 0; x < r.right - r.left; ++x) row += PtInRegion(rgn, x, y) ? '#' : '.';
        Put("mask=%s", row.c_str());
    }
    DeleteObject(rgn);
}

// Wine draws its window buttons itself, without texts; they are the tray's
// visible children after the Start button.
int VisibleTaskbarButtons() {
    const HWND start = StartButton();
    int n = 0;
    for (HWND c = start != nullptr ? GetWindow(start, GW_HWNDNEXT) : nullptr; c != nullptr;
         c = GetWindow(c, GW_HWNDNEXT))
        if (IsWindowVisible(c)) ++n;
    return n;
}

// The screen's pixels under a rectangle, as 0xRRGGBB words.
std::vector<uint32_t> Grab(const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    const HDC screen = GetDC(nullptr);
    const HDC mem = CreateCompatibleDC(screen);
    const HBITMAP dib = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    const HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, w, h, screen, r.left, r.top, SRCCOPY);
    GdiFlush();
    std::vector<uint32_t> pixels(static_cast<const uint32_t*>(bits),
                                 static_cast<const uint32_t*>(bits) + w * h);
    for (uint32_t& p : pixels) p &= 0x00FFFFFFu;
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return pixels;
}

// The screen's pixels under a rectangle once they hold still, two grabs a moment
// apart alike: a window just opened may still be drawing itself on a busy
// machine. After five seconds of change the last grab is taken as it is.
std::vector<uint32_t> SettledGrab(const RECT& r) {
    std::vector<uint32_t> last = Grab(r);
    WaitFor(5000, [&] {
        Sleep(150);
        std::vector<uint32_t> now = Grab(r);
        const bool still = now == last;
        last = std::move(now);
        return still;
    });
    return last;
}

// The screen's pixels under a rectangle as a binary PPM picture.
bool WritePicture(const RECT& r, const char* path) {
    const std::vector<uint32_t> pixels = SettledGrab(r);
    FILE* f = std::fopen(path, "wb");
    if (f == nullptr) return false;
    std::fprintf(f, "P6\n%ld %ld\n255\n", r.right - r.left, r.bottom - r.top);
    for (uint32_t p : pixels) {
        const unsigned char rgb[3] = {static_cast<unsigned char>(p >> 16), static_cast<unsigned char>(p >> 8),
                                      static_cast<unsigned char>(p)};
        std::fwrite(rgb, 1, 3, f);
    }
    return std::fclose(f) == 0;
}

// The file a process was started from, as Windows names it.
std::string ExeOf(DWORD pid) {
    const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
    if (process == nullptr) return {};
    wchar_t path[MAX_PATH] = {};
    DWORD size = MAX_PATH;
    if (!QueryFullProcessImageNameW(process, 0, path, &size)) path[0] = 0;
    CloseHandle(process);
    return Utf8(path);
}

int CmdEyes(DWORD timeoutMs) {
    if (!WaitFor(timeoutMs, [] { return Eyes() != nullptr && IsWindowVisible(Eyes()); })) {
        Put("eyes=none");
        return 1;
    }
    Sleep(300);  // let the start-up placement settle
    const HWND eyes = Eyes();
    const HWND owner = GetWindow(eyes, GW_OWNER);
    Put("eyes=%p", static_cast<void*>(eyes));
    Put("pid=%lu", ProcessOf(eyes));
    Put("class=%s", ClassOf(eyes).c_str());
    Put("title=%s", TextOf(eyes).c_str());
    PutRect("rect", eyes);
    RECT client{};
    GetClientRect(eyes, &client);
    Put("client=%ld %ld", client.right, client.bottom);
    Put("style=%08lx", static_cast<unsigned long>(GetWindowLongW(eyes, GWL_STYLE)));
    Put("exstyle=%08lx", static_cast<unsigned long>(GetWindowLongW(eyes, GWL_EXSTYLE)));
    Put("owner_title=%s", owner != nullptr ? TextOf(owner).c_str() : "");
    Put("owner_visible=%d", owner != nullptr && IsWindowVisible(owner) ? 1 : 0);
    Put("owner_exstyle=%08lx",
        owner != nullptr ? static_cast<unsigned long>(GetWindowLongW(owner, GWL_EXSTYLE)) : 0ul);
    Put("foreground_is_eyes=%d", GetForegroundWindow() == eyes ? 1 : 0);
    Put("dpi_awareness=%d", DpiAwarenessOf(eyes));
    Put("exe=%s", ExeOf(ProcessOf(eyes)).c_str());
    PutRegion(eyes);
    Put("taskbar_buttons=%d", VisibleTaskbarButtons());
    return 0;
}

// An ordinary window of another program: it gets a taskbar button, and it takes
// the foreground from the eyes. Lives until closed.
int CmdControlWindow() {
    const int before = VisibleTaskbarButtons();
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(h, m, w, l);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"ProbeControl";
    RegisterClassW(&wc);
    const HWND hwnd = CreateWindowExW(0, L"ProbeControl", L"probe control", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                                      500, 300, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    SetForegroundWindow(hwnd);
    const bool button = WaitFor(5000, [before] { return VisibleTaskbarButtons() > before; });
    Put("control_button=%d", button ? 1 : 0);
    Put("control_foreground=%d", GetForegroundWindow() == hwnd ? 1 : 0);
    PutRect("control_rect", hwnd);
    // The frame the compositor says the user sees, which the eyes measure where
    // it answers: Wine's is the window's rectangle.
    using FrameReader = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
    const HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
    const auto read = dwm != nullptr ? reinterpret_cast<FrameReader>(reinterpret_cast<void*>(
                                           GetProcAddress(dwm, "DwmGetWindowAttribute")))
                                     : nullptr;
    RECT frame{};
    if (read != nullptr && SUCCEEDED(read(hwnd, 9 /* DWMWA_EXTENDED_FRAME_BOUNDS */, &frame, sizeof frame)))
        Put("visible_frame=%ld %ld %ld %ld", frame.left, frame.top, frame.right, frame.bottom);
    else
        Put("visible_frame=none");
    Put("caption_metrics=%d %d", GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYCAPTION));
    SetTimer(nullptr, 0, 120000, nullptr);  // never outlive the test
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) break;
        DispatchMessageW(&msg);
    }
    return 0;
}

int CmdForeground() {
    const HWND fg = GetForegroundWindow();
    Put("foreground_title=%s", fg != nullptr ? TextOf(fg).c_str() : "");
    Put("foreground_is_eyes=%d", fg != nullptr && fg == Eyes() ? 1 : 0);
    return 0;
}

int CmdCloseControl() {
    const HWND hwnd = FindWindowW(L"ProbeControl", nullptr);
    if (hwnd != nullptr) PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return 0;
}

// Puts the cursor at (x, y) and records frames of the eyes window from the screen.
int CmdPixels(int x, int y, int frames) {
    const HWND eyes = Eyes();
    if (eyes == nullptr) return 1;
    MouseAt(x, y);
    RECT r{};
    GetWindowRect(eyes, &r);
    Put("rect=%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
    POINT pt{};
    GetCursorPos(&pt);
    Put("cursor=%ld %ld", pt.x, pt.y);
    const std::vector<uint32_t> bg = Grab(RECT{r.left - 4, r.top, r.left - 3, r.top + 1});
    Put("background=%06x", bg.empty() ? 0u : bg[0]);
    PutRegion(eyes);
    Sleep(200);
    for (int i = 0; i < frames; ++i) {
        const std::vector<uint32_t> pixels = Grab(r);
        std::string line;
        char word[8];
        for (uint32_t p : pixels) {
            std::snprintf(word, sizeof word, "%06x ", p);
            line += word;
        }
        Put("frame=%s", line.c_str());
        Sleep(100);
    }
    return 0;
}

// Right-clicks the left eye until a menu opens; says whether one did.
bool OpenMenu(HWND eyes) {
    // Right after the shell's own menu closed, Wine can lose the first click; try again.
    bool open = false;
    for (int attempt = 0; attempt < 3 && !open; ++attempt) {
        const POINT c = LeftEyeCentre(eyes);
        MouseAt(c.x, c.y);
        Sleep(100);
        Click(true);
        open = WaitFor(1500, [] { return !TopLevels(L"#32768").empty(); });
    }
    Put("menu_open=%d", open ? 1 : 0);
    if (open) Sleep(200);
    return open;
}

// The open menus: how many, and the screen's pixels under them.
std::pair<size_t, std::vector<uint32_t>> MenusOnScreen() {
    RECT all{};
    size_t n = 0;
    for (HWND m : TopLevels(L"#32768")) {
        if (!IsWindowVisible(m)) continue;
        RECT r{};
        GetWindowRect(m, &r);
        UnionRect(&all, &all, &r);
        ++n;
    }
    return {n, n > 0 ? Grab(all) : std::vector<uint32_t>{}};
}

// Presses a key in the open menu and waits until the menu shows it took it (a
// highlight moved, a sub-menu opened, a menu closed): on a loaded machine a key
// pressed before the menu has handled the one before can be lost.
void MenuKey(WORD vk) {
    const auto before = MenusOnScreen();
    Key(vk);
    WaitFor(3000, [&] { return MenusOnScreen() != before; });
}

// Right-clicks the left eye and walks the menu that opens with the keys given.
int CmdMenu(int argc, char** argv) {
    const HWND eyes = Eyes();
    if (eyes == nullptr || !OpenMenu(eyes)) return 1;
    for (int i = 0; i < argc; ++i) MenuKey(KeyNamed(argv[i]));
    Put("menu_closed=%d", WaitFor(3000, [] { return TopLevels(L"#32768").empty(); }) ? 1 : 0);
    return 0;
}

// Right-clicks the eyes, opens the Appearance sub-menu and takes a picture of
// both menus; then closes them.
int CmdMenuPicture(const char* picture) {
    const HWND eyes = Eyes();
    if (eyes == nullptr || !OpenMenu(eyes)) return 1;
    for (WORD key : {VK_DOWN, VK_DOWN, VK_RIGHT}) MenuKey(key);
    Sleep(400);
    RECT all{};
    for (HWND m : TopLevels(L"#32768")) {
        RECT r{};
        GetWindowRect(m, &r);
        UnionRect(&all, &all, &r);
    }
    Put("menu_rect=%ld %ld %ld %ld", all.left, all.top, all.right, all.bottom);
    Put("menu_picture=%d", WritePicture(all, picture) ? 1 : 0);
    MenuKey(VK_ESCAPE);
    MenuKey(VK_ESCAPE);
    Put("menu_closed=%d", WaitFor(3000, [] { return TopLevels(L"#32768").empty(); }) ? 1 : 0);
    return 0;
}

// Clicks the eyes, which makes them active, and presses Shift+C there: the menu's
// language flips.
int CmdShiftC() {
    const HWND eyes = Eyes();
    if (eyes == nullptr) return 1;
    const POINT c = LeftEyeCentre(eyes);
    MouseAt(c.x, c.y);
    Sleep(100);
    Click(false);
    WaitFor(2000, [eyes] { return GetForegroundWindow() == eyes; });
    Sleep(600);  // past the double-click time: the next click starts a new pair
    INPUT in[4] = {};
    for (INPUT& i : in) i.type = INPUT_KEYBOARD;
    in[0].ki.wVk = in[3].ki.wVk = VK_SHIFT;
    in[1].ki.wVk = in[2].ki.wVk = 'C';
    in[2].ki.dwFlags = in[3].ki.dwFlags = KEYEVENTF_KEYUP;
    SendInput(4, in, sizeof in[0]);
    Sleep(200);
    Put("eyes_foreground=%d", GetForegroundWindow() == eyes ? 1 : 0);
    return 0;
}

// Every text of every dialog template of the program, measured in the font the
// system gives that dialog: the template is made into a real (hidden) dialog
// here, and each static text's extent in its own font is held against its
// control's width.
int CmdDialogTexts(const char* exePath) {
    const HMODULE exe = LoadLibraryExA(exePath, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (exe == nullptr) {
        Put("exe=none");
        return 1;
    }
    std::vector<WORD> ids;
    EnumResourceNamesW(
        exe, MAKEINTRESOURCEW(5),  // RT_DIALOG
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR lp) -> BOOL {
            if (IS_INTRESOURCE(name))
                reinterpret_cast<std::vector<WORD>*>(lp)->push_back(
                    static_cast<WORD>(reinterpret_cast<UINT_PTR>(name)));
            return TRUE;
        },
        reinterpret_cast<LONG_PTR>(&ids));
    int misfits = 0;
    for (WORD id : ids) {
        const HRSRC res = FindResourceW(exe, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(5));
        const auto* tmpl =
            res != nullptr ? static_cast<const DLGTEMPLATE*>(LockResource(LoadResource(exe, res))) : nullptr;
        if (tmpl == nullptr) continue;
        // Not shown: WS_VISIBLE is masked off in a copy of the template.
        std::vector<unsigned char> copy(
            static_cast<const unsigned char*>(static_cast<const void*>(tmpl)),
            static_cast<const unsigned char*>(static_cast<const void*>(tmpl)) + SizeofResource(exe, res));
        auto* words = reinterpret_cast<WORD*>(copy.data());
        const bool extended = words[1] == 0xFFFF;
        auto* style = reinterpret_cast<DWORD*>(copy.data() + (extended ? 12 : 0));
        *style &= ~static_cast<DWORD>(WS_VISIBLE);
        const HWND dlg = CreateDialogIndirectParamW(
            GetModuleHandleW(nullptr), reinterpret_cast<const DLGTEMPLATE*>(copy.data()), nullptr,
            [](HWND, UINT m, WPARAM, LPARAM) -> INT_PTR { return m == WM_INITDIALOG; }, 0);
        if (dlg == nullptr) {
            Put("dialog=%u none", id);
            continue;
        }
        const HFONT dlgFont = reinterpret_cast<HFONT>(SendMessageW(dlg, WM_GETFONT, 0, 0));
        LOGFONTW lf{};
        if (dlgFont != nullptr) GetObjectW(dlgFont, sizeof lf, &lf);
        Put("dialog=%u font=%s %ld", id, Utf8(lf.lfFaceName).c_str(), lf.lfHeight);
        for (HWND c = GetWindow(dlg, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT)) {
            wchar_t text[512] = {};
            GetWindowTextW(c, text, 512);
            RECT client{};
            GetClientRect(c, &client);
            const HDC dc = GetDC(c);
            const HFONT font = reinterpret_cast<HFONT>(SendMessageW(c, WM_GETFONT, 0, 0));
            const HGDIOBJ old = SelectObject(dc, font != nullptr ? font : dlgFont);
            SIZE extent{};
            GetTextExtentPoint32W(dc, text, lstrlenW(text), &extent);
            TEXTMETRICW tm{};
            GetTextMetricsW(dc, &tm);
            SelectObject(dc, old);
            ReleaseDC(c, dc);
            const bool fits = extent.cx <= client.right && tm.tmHeight <= client.bottom;
            if (!fits) ++misfits;
            Put("text=%u|%s|%ld x %ld in %ld x %ld|%s", id, Utf8(text).c_str(), extent.cx, tm.tmHeight,
                client.right, client.bottom, fits ? "fits" : "cut");
        }
        DestroyWindow(dlg);
    }
    Put("misfits=%d", misfits);
    FreeLibrary(exe);
    return misfits == 0 ? 0 : 1;
}

// A picture of the program's top-level window with that title (the About box,
// a message box), frame included, and one of the screen region around it.
int CmdWindowPicture(const char* className, const char* title, const char* picture) {
    HWND w = nullptr;
    const std::wstring cls =
        className[0] != '\0' ? std::wstring(className, className + std::strlen(className)) : L"";
    WaitFor(5000, [&] {
        for (HWND h : TopLevels(cls.c_str()))
            if (title[0] == '\0' || TextOf(h) == title) w = h;
        return w != nullptr;
    });
    Put("window=%d", w != nullptr ? 1 : 0);
    if (w == nullptr) return 1;
    Sleep(400);
    RECT r{};
    GetWindowRect(w, &r);
    Put("window_rect=%ld %ld %ld %ld", r.left, r.top, r.right, r.bottom);
    Put("window_picture=%d", WritePicture(r, picture) ? 1 : 0);
    return 0;
}

// The message boxes the eyes' process shows, with their texts; dismisses them.
int CmdMessageBoxes(DWORD timeoutMs) {
    const HWND eyes = Eyes();
    const DWORD pid = eyes != nullptr ? ProcessOf(eyes) : 0;
    auto boxes = [pid] {
        std::vector<HWND> mine;
        for (HWND h : TopLevels(L"#32770"))
            if (ProcessOf(h) == pid && h != Eyes()) mine.push_back(h);
        return mine;
    };
    WaitFor(timeoutMs, [&] { return !boxes().empty(); });
    Sleep(1000);  // a second box would be up by now
    const std::vector<HWND> shown = boxes();
    Put("boxes=%zu", shown.size());
    for (HWND box : shown) {
        Put("box_caption=%s", TextOf(box).c_str());
        for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
            if (ClassOf(c) == "Static" && !TextOf(c).empty()) Put("box_text=%s", TextOf(c).c_str());
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    WaitFor(2000, [&] { return boxes().empty(); });
    Sleep(1000);
    Put("boxes_after=%zu", boxes().size());
    return 0;
}

// The About box, opened from the menu beforehand: its texts and place, then a
// click in it, which closes it and gives the eyes the foreground back.
int CmdAbout() {
    const HWND eyes = Eyes();
    HWND box = nullptr;
    WaitFor(5000, [&] {
        box = FindWindowW(L"#32770", L"About Peepkin 1.2 ...");
        return box != nullptr && IsWindowVisible(box);
    });
    Put("about=%d", box != nullptr ? 1 : 0);
    if (box == nullptr || eyes == nullptr) return 1;
    for (HWND c = GetWindow(box, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
        Put("about_text=%s", TextOf(c).c_str());
    RECT e{}, b{};
    GetWindowRect(eyes, &e);
    GetWindowRect(box, &b);
    Put("about_below_eyes=%d", b.top == e.bottom ? 1 : 0);
    PutRect("about_rect", box);
    Put("eyes_enabled_meanwhile=%d", IsWindowEnabled(eyes) ? 1 : 0);
    // Wine can lose the first click after a menu closed (see CmdMenu): try again.
    bool closed = false;
    for (int attempt = 0; attempt < 3 && !closed; ++attempt) {
        MouseAt(b.left + (b.right - b.left) / 2, b.bottom - 8);
        Sleep(100);
        Click(false);
        closed = WaitFor(1500, [] { return FindWindowW(L"#32770", L"About Peepkin 1.2 ...") == nullptr; });
    }
    Put("about_closed=%d", closed ? 1 : 0);
    Put("eyes_foreground=%d", WaitFor(2000, [eyes] { return GetForegroundWindow() == eyes; }) ? 1 : 0);
    return 0;
}

// Double-clicks the left eye and watches for the Start menu of the shell.
int CmdDoubleClick() {
    const HWND eyes = Eyes();
    const HWND button = StartButton();
    if (eyes == nullptr || button == nullptr) {
        Put("start_button=%d", button != nullptr ? 1 : 0);
        return 1;
    }
    RECT b{};
    GetWindowRect(button, &b);
    Put("button_centre=%ld %ld", b.left + (b.right - b.left) / 2, b.top + (b.bottom - b.top) / 2);
    Put("button_rect=%ld %ld %ld %ld", b.left, b.top, b.right, b.bottom);
    const DWORD eyesPid = ProcessOf(eyes);
    const POINT c = LeftEyeCentre(eyes);
    MouseAt(c.x, c.y);
    Sleep(100);
    Click(false);
    Sleep(40);
    Click(false);
    auto shellMenu = [eyesPid] {
        for (HWND h : TopLevels(L"#32768"))
            if (ProcessOf(h) != eyesPid) return h;
        return HWND{};
    };
    const bool opened = WaitFor(5000, [&] { return shellMenu() != nullptr; });
    // Wine hears of the glide's last moves late under load: the place where the
    // cursor came to rest, once two looks a moment apart agree.
    POINT pt{}, before{-1, -1};
    WaitFor(2000, [&] {
        GetCursorPos(&pt);
        const bool still = pt.x == before.x && pt.y == before.y;
        if (!still) Sleep(80);
        before = pt;
        return still;
    });
    Put("cursor=%ld %ld", pt.x, pt.y);
    Put("start_menu=%d", opened ? 1 : 0);
    if (opened) {
        Sleep(300);
        Put("start_menu_stays=%d", shellMenu() != nullptr ? 1 : 0);
        // A click on the bare desktop ends the shell's menu, which holds the mouse until then.
        auto inMenu = [button] {
            GUITHREADINFO info{};
            info.cbSize = sizeof info;
            return GetGUIThreadInfo(GetWindowThreadProcessId(button, nullptr), &info) &&
                   (info.flags & GUI_INMENUMODE) != 0;
        };
        for (int i = 0; i < 3 && (shellMenu() != nullptr || inMenu()); ++i) {
            MouseAt(1000, 400);
            Sleep(100);
            Click(false);
            WaitFor(1000, [&] { return shellMenu() == nullptr && !inMenu(); });
        }
        Put("start_menu_closed=%d", shellMenu() == nullptr && !inMenu() ? 1 : 0);
    }
    return 0;
}

// Asks the program's hidden window whether the session may end, as the system does.
int CmdEndSession() {
    const HWND owner = FindWindowW(nullptr, L"Peepkin Dummy Window.");
    DWORD_PTR answer = 0;
    const LRESULT sent =
        owner != nullptr ? SendMessageTimeoutW(owner, WM_QUERYENDSESSION, 0, 0, SMTO_NORMAL, 5000, &answer)
                         : 0;
    Put("owner=%d", owner != nullptr ? 1 : 0);
    Put("answered=%d", sent != 0 ? 1 : 0);
    Put("agreed=%d", answer != 0 ? 1 : 0);
    return 0;
}

int CmdNoEyes(DWORD ms) {
    const bool appeared = WaitFor(ms, [] { return Eyes() != nullptr; });
    Put("eyes_appeared=%d", appeared ? 1 : 0);
    return 0;
}

int CmdTray(DWORD timeoutMs) {
    const bool ready =
        WaitFor(timeoutMs, [] { return StartButton() != nullptr && IsWindowVisible(StartButton()); });
    Put("tray=%d", ready ? 1 : 0);
    return ready ? 0 : 1;
}

// The monitors the system tells of, each as "monitor=L T R B [primary]", and the
// desktop window's rectangle.
BOOL CALLBACK PutMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        Put("monitor=%ld %ld %ld %ld%s", info.rcMonitor.left, info.rcMonitor.top, info.rcMonitor.right,
            info.rcMonitor.bottom, (info.dwFlags & MONITORINFOF_PRIMARY) ? " primary" : "");
    return TRUE;
}

int CmdMonitors() {
    EnumDisplayMonitors(nullptr, nullptr, PutMonitor, 0);
    PutRect("desktop", GetDesktopWindow());
    return 0;
}

// What Explorer reads of a program's file: its version resource and its icons.
int CmdFileInfo(const char* exePath) {
    const std::wstring path(exePath, exePath + std::strlen(exePath));
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
    std::vector<unsigned char> info(size);
    if (size == 0 || !GetFileVersionInfoW(path.c_str(), 0, size, info.data())) {
        Put("version=none");
    } else {
        VS_FIXEDFILEINFO* fixed = nullptr;
        UINT length = 0;
        if (VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed != nullptr)
            Put("version=%lu.%lu.%lu.%lu", HIWORD(fixed->dwFileVersionMS), LOWORD(fixed->dwFileVersionMS),
                HIWORD(fixed->dwFileVersionLS), LOWORD(fixed->dwFileVersionLS));
        for (const wchar_t* key : {L"ProductName", L"ProductVersion", L"FileDescription"}) {
            wchar_t* text = nullptr;
            const std::wstring query = std::wstring(L"\\StringFileInfo\\040904B0\\") + key;
            if (VerQueryValueW(info.data(), query.c_str(), reinterpret_cast<void**>(&text), &length) && text)
                Put("%s=%s", Utf8(key).c_str(), Utf8(text).c_str());
        }
    }
    Put("icons=%u", ExtractIconExW(path.c_str(), -1, nullptr, nullptr, 0));
    // The icon as the shell loads it at each size it asks for.
    const HMODULE exe = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    for (int want : {16, 32, 48, 256}) {
        const auto icon = static_cast<HICON>(
            exe != nullptr ? LoadImageW(exe, MAKEINTRESOURCEW(1), IMAGE_ICON, want, want, 0) : nullptr);
        ICONINFO ii{};
        BITMAP bm{};
        if (icon != nullptr && GetIconInfo(icon, &ii)) {
            GetObjectW(ii.hbmColor != nullptr ? ii.hbmColor : ii.hbmMask, sizeof bm, &bm);
            if (ii.hbmColor) DeleteObject(ii.hbmColor);
            if (ii.hbmMask) DeleteObject(ii.hbmMask);
        }
        Put("icon_%d=%ld %ld", want, bm.bmWidth, bm.bmHeight);
        if (icon != nullptr) DestroyIcon(icon);
    }
    if (exe != nullptr) FreeLibrary(exe);
    return 0;
}

// The task list window (class "MSTaskSwWClass"), once one is up: whose it is,
// where, its rows and the chosen one, and the cursor.
HWND TaskList() {
    const std::vector<HWND> lists = TopLevels(L"MSTaskSwWClass");
    return lists.empty() ? nullptr : lists.front();
}

HWND ChildWithText(HWND parent, const char* text) {
    for (HWND c = GetWindow(parent, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
        if (TextOf(c) == text) return c;
    return nullptr;
}

HWND ListBoxOf(HWND list) {
    for (HWND c = GetWindow(list, GW_CHILD); c != nullptr; c = GetWindow(c, GW_HWNDNEXT))
        if (lstrcmpiA(ClassOf(c).c_str(), "ListBox") == 0) return c;
    return nullptr;
}

std::string RowText(HWND box, WPARAM row) {
    wchar_t text[512] = {};
    const LRESULT n = SendMessageW(box, LB_GETTEXTLEN, row, 0);
    if (n <= 0 || n >= 512) return {};
    SendMessageW(box, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text));
    return Utf8(text);
}

int CmdTaskList(DWORD timeoutMs) {
    HWND list = nullptr;
    WaitFor(timeoutMs, [&] { return (list = TaskList()) != nullptr; });
    Put("tasklist=%d", list != nullptr ? 1 : 0);
    if (list == nullptr) return 1;
    Sleep(700);  // placed, and its rows read at least once
    Put("tasklist_title=%s", TextOf(list).c_str());
    Put("tasklist_exe=%s", ExeOf(ProcessOf(list)).c_str());
    PutRect("tasklist_rect", list);
    POINT pt{};
    GetCursorPos(&pt);
    Put("cursor=%ld %ld", pt.x, pt.y);
    Put("tasklist_foreground=%d", GetForegroundWindow() == list ? 1 : 0);
    if (const HWND box = ListBoxOf(list)) {
        const LRESULT n = SendMessageW(box, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n; ++i) Put("row=%s", RowText(box, static_cast<WPARAM>(i)).c_str());
        const LRESULT chosen = SendMessageW(box, LB_GETCURSEL, 0, 0);
        Put("chosen=%s", chosen >= 0 ? RowText(box, static_cast<WPARAM>(chosen)).c_str() : "");
    }
    for (const char* button : {"Switch To", "End Task", "Cancel"})
        Put("button=%s %d", button, ChildWithText(list, button) != nullptr ? 1 : 0);
    return 0;
}

// Chooses the task list's row with that text, clicking it, then clicks the button
// with that text, as the user does, until no window of the class named is left
// (the button's effect; Wine can lose a click after a menu closed, see CmdMenu).
int CmdTaskListButton(const char* button, const char* row, const char* goneClass) {
    const std::wstring gone(goneClass, goneClass + std::strlen(goneClass));
    bool chosen = row[0] == '\0', effect = false;
    for (int attempt = 0; attempt < 3 && !effect; ++attempt) {
        const HWND list = TaskList();
        const HWND box = list != nullptr ? ListBoxOf(list) : nullptr;
        const HWND pressed = list != nullptr ? ChildWithText(list, button) : nullptr;
        if (box == nullptr || pressed == nullptr) break;
        const LRESULT n = SendMessageW(box, LB_GETCOUNT, 0, 0);
        for (LRESULT i = 0; i < n && !chosen; ++i) {
            if (RowText(box, static_cast<WPARAM>(i)) != row) continue;
            // The row's place: the list's rows are all of one height.
            const LRESULT height = SendMessageW(box, LB_GETITEMHEIGHT, 0, 0);
            const LRESULT top = SendMessageW(box, LB_GETTOPINDEX, 0, 0);
            POINT at{8, static_cast<LONG>((i - top) * height + height / 2)};
            ClientToScreen(box, &at);
            MouseAt(at.x, at.y);
            Sleep(100);
            Click(false);
            chosen = WaitFor(1000, [&] { return SendMessageW(box, LB_GETCURSEL, 0, 0) == i; });
            Sleep(600);  // past the double-click time: the button's click starts a new pair
        }
        if (!chosen) continue;
        RECT b{};
        GetWindowRect(pressed, &b);
        MouseAt(b.left + (b.right - b.left) / 2, b.top + (b.bottom - b.top) / 2);
        Sleep(100);
        Click(false);
        effect = WaitFor(1500, [&] { return TopLevels(gone.c_str()).empty(); });
        if (!effect) Sleep(600);
    }
    Put("row_chosen=%d", chosen ? 1 : 0);
    Put("effect=%d", effect ? 1 : 0);
    return effect ? 0 : 1;
}

// Asks every top-level window of that class to close.
int CmdCloseClass(const char* className) {
    const std::wstring cls(className, className + std::strlen(className));
    for (HWND h : TopLevels(cls.c_str())) PostMessageW(h, WM_CLOSE, 0, 0);
    return 0;
}

// Waits until no visible top-level window of that class is left.
int CmdGone(const char* className, DWORD timeoutMs) {
    const std::wstring cls(className, className + std::strlen(className));
    const bool gone = WaitFor(timeoutMs, [&] { return TopLevels(cls.c_str()).empty(); });
    Put("gone=%d", gone ? 1 : 0);
    return gone ? 0 : 1;
}

// Moves the eyes, as another program may, to see where they go from there.
int CmdPlace(int x, int y) {
    const HWND eyes = Eyes();
    if (eyes == nullptr) return 1;
    SetWindowPos(eyes, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    PutRect("rect", eyes);
    return 0;
}

// Started as taskman.exe, with nothing on its command line, as the shell starts
// the system's task list program: a window of the task list class, until it is
// asked to close.
bool StartedAsTaskman() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring name(path);
    return name.size() >= 11 && lstrcmpiW(name.c_str() + name.size() - 11, L"taskman.exe") == 0;
}

int RunAsTaskman() {
    WNDCLASSW wc{};
    wc.lpfnWndProc = [](HWND h, UINT m, WPARAM w, LPARAM l) -> LRESULT {
        if (m == WM_DESTROY) PostQuitMessage(0);
        return DefWindowProcW(h, m, w, l);
    };
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = L"MSTaskSwWClass";
    RegisterClassW(&wc);
    CreateWindowExW(0, wc.lpszClassName, L"The system's task list", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 100,
                    100, 300, 200, nullptr, nullptr, wc.hInstance, nullptr);
    SetTimer(nullptr, 0, 60000, nullptr);  // never outlive the test
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.message == WM_TIMER) break;
        DispatchMessageW(&msg);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 1 && StartedAsTaskman()) return RunAsTaskman();
    if (argc < 3) return 2;
    g_out = std::fopen(argv[1], "w");
    if (g_out == nullptr) return 2;
    BeAwareOfDpi();
    const std::string cmd = argv[2];
    int rc = 2;
    auto arg = [&](int i, int def) { return argc > i ? std::atoi(argv[i]) : def; };
    if (cmd == "tray")
        rc = CmdTray(static_cast<DWORD>(arg(3, 20000)));
    else if (cmd == "eyes")
        rc = CmdEyes(static_cast<DWORD>(arg(3, 20000)));
    else if (cmd == "no-eyes")
        rc = CmdNoEyes(static_cast<DWORD>(arg(3, 2000)));
    else if (cmd == "control-window")
        rc = CmdControlWindow();
    else if (cmd == "close-control")
        rc = CmdCloseControl();
    else if (cmd == "foreground")
        rc = CmdForeground();
    else if (cmd == "pixels")
        rc = CmdPixels(arg(3, 0), arg(4, 0), arg(5, 10));
    else if (cmd == "menu")
        rc = CmdMenu(argc - 3, argv + 3);
    else if (cmd == "message-boxes")
        rc = CmdMessageBoxes(static_cast<DWORD>(arg(3, 5000)));
    else if (cmd == "double-click")
        rc = CmdDoubleClick();
    else if (cmd == "about")
        rc = CmdAbout();
    else if (cmd == "end-session")
        rc = CmdEndSession();
    else if (cmd == "shift-c")
        rc = CmdShiftC();
    else if (cmd == "menu-picture" && argc > 3)
        rc = CmdMenuPicture(argv[3]);
    else if (cmd == "dialog-texts" && argc > 3)
        rc = CmdDialogTexts(argv[3]);
    else if (cmd == "monitors")
        rc = CmdMonitors();
    else if (cmd == "place" && argc > 4)
        rc = CmdPlace(arg(3, 0), arg(4, 0));
    else if (cmd == "file-info" && argc > 3)
        rc = CmdFileInfo(argv[3]);
    else if (cmd == "tasklist")
        rc = CmdTaskList(static_cast<DWORD>(arg(3, 10000)));
    else if (cmd == "tasklist-button" && argc > 5)
        rc = CmdTaskListButton(argv[3], argv[4], argv[5]);
    else if (cmd == "close-class" && argc > 3)
        rc = CmdCloseClass(argv[3]);
    else if (cmd == "gone" && argc > 3)
        rc = CmdGone(argv[3], static_cast<DWORD>(arg(4, 5000)));
    else if (cmd == "window-picture" && argc > 5)
        rc = CmdWindowPicture(argv[3], argv[4], argv[5]);
    Put("done=%d", rc);
    std::fclose(g_out);
    return rc;
}

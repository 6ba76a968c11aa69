// Any window of any program, and the cursor.
#include "platform/win32/visibleframe.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"

namespace {

// The system's rectangles and points in the program's pixels, and back.
CRect RectFrom(const RECT& r) { return Win32Scale().RectToUnits({r.left, r.top, r.right, r.bottom}); }
RECT RectFrom(const CRect& units) {
    const CRect r = Win32Scale().RectToDevice(units);
    return {r.left, r.top, r.right, r.bottom};
}
// A placement's (-1, -1) says "no position" at any scale.
CPoint PointFrom(const POINT& p) {
    if (p.x == -1 && p.y == -1) return {-1, -1};
    return Win32Scale().PointToUnits({p.x, p.y});
}
POINT PointFrom(const CPoint& units) {
    // Tested before scaling: at a scale of two, -1 would become -2, which the system would take
    // for a real position.
    if (units.x == -1 && units.y == -1) return {-1, -1};
    const CPoint p = Win32Scale().PointToDevice(units);
    return {p.x, p.y};
}

// The compositor's visible frame of a window, where the system has one to ask:
// dwmapi is loaded when first needed, so that the program starts where it is
// absent.
using DwmGetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, PVOID, DWORD);
constexpr DWORD kExtendedFrameBounds = 9;  // DWMWA_EXTENDED_FRAME_BOUNDS

DwmGetWindowAttributeFn DwmAttributeReader() {
    static const DwmGetWindowAttributeFn read = [] {
        const HMODULE dwm = LoadLibraryW(L"dwmapi.dll");
        return dwm != nullptr ? reinterpret_cast<DwmGetWindowAttributeFn>(
                                    reinterpret_cast<void*>(GetProcAddress(dwm, "DwmGetWindowAttribute")))
                              : nullptr;
    }();
    return read;
}

std::optional<CRect> ExtendedFrame(HWND hwnd) {
    const DwmGetWindowAttributeFn read = DwmAttributeReader();
    RECT r{};
    if (read == nullptr || FAILED(read(hwnd, kExtendedFrameBounds, &r, sizeof r))) return std::nullopt;
    return CRect{r.left, r.top, r.right, r.bottom};
}

// Another program's top-level window, whose frame the user sees; the program's
// own windows and child windows are measured as they are placed.
bool IsOthersTopLevel(HWND hwnd) {
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    return pid != GetCurrentProcessId() && GetAncestor(hwnd, GA_PARENT) == GetDesktopWindow();
}

}  // namespace

HWND CWin32Desktop::FindTopLevel(const char* className, const char* title) {
    const std::wstring wideClass = className != nullptr ? WideFromUtf8(className) : std::wstring();
    const std::wstring wideTitle = title != nullptr ? WideFromUtf8(title) : std::wstring();
    // A null stays null, which FindWindowW takes as "any"; an empty string would instead be
    // compared as a name of its own.
    return FindWindowW(className != nullptr ? wideClass.c_str() : nullptr,
                       title != nullptr ? wideTitle.c_str() : nullptr);
}

// The shell's windows by their classes and titles.
HWND CWin32Desktop::FindShellWindow(ShellWindow role) {
    switch (role) {
        case ShellWindow::Taskbar: return FindWindowW(L"Shell_TrayWnd", nullptr);
        case ShellWindow::Desktop: return FindWindowW(L"Progman", L"Program Manager");
        case ShellWindow::VolumeTray: return FindWindowW(L"Tray Volume", L"Volume Control");
        case ShellWindow::TaskList: return FindWindowW(L"MSTaskSwWClass", nullptr);
    }
    return nullptr;
}

HWND CWin32Desktop::ForegroundWindow() { return GetForegroundWindow(); }
// The system may refuse the change, for instance while another program holds the foreground; that
// gives false.
bool CWin32Desktop::SetForeground(HWND hwnd) { return SetForegroundWindow(hwnd) != FALSE; }
HWND CWin32Desktop::DesktopWindow() { return GetDesktopWindow(); }
HWND CWin32Desktop::RelatedWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }
bool CWin32Desktop::IsVisible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }
uint32_t CWin32Desktop::ExStyle(HWND hwnd) {
    // The style comes back as a signed LONG, and the cast keeps its bits. A failed call gives 0,
    // just like a window without extended styles.
    return static_cast<uint32_t>(GetWindowLongW(hwnd, GWL_EXSTYLE));
}

std::string CWin32Desktop::WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    // One more than the length, for the terminator: a title of five characters needs room for six.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    // The title can change between the two calls, so the count really copied, not the earlier
    // length, says where the text ends.
    const int n = GetWindowTextW(hwnd, text.data(), length + 1);
    return Utf8FromWide(text.c_str(), n);
}

CRect CWin32Desktop::WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    // The screen counts in whole blocks: eyes kept on it stay wholly on the real one.
    if (hwnd == GetDesktopWindow()) return Win32Scale().AreaToUnits({r.left, r.top, r.right, r.bottom});
    // The eyes sit on the title bar the user sees, not on invisible borders.
    if (IsOthersTopLevel(hwnd)) {
        const CRect frame = VisibleFrame({r.left, r.top, r.right, r.bottom}, ExtendedFrame(hwnd));
        r = {frame.left, frame.top, frame.right, frame.bottom};
    }
    return RectFrom(r);
}

CCaptionMetrics CWin32Desktop::CaptionMetrics(HWND) {
    const CDisplayScale& scale = Win32Scale();
    // These are system-wide metrics, so the window passed in makes no difference.
    return {scale.ToUnitsUp(GetSystemMetrics(SM_CYFRAME)), scale.ToUnitsUp(GetSystemMetrics(SM_CYCAPTION))};
}

bool CWin32Desktop::GetPlacement(HWND hwnd, CWindowPlacement& placement) {
    WINDOWPLACEMENT wp{};
    // The system checks this size, so it is set before the call. On failure the caller's placement
    // stays untouched.
    wp.length = sizeof wp;
    if (!GetWindowPlacement(hwnd, &wp)) return false;
    placement.length = wp.length;
    placement.flags = wp.flags;
    placement.showCmd = wp.showCmd;
    placement.ptMinPosition = PointFrom(wp.ptMinPosition);
    placement.ptMaxPosition = PointFrom(wp.ptMaxPosition);
    placement.rcNormalPosition = RectFrom(wp.rcNormalPosition);
    return true;
}

bool CWin32Desktop::SetPlacement(HWND hwnd, const CWindowPlacement& placement) {
    WINDOWPLACEMENT wp{};
    wp.length = placement.length;
    wp.flags = placement.flags;
    wp.showCmd = placement.showCmd;
    wp.ptMinPosition = PointFrom(placement.ptMinPosition);
    wp.ptMaxPosition = PointFrom(placement.ptMaxPosition);
    wp.rcNormalPosition = RectFrom(placement.rcNormalPosition);
    if (SetWindowPlacement(hwnd, &wp)) return true;
    // Wine takes no placement record for another process's window (Windows
    // does): the same done by the calls it takes. Restored first, since the
    // record's rectangle is the restored one, then shown as the record says.
    for (int i = 0; i < 2 && (IsIconic(hwnd) || IsZoomed(hwnd)); ++i) ::ShowWindow(hwnd, SW_RESTORE);
    const RECT& r = wp.rcNormalPosition;
    if (!::SetWindowPos(hwnd, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                        SWP_NOZORDER | SWP_NOACTIVATE))
        return false;
    if (wp.showCmd == SW_SHOWMINIMIZED || wp.showCmd == SW_MINIMIZE || wp.showCmd == SW_SHOWMAXIMIZED)
        ::ShowWindow(hwnd, static_cast<int>(wp.showCmd));
    return true;
}

// The leading :: reaches the system's function; without it the method would call itself.
void CWin32Desktop::ShowWindow(HWND hwnd, int cmd) { ::ShowWindow(hwnd, cmd); }

namespace {

// Each monitor's whole area (not only its work area), the primary first.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    // TRUE keeps the enumeration going, so a monitor that cannot be read is left out and the rest
    // still count.
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& monitors = *reinterpret_cast<std::vector<CRect>*>(list);
    // Whole blocks only, as for the screen.
    const RECT& m = info.rcMonitor;
    const CRect r = Win32Scale().AreaToUnits({m.left, m.top, m.right, m.bottom});
    // The others keep the order they are enumerated in: A, primary, B ends as primary, A, B.
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        monitors.insert(monitors.begin(), r);
    else
        monitors.push_back(r);
    return TRUE;
}

// The monitors are asked again only after the system said they may have
// changed (ForgetMonitors): asking costs a walk of every monitor, and the
// program wants them every tick.
std::vector<CRect>& KnownMonitors() {
    static std::vector<CRect> monitors;
    return monitors;
}
bool s_bMonitorsKnown = false;  // the program runs on one thread

}  // namespace

void ForgetMonitors() { s_bMonitorsKnown = false; }

std::vector<CRect> CWin32Desktop::Monitors() {
    if (!s_bMonitorsKnown) {
        std::vector<CRect> monitors;
        EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
        KnownMonitors() = std::move(monitors);
        s_bMonitorsKnown = true;
    }
    return KnownMonitors();
}

CPoint CWin32Desktop::CursorPos() {
    POINT pt{};
    GetCursorPos(&pt);
    return PointFrom(pt);
}

void CWin32Desktop::SetCursorPos(int32_t x, int32_t y) {
    const POINT pt = PointFrom(CPoint{x, y});
    ::SetCursorPos(pt.x, pt.y);
}

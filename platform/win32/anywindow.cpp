// Any window of any program, and the cursor.
#include "platform/win32/wide.h"
#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"

namespace {

CRect RectFrom(const RECT& r) { return {r.left, r.top, r.right, r.bottom}; }
RECT RectFrom(const CRect& r) { return {r.left, r.top, r.right, r.bottom}; }

}  // namespace

HWND CWin32Desktop::FindTopLevel(const char* className, const char* title) {
    const std::wstring wideClass = className != nullptr ? WideFromUtf8(className) : std::wstring();
    const std::wstring wideTitle = title != nullptr ? WideFromUtf8(title) : std::wstring();
    return FindWindowW(className != nullptr ? wideClass.c_str() : nullptr,
                       title != nullptr ? wideTitle.c_str() : nullptr);
}

HWND CWin32Desktop::ForegroundWindow() { return GetForegroundWindow(); }
bool CWin32Desktop::SetForeground(HWND hwnd) { return SetForegroundWindow(hwnd) != FALSE; }
HWND CWin32Desktop::DesktopWindow() { return GetDesktopWindow(); }
HWND CWin32Desktop::RelatedWindow(HWND hwnd, UINT relation) { return GetWindow(hwnd, relation); }
bool CWin32Desktop::IsVisible(HWND hwnd) { return IsWindowVisible(hwnd) != FALSE; }
uint32_t CWin32Desktop::ExStyle(HWND hwnd) {
    return static_cast<uint32_t>(GetWindowLongW(hwnd, GWL_EXSTYLE));
}

std::string CWin32Desktop::WindowText(HWND hwnd) {
    const int length = GetWindowTextLengthW(hwnd);
    if (length <= 0) return {};
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const int n = GetWindowTextW(hwnd, text.data(), length + 1);
    return Utf8FromWide(text.c_str(), n);
}

CRect CWin32Desktop::WindowRect(HWND hwnd) {
    RECT r{};
    GetWindowRect(hwnd, &r);
    return RectFrom(r);
}

CCaptionMetrics CWin32Desktop::CaptionMetrics(HWND) {
    return {GetSystemMetrics(SM_CYFRAME), GetSystemMetrics(SM_CYCAPTION)};
}

bool CWin32Desktop::GetPlacement(HWND hwnd, CWindowPlacement& placement) {
    WINDOWPLACEMENT wp{};
    wp.length = sizeof wp;
    if (!GetWindowPlacement(hwnd, &wp)) return false;
    placement.length = wp.length;
    placement.flags = wp.flags;
    placement.showCmd = wp.showCmd;
    placement.ptMinPosition = {wp.ptMinPosition.x, wp.ptMinPosition.y};
    placement.ptMaxPosition = {wp.ptMaxPosition.x, wp.ptMaxPosition.y};
    placement.rcNormalPosition = RectFrom(wp.rcNormalPosition);
    return true;
}

bool CWin32Desktop::SetPlacement(HWND hwnd, const CWindowPlacement& placement) {
    WINDOWPLACEMENT wp{};
    wp.length = placement.length;
    wp.flags = placement.flags;
    wp.showCmd = placement.showCmd;
    wp.ptMinPosition = {placement.ptMinPosition.x, placement.ptMinPosition.y};
    wp.ptMaxPosition = {placement.ptMaxPosition.x, placement.ptMaxPosition.y};
    wp.rcNormalPosition = RectFrom(placement.rcNormalPosition);
    return SetWindowPlacement(hwnd, &wp) != FALSE;
}

void CWin32Desktop::ShowWindow(HWND hwnd, int cmd) { ::ShowWindow(hwnd, cmd); }

namespace {

// Each monitor's whole area (not only its work area), the primary first.
BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM list) {
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info)) return TRUE;
    auto& monitors = *reinterpret_cast<std::vector<CRect>*>(list);
    const CRect r = RectFrom(info.rcMonitor);
    if (info.dwFlags & MONITORINFOF_PRIMARY)
        monitors.insert(monitors.begin(), r);
    else
        monitors.push_back(r);
    return TRUE;
}

}  // namespace

std::vector<CRect> CWin32Desktop::Monitors() {
    std::vector<CRect> monitors;
    EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&monitors));
    return monitors;
}

CPoint CWin32Desktop::CursorPos() {
    POINT pt{};
    GetCursorPos(&pt);
    return {pt.x, pt.y};
}

void CWin32Desktop::SetCursorPos(int32_t x, int32_t y) { ::SetCursorPos(x, y); }

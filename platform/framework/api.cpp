/*
 * Forwards window-system calls to the desktop of the current process context. The forwarding goes
 * through Desktop(), which aborts unless HasDesktop() holds, so these calls belong between the
 * opening and the closing of the desktop in AfxWinMain. Where a system may lack an ability, the
 * code asks Can() first and falls back to a null handle, the active window or no action. A sent
 * message takes one of two ways: a window with a permanent CWnd has its WindowProc called
 * directly, and any other handle goes out through the desktop.
 */
#include "platform/framework/api.h"

#include <cstdlib>

#include "platform/framework/app.h"
#include "platform/framework/context.h"
#include "platform/framework/resources.h"
#include "platform/framework/wnd.h"

CDesktop& Desktop() {
    if (!HasDesktop()) std::abort();  // a window-system call outside a run
    return AfxGetContext()->m_desktop;
}

// False without a context, and also after a run, when the context is still current but its desktop
// is closed.
bool HasDesktop() {
    const CProcessContext* context = AfxGetContext();
    return context != nullptr && context->m_bDesktopOpen;
}
CMessageSystem& Messages() { return Desktop().Messages(); }

HWND FindWindow(const char* className, const char* title) { return Desktop().FindTopLevel(className, title); }
bool DesktopCan(Capability capability) { return Desktop().Can(capability); }

// A system that shows no other program's windows has no shell windows to find.
HWND FindShellWindow(ShellWindow role) {
    return Desktop().Can(Capability::SeeOtherWindows) ? Desktop().Windows().FindShellWindow(role) : nullptr;
}
BOOL StartTaskList() { return Desktop().StartTaskList() ? TRUE : FALSE; }
// Where the system hides the foreground window, the program knows its own active one.
HWND GetForegroundWindow() {
    return Desktop().Can(Capability::SeeOtherWindows) ? Desktop().Windows().ForegroundWindow()
                                                      : Desktop().Windows().ActiveWindow();
}
BOOL SetForegroundWindow(HWND hwnd) { return Desktop().SetForeground(hwnd) ? TRUE : FALSE; }
HWND GetDesktopWindow() { return Desktop().DesktopWindow(); }
HWND GetActiveWindow() { return Desktop().ActiveWindow(); }
HWND GetWindow(HWND hwnd, UINT relation) { return Desktop().RelatedWindow(hwnd, relation); }
BOOL IsWindowVisible(HWND hwnd) { return Desktop().IsVisible(hwnd) ? TRUE : FALSE; }
uint32_t GetWindowExStyle(HWND hwnd) { return Desktop().ExStyle(hwnd); }
std::string GetWindowText(HWND hwnd) { return Desktop().WindowText(hwnd); }
CRect GetWindowRect(HWND hwnd) { return Desktop().WindowRect(hwnd); }
CCaptionMetrics GetCaptionMetrics(HWND hwnd) { return Desktop().CaptionMetrics(hwnd); }

BOOL GetWindowPlacement(HWND hwnd, CWindowPlacement* placement) {
    placement->length = kWindowPlacementLength;
    return Desktop().GetPlacement(hwnd, *placement) ? TRUE : FALSE;
}

BOOL SetWindowPlacement(HWND hwnd, const CWindowPlacement* placement) {
    // The length is filled in on a copy, since the caller's placement is const and its own length
    // field is ignored.
    CWindowPlacement copy = *placement;
    copy.length = kWindowPlacementLength;
    return Desktop().SetPlacement(hwnd, copy) ? TRUE : FALSE;
}

BOOL ShowWindow(HWND hwnd, int cmd) {
    Desktop().ShowWindow(hwnd, cmd);
    // The result is TRUE whatever the desktop did, so it tells nothing about the window's earlier
    // state.
    return TRUE;
}

std::vector<CRect> GetMonitors() {
    std::vector<CRect> monitors = Desktop().Monitors();
    // With no monitors listed, the desktop window's rectangle stands in, so callers can rely on at
    // least one entry.
    if (monitors.empty()) monitors.push_back(GetWindowRect(GetDesktopWindow()));
    return monitors;
}

LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd)) return wnd->WindowProc(message, wParam, lParam);
    // Starts at 0, so that is what the caller gets if the other program leaves no result.
    LRESULT result = 0;
    Desktop().SendToOtherProgram(hwnd, message, wParam, lParam, UINT32_MAX, &result);
    return result;
}

BOOL SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                        LRESULT* result) {
    // The timeout has no effect on this path: the handler runs inside the call, however long it
    // takes, and counts as answered.
    if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd)) {
        const LRESULT r = wnd->WindowProc(message, wParam, lParam);
        if (result != nullptr) *result = r;
        return TRUE;
    }
    LRESULT r = 0;
    const bool answered = Desktop().SendToOtherProgram(hwnd, message, wParam, lParam, timeoutMs, &r);
    // Written even when nobody answered, so only the return value tells a real 0 from a missing
    // answer.
    if (result != nullptr) *result = r;
    return answered ? TRUE : FALSE;
}

void PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    Messages().PostMessage(hwnd, message, wParam, lParam);
}

void PostQuitMessage(int exitCode) { Messages().PostQuitMessage(exitCode); }

bool PumpMessage() {
    CMsg msg;
    if (!Messages().GetMessage(msg)) {
        // Taking the quit message uses it up, so it is posted again with the same exit code;
        // otherwise a nested loop would end while CWinApp::Run went on waiting.
        Messages().PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    CWnd* target = CWnd::FromHandlePermanent(msg.hwnd);
    // A message that PreTranslateMessage reports as handled is not dispatched; one whose handle
    // has no CWnd goes straight to dispatch.
    if (target == nullptr || !target->PreTranslateMessage(&msg)) Messages().DispatchMessage(msg);
    return true;
}

CPoint GetCursorPos() { return Desktop().CursorPos(); }
// A pointer the system does not let the program move stays where it is.
void SetCursorPos(int32_t x, int32_t y) {
    if (Desktop().Can(Capability::WarpPointer)) Desktop().Screen().SetCursorPos(x, y);
}
void ReleaseCapture() { Desktop().ReleaseCapture(); }
uint32_t GetTickCount() { return Desktop().TickCount(); }
void Sleep(uint32_t ms) { Desktop().SleepMs(ms); }
uint32_t GetThreadLocale() { return Desktop().ThreadLocale(); }

int32_t MulDiv(int32_t a, int32_t b, int32_t c) {
    if (c == 0) return -1;
    int64_t num = int64_t{a} * b;
    int64_t den = c;
    // Moving the sign to the numerator lets the rounding below look at one sign only.
    if (den < 0) {
        num = -num;
        den = -den;
    }
    // Round half away from zero: add half the divisor in the direction of the sign.
    const int64_t half = den / 2;
    // Division truncates toward zero, hence the half added first: MulDiv(-5, 1, 2) has half 1 and
    // gives (-5 - 1) / 2 = -3, and MulDiv(5, 1, 2) gives 3.
    const int64_t q = num >= 0 ? (num + half) / den : (num - half) / den;
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int32_t>(q);
}

int AfxMessageBox(const std::string& text, UINT type, UINT) {
    CWinApp* app = AfxGetApp();
    CWnd* owner = app->GetMainWnd();
    // A box whose type names no icon gets the warning icon.
    if ((type & 0xF0) == 0) type |= MB_ICONEXCLAMATION;
    return Desktop().MessageBox(owner != nullptr ? owner->m_hWnd : nullptr, text, app->m_pszAppName, type);
}

std::string LoadString(int id) {
    const char* s = AfxResources().String(id);
    return s != nullptr ? s : "";
}

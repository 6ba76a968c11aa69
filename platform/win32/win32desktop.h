// The desktop of the program's home platform: every operation is the Win32 call of
// the same meaning. The framework's messages are the system's own: its queue, its
// timers and its default window procedure, so this back end is its own message
// system rather than the framework's portable queue.
#pragma once

#include "platform/framework/desktop.h"
#include "platform/framework/messagesystem.h"
#include "platform/win32/units.h"

// The system said the monitors may have changed: the next Monitors() asks again.
void ForgetMonitors();

// The rests of the program's timers (timers.cpp). Every message to one of the
// program's windows is heard first: it brings a resting timer back, and a
// WM_TIMER is counted on its timer's times. Raw input is the timers' alone
// (true: give it the system's default handling and nothing else).
bool HearForTimers(HWND hwnd, UINT message, WPARAM wParam);
// The handler of a WM_TIMER has returned: none of its ticks are left out any more.
void TimerHandled(HWND hwnd, UINT message, WPARAM wParam);
// A message came that is no window's of the program's, or that it takes for itself.
void EndTimerRests();

class CWin32Desktop : public CDesktop, public CMessageSystem {
public:
    CMessageSystem& Messages() override { return *this; }

    // The process.
    std::string ModuleFileName() override;
    uint32_t TickCount() override;
    void SleepMs(uint32_t ms) override;
    uint32_t ThreadLocale() override;
    bool CreateNamedMutex(const std::string& name) override;
    std::string ProfilePath(const std::string& fileName) override;
    CProfileFiles& ProfileFiles() override;
    [[noreturn]] void TerminateProcess(int status) override;

    // Messages of this thread (CMessageSystem).
    bool GetMessage(CMsg& msg) override;
    void PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostQuitMessage(int exitCode) override;
    LRESULT DispatchMessage(const CMsg& msg) override;
    LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTimer(HWND hwnd, UINT id, UINT periodMs) override;
    void KillTimer(HWND hwnd, UINT id) override;
    void RestTimer(HWND hwnd, UINT id, UINT ticks) override;
    UINT TicksLeftOut(HWND hwnd, UINT id) const override;
    UINT TicksLeftOutSoFar(HWND hwnd, UINT id) const override;
    HWND CreateOwnWindow(CWnd& wnd, const CWindowSpec& spec) override;
    void DestroyOwnWindow(HWND hwnd) override;
    void InvalidateWindow(HWND hwnd) override;
    void ValidateWindow(HWND hwnd) override;

    // Other programs.
    bool SendToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                            LRESULT* result) override;

    // The program's own windows.
    void SetWindowText(HWND hwnd, const std::string& text) override;
    void SetWindowPos(HWND hwnd, ZPlace after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      UINT flags) override;
    void SetWindowShape(HWND hwnd, const CPixelMask& mask) override;
    void PresentSurface(HWND hwnd, const CSurface& surface) override;
    void EnableWindow(HWND hwnd, bool bEnable) override;
    HWND ActiveWindow() override;
    void SetCapture(HWND hwnd) override;
    void ReleaseCapture() override;
    HWND Capture() override;

    // Any window.
    HWND FindTopLevel(const char* className, const char* title) override;
    HWND FindShellWindow(ShellWindow role) override;
    HWND ForegroundWindow() override;
    bool SetForeground(HWND hwnd) override;
    HWND DesktopWindow() override;
    HWND RelatedWindow(HWND hwnd, UINT relation) override;
    bool IsVisible(HWND hwnd) override;
    uint32_t ExStyle(HWND hwnd) override;
    std::string WindowText(HWND hwnd) override;
    CRect WindowRect(HWND hwnd) override;
    CCaptionMetrics CaptionMetrics(HWND hwnd) override;
    bool GetPlacement(HWND hwnd, CWindowPlacement& placement) override;
    bool SetPlacement(HWND hwnd, const CWindowPlacement& placement) override;
    void ShowWindow(HWND hwnd, int cmd) override;

    // Monitors.
    std::vector<CRect> Monitors() override;

    // Cursor.
    CPoint CursorPos() override;
    void SetCursorPos(int32_t x, int32_t y) override;

    // Modal user interface.
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    UINT TrackPopupMenu(const std::vector<CMenuItem>& items, CPoint pt, HWND owner, UINT flags) override;
    bool StartTaskList() override;

    // The display.
    int32_t DisplayScale() override { return Win32Scale().n; }
};

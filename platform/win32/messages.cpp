// The thread's messages are the system's own queue.
#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"

namespace {

// Wine's Start button is a plain push button: a press only arms it and takes the
// mouse capture, and the menu opens on the release. When the press left the
// button waiting like that, the release follows to finish the click; a button
// that acts on the press (the Windows shell's) never gets one. It goes ahead of
// anything posted, so that the foreground change after the press, which disarms
// the button, comes second; and without waiting, since the menu runs inside it.
void FinishStartButtonClick(HWND button, HWND tray) {
    if (tray == nullptr || GetWindow(tray, GW_CHILD) != button) return;
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    if (!GetGUIThreadInfo(GetWindowThreadProcessId(button, nullptr), &info) || info.hwndCapture != button)
        return;
    SendNotifyMessageW(button, WM_LBUTTONUP, 0, 0);
}

}  // namespace

bool CWin32Desktop::GetMessage(CMsg& msg) {
    MSG m{};
    // -1 (an invalid window filter) cannot happen with a null one; treat it as the end.
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    msg = {m.hwnd, m.message, m.wParam, m.lParam};
    if (got == -1) msg = {nullptr, WM_QUIT, 0, 0};
    // Whatever the program takes, even what never reaches a window of its own,
    // may change what it shows.
    if (m.message != WM_TIMER && m.message != WM_INPUT) EndTimerRests();
    return got > 0;
}

void CWin32Desktop::PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    PostMessageW(hwnd, message, wParam, lParam);
}

void CWin32Desktop::PostQuitMessage(int exitCode) { ::PostQuitMessage(exitCode); }

LRESULT CWin32Desktop::DispatchMessage(const CMsg& msg) {
    MSG m{};
    m.hwnd = msg.hwnd;
    m.message = msg.message;
    m.wParam = msg.wParam;
    m.lParam = msg.lParam;
    m.time = static_cast<DWORD>(GetMessageTime());
    const DWORD pos = GetMessagePos();
    m.pt = {static_cast<SHORT>(LOWORD(pos)), static_cast<SHORT>(HIWORD(pos))};
    return DispatchMessageW(&m);
}

bool CWin32Desktop::SendToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                       uint32_t timeoutMs, LRESULT* result) {
    DWORD_PTR answer = 0;
    bool answered = false;
    if (timeoutMs == UINT32_MAX) {
        answer = static_cast<DWORD_PTR>(SendMessageW(hwnd, message, wParam, lParam));
        answered = true;
    } else {
        answered = SendMessageTimeoutW(hwnd, message, wParam, lParam, SMTO_NORMAL, timeoutMs, &answer) != 0;
    }
    if (result != nullptr) *result = static_cast<LRESULT>(answer);
    if (message == WM_LBUTTONDOWN) FinishStartButtonClick(hwnd, FindShellWindow(ShellWindow::Taskbar));
    return answered;
}

// Show Task List and Quit.
#include "commands/tasklist.h"

#include "eyes/eyesdlg.h"
#include "placement/monitors.h"
#include "platform/framework/api.h"

namespace {

// A task list that does not answer its close request must not hold up the quit.
constexpr uint32_t kCloseTimeoutMs = 1000;

}  // namespace

CRect TaskListRect(CPoint cursor, const CRect& monitor) {
    int64_t x = int64_t{cursor.x} - 150;
    if (x < monitor.left) x = int64_t{monitor.left} + 2;
    if (x + 300 > monitor.right) x = int64_t{monitor.right} - 302;
    // Measured from the monitor's own bottom edge; on a monitor whose top is 0
    // that is its height, as the list has always been placed.
    const int64_t y = int64_t{cursor.y} + 210 > int64_t{monitor.bottom} - 30 ? int64_t{cursor.y} - 230
                                                                             : int64_t{cursor.y} + 10;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + 300),
            static_cast<int32_t>(y + 200)};
}

void CEyesDlg::ShowTaskList() {
    const HWND taskList = FindShellWindow(ShellWindow::TaskList);
    if (taskList == nullptr) {
        if (!StartTaskList()) AfxMessageBox("Can't \"Taskman.exe\" execute", MB_OK, 0);
        return;
    }
    const CPoint cursor = GetCursorPos();
    CWindowPlacement placement;
    GetWindowPlacement(taskList, &placement);
    placement.length = 44;
    placement.rcNormalPosition = TaskListRect(cursor, MonitorOfPoint(cursor, GetMonitors()));
    SetWindowPlacement(taskList, &placement);
    ::ShowWindow(taskList, SW_SHOWNORMAL);
    ::SetForegroundWindow(taskList);
}

void CEyesDlg::QuitAll() {
    if (const HWND taskList = FindShellWindow(ShellWindow::TaskList))
        SendMessageTimeout(taskList, WM_CLOSE, 0, 0, kCloseTimeoutMs, nullptr);
    SendMessage(WM_CLOSE);
}

// Show Task List and Quit.
#include "commands/tasklist.h"

#include "commands/boxes.h"
#include "platform/framework/api.h"

namespace {

// A task list that does not answer its close request must not hold up the quit.
constexpr uint32_t kCloseTimeoutMs = 1000;

}  // namespace

void ShowTaskListWindow() {
    const HWND taskList = FindShellWindow(ShellWindow::TaskList);
    if (taskList == nullptr) {
        if (!StartTaskList()) AfxMessageBox("Can't \"Taskman.exe\" execute", MB_OK, 0);
        return;
    }
    const CPoint cursor = GetCursorPos();
    CWindowPlacement placement;
    GetWindowPlacement(taskList, &placement);
    placement.length = kWindowPlacementLength;
    placement.rcNormalPosition = TaskListRectAt(cursor, GetMonitors());
    SetWindowPlacement(taskList, &placement);
    ::ShowWindow(taskList, SW_SHOWNORMAL);
    ::SetForegroundWindow(taskList);
}

void CloseTaskList() {
    if (const HWND taskList = FindShellWindow(ShellWindow::TaskList))
        SendMessageTimeout(taskList, WM_CLOSE, 0, 0, kCloseTimeoutMs, nullptr);
}

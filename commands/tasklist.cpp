// Show Task List and Quit.
#include "commands/tasklist.h"

#include "eyes/eyesdlg.h"
#include "platform/framework/api.h"

namespace {

constexpr const char* kTaskListClass = "MSTaskSwWClass";
// A task list that does not answer its close request must not hold up the quit.
constexpr uint32_t kCloseTimeoutMs = 1000;

}  // namespace

CRect TaskListRect(CPoint cursor, const CRect& desktop) {
    int64_t x = int64_t{cursor.x} - 150;
    if (x < 0) x = 2;
    if (x + 300 > desktop.right) x = int64_t{desktop.right} - 302;
    const int64_t height = int64_t{desktop.bottom} - desktop.top;
    const int64_t y =
        int64_t{cursor.y} + 210 > height - 30 ? int64_t{cursor.y} - 230 : int64_t{cursor.y} + 10;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + 300),
            static_cast<int32_t>(y + 200)};
}

void CEyesDlg::ShowTaskList() {
    const HWND taskList = FindWindow(kTaskListClass, nullptr);
    if (taskList == nullptr) {
        if (!Desktop().ShellOpen("taskman.exe")) AfxMessageBox("Can't \"Taskman.exe\" execute", MB_OK, 0);
        return;
    }
    const CPoint cursor = GetCursorPos();
    CWindowPlacement placement;
    GetWindowPlacement(taskList, &placement);
    placement.length = 44;
    placement.rcNormalPosition = TaskListRect(cursor, ::GetWindowRect(GetDesktopWindow()));
    SetWindowPlacement(taskList, &placement);
    ::ShowWindow(taskList, SW_SHOWNORMAL);
    ::SetForegroundWindow(taskList);
}

void CEyesDlg::QuitAll() {
    if (const HWND taskList = FindWindow(kTaskListClass, nullptr))
        SendMessageTimeout(taskList, WM_CLOSE, 0, 0, kCloseTimeoutMs, nullptr);
    SendMessage(WM_CLOSE);
}

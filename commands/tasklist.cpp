// Show Task List and Quit.
#include "commands/tasklist.h"

#include "eyes/eyesdlg.h"
#include "placement/monitors.h"
#include "platform/framework/api.h"

namespace {

// A task list that does not answer its close request must not hold up the quit.
constexpr uint32_t kCloseTimeoutMs = 1000;

// The task list's place, around the cursor.
constexpr int32_t kListWidth = 300;
constexpr int32_t kListHeight = 200;
constexpr int32_t kGapBelowCursor = 10;   // the list's top below the cursor
constexpr int32_t kBottomClearance = 30;  // nearer the monitor's bottom than this, it goes above
constexpr int32_t kLeftInset = 2;         // a list that would start left of the monitor starts here
constexpr int32_t kRightShortfall = 2;    // one that would stick out ends this far short of the edge
// Placed above, its top lies its height and the clearance over the cursor.
constexpr int32_t kListAboveCursor = kListHeight + kBottomClearance;
// The test for room below reaches the list's height and its gap, as it always has.
constexpr int32_t kRoomBelowCursor = kListHeight + kGapBelowCursor;

}  // namespace

CRect TaskListRect(CPoint cursor, const CRect& monitor) {
    int64_t x = int64_t{cursor.x} - kListWidth / 2;
    if (x < monitor.left) x = int64_t{monitor.left} + kLeftInset;
    if (x + kListWidth > monitor.right) x = int64_t{monitor.right} - kListWidth - kRightShortfall;
    // Measured from the monitor's own bottom edge; on a monitor whose top is 0
    // that is its height, as the list has always been placed.
    const int64_t y = int64_t{cursor.y} + kRoomBelowCursor > int64_t{monitor.bottom} - kBottomClearance
                          ? int64_t{cursor.y} - kListAboveCursor
                          : int64_t{cursor.y} + kGapBelowCursor;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + kListWidth),
            static_cast<int32_t>(y + kListHeight)};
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
    placement.length = kWindowPlacementLength;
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

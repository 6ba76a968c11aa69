// Where the task list goes. Also built into the task list helper of the X11
// build, which opens at this place from its first showing.
#include "commands/tasklist.h"
#include "placement/monitors.h"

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

CRect TaskListRectAt(CPoint cursor, const std::vector<CRect>& monitors) {
    return TaskListRect(cursor, MonitorOfPoint(cursor, monitors));
}

#include "commands/boxes.h"

#include "placement/monitors.h"

namespace {

// The task list's place, around the cursor.
constexpr int32_t kListWidth = 300;
constexpr int32_t kListHeight = 200;
constexpr int32_t kGapBelowCursor = 10;       // the list's top below the cursor
constexpr int32_t kListBottomClearance = 30;  // nearer the monitor's bottom than this, it goes above
constexpr int32_t kLeftInset = 2;             // a list that would start left of the monitor starts here
constexpr int32_t kRightShortfall = 2;        // one that would stick out ends this far short of the edge
// Placed above, its top lies its height and the clearance over the cursor.
constexpr int32_t kListAboveCursor = kListHeight + kListBottomClearance;
// The test for room below reaches the list's height and its gap, as it always has.
constexpr int32_t kRoomBelowCursor = kListHeight + kGapBelowCursor;

// The About box: one that would come nearer the monitor's bottom than this goes
// above the eyes.
constexpr int32_t kAboutBottomClearance = 20;

}  // namespace

CRect TaskListRect(CPoint cursor, const CRect& monitor) {
    int64_t x = int64_t{cursor.x} - kListWidth / 2;
    if (x < monitor.left) x = int64_t{monitor.left} + kLeftInset;
    if (x + kListWidth > monitor.right) x = int64_t{monitor.right} - kListWidth - kRightShortfall;
    // Measured from the monitor's own bottom edge; on a monitor whose top is 0
    // that is its height, as the list has always been placed.
    const int64_t y = int64_t{cursor.y} + kRoomBelowCursor > int64_t{monitor.bottom} - kListBottomClearance
                          ? int64_t{cursor.y} - kListAboveCursor
                          : int64_t{cursor.y} + kGapBelowCursor;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y), static_cast<int32_t>(x + kListWidth),
            static_cast<int32_t>(y + kListHeight)};
}

CRect TaskListRectAt(CPoint cursor, const std::vector<CRect>& monitors) {
    return TaskListRect(cursor, MonitorOfPoint(cursor, monitors));
}

CPoint AboutBoxPosition(const CRect& eyes, const CRect& desktop, int32_t w, int32_t h) {
    int64_t x = int64_t{eyes.left} + (int64_t{eyes.right} - eyes.left) / 2 - w / 2;
    if (x < desktop.left) x = desktop.left;
    if (x > int64_t{desktop.right} - w) x = int64_t{desktop.right} - w;
    int64_t y = eyes.bottom;
    if (eyes.bottom > int64_t{desktop.bottom} - h - kAboutBottomClearance) y = int64_t{eyes.top} - h;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

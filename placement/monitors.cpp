#include "placement/monitors.h"

#include <algorithm>
#include <cstdint>

namespace {

bool Inside(const CRect& r, const CRect& m) {
    return r.left >= m.left && r.right <= m.right && r.top >= m.top && r.bottom <= m.bottom;
}

// How many ticks of creeping bring r onto m: one pixel per axis a tick, so the
// longer of the two ways. 64 bits: screen coordinates may be far apart.
int64_t TicksToReach(const CRect& r, const CRect& m) {
    const int64_t dx =
        std::max<int64_t>(0, int64_t{m.left} - r.left) + std::max<int64_t>(0, int64_t{r.right} - m.right);
    const int64_t dy =
        std::max<int64_t>(0, int64_t{m.top} - r.top) + std::max<int64_t>(0, int64_t{r.bottom} - m.bottom);
    return std::max(dx, dy);
}

}  // namespace

bool LiesOnAMonitor(const CRect& r, const std::vector<CRect>& monitors) {
    return std::any_of(monitors.begin(), monitors.end(), [&](const CRect& m) { return Inside(r, m); });
}

CRect NearestMonitor(const CRect& r, const std::vector<CRect>& monitors) {
    if (monitors.empty()) return r;
    const CRect* best = &monitors.front();
    int64_t bestTicks = TicksToReach(r, *best);
    for (const CRect& m : monitors) {
        const int64_t ticks = TicksToReach(r, m);
        if (ticks < bestTicks) best = &m, bestTicks = ticks;
    }
    return *best;
}

CRect MonitorOfPoint(CPoint pt, const std::vector<CRect>& monitors) {
    const CRect pixel{pt.x, pt.y, static_cast<int32_t>(int64_t{pt.x} + 1),
                      static_cast<int32_t>(int64_t{pt.y} + 1)};
    return NearestMonitor(pixel, monitors);
}

bool NearAMonitor(CPoint pt, int32_t slackX, int32_t slackY, const std::vector<CRect>& monitors) {
    return std::any_of(monitors.begin(), monitors.end(), [&](const CRect& m) {
        return pt.x >= int64_t{m.left} - slackX && pt.x <= int64_t{m.right} + slackX &&
               pt.y >= int64_t{m.top} - slackY && pt.y <= int64_t{m.bottom} + slackY;
    });
}

std::optional<CPoint> CreepTowardMonitor(const CRect& r, const std::vector<CRect>& monitors) {
    if (monitors.empty() || LiesOnAMonitor(r, monitors)) return std::nullopt;
    const CRect d = NearestMonitor(r, monitors);
    int64_t x = r.left, y = r.top;
    // Every test looks at the rectangle as it was: at most a pixel per axis a tick.
    if (r.left < d.left) x += 1;
    if (r.right > d.right) x -= 1;
    if (r.top < d.top) y += 1;
    if (r.bottom > d.bottom) y -= 1;
    return CPoint{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

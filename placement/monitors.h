// Which monitor the eyes, a box or a point belong to. Pure functions over the
// desktop's list of monitors (the primary first), so that one monitor gives the
// same answers as the plain screen always did.
#pragma once

#include <optional>
#include <vector>

#include "platform/framework/types.h"

// Whether the whole of r lies on one of the monitors.
bool LiesOnAMonitor(const CRect& r, const std::vector<CRect>& monitors);

// The monitor that r reaches in the fewest ticks of creeping (a pixel per axis a
// tick); the first of equals, so the primary wins a tie.
CRect NearestMonitor(const CRect& r, const std::vector<CRect>& monitors);

// The monitor that shows the point, or the nearest one when none does.
CRect MonitorOfPoint(CPoint pt, const std::vector<CRect>& monitors);

// Whether the point lies on a monitor or within slackX columns and slackY rows
// of one, edges included.
bool NearAMonitor(CPoint pt, int32_t slackX, int32_t slackY, const std::vector<CRect>& monitors);

// One tick of creeping back: the new top-left corner of r, a pixel per axis
// toward the nearest monitor, or none when r already lies wholly on a monitor.
std::optional<CPoint> CreepTowardMonitor(const CRect& r, const std::vector<CRect>& monitors);

#pragma once

#include <vector>

#include "platform/framework/types.h"

// Where the task list goes: 300x200, centred on the cursor with its top 10 pixels
// below it, or above the cursor when it would come within 30 pixels of the
// monitor's bottom; never starting left of the monitor, and ending 2 pixels short
// of its right edge when it would stick out.
CRect TaskListRect(CPoint cursor, const CRect& monitor);

// The same within the monitor that shows the cursor, or the nearest to it.
CRect TaskListRectAt(CPoint cursor, const std::vector<CRect>& monitors);

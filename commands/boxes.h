// Where the commands' windows go, as pure functions on values.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/framework/types.h"

// Where the task list goes: 300x200, centred on the cursor with its top 10 pixels
// below it, or above the cursor when it would come within 30 pixels of the
// monitor's bottom; never starting left of the monitor, and ending 2 pixels short
// of its right edge when it would stick out.
CRect TaskListRect(CPoint cursor, const CRect& monitor);

// The same within the monitor that shows the cursor, or the nearest to it. The
// X11 build's task list helper opens at this place from its first showing.
CRect TaskListRectAt(CPoint cursor, const std::vector<CRect>& monitors);

// Where the About box goes: centred under the eyes E, kept inside the monitor D
// horizontally, and above the eyes when it would come within 20 pixels of the
// monitor's bottom edge. w and h are the box's size.
CPoint AboutBoxPosition(const CRect& eyes, const CRect& desktop, int32_t w, int32_t h);

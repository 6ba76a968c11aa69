// The rectangle of another program's window as the user sees it. Where the
// system's compositor draws invisible resize borders around windows, the
// window's rectangle counts them and the compositor's own answer (the extended
// frame bounds) does not; elsewhere there is only the window's rectangle.
#pragma once

#include <optional>

#include "platform/framework/types.h"

// The compositor's frame when it gave one that holds a window and lies inside
// the window's rectangle (one outside it is in other pixels than the window's,
// as for a caller the system scales); the window's rectangle otherwise.
inline CRect VisibleFrame(const CRect& windowRect, const std::optional<CRect>& frame) {
    if (!frame) return windowRect;
    const CRect& f = *frame;
    const bool holdsAWindow = f.right > f.left && f.bottom > f.top;
    const bool inside = f.left >= windowRect.left && f.top >= windowRect.top && f.right <= windowRect.right &&
                        f.bottom <= windowRect.bottom;
    return holdsAWindow && inside ? f : windowRect;
}

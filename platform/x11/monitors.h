// The monitors of an X display.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/framework/types.h"

// The heads as the server reports them through Xinerama, in its order (the
// primary first), or the whole screen when the server has no such extension or
// it is not active. One request; the desktop keeps the answer until the screen
// changes.
std::vector<CRect> QueryMonitors(Display* dpy);

// The monitors of an X display.
#pragma once

#include <X11/Xlib.h>

#include <vector>

#include "platform/framework/types.h"

// The heads as the server reports them through Xinerama, in its order (the
// primary first), or the whole screen, of the root window's size, when the
// server has no such extension or it is not active. The desktop keeps the
// answer until the root changes size.
std::vector<CRect> QueryMonitors(Display* dpy, CSize root);

#include "platform/x11/monitors.h"

#include <X11/extensions/Xinerama.h>

std::vector<CRect> QueryMonitors(Display* dpy, CSize root) {
    std::vector<CRect> monitors;
    int nHeads = 0;
    // No heads at all when Xinerama is off: the query alone tells, a round trip
    // less than asking first whether it is on.
    if (XineramaScreenInfo* heads = XineramaQueryScreens(dpy, &nHeads)) {
        for (int i = 0; i < nHeads; ++i)
            if (heads[i].width > 0 && heads[i].height > 0)
                monitors.push_back({heads[i].x_org, heads[i].y_org, heads[i].x_org + heads[i].width,
                                    heads[i].y_org + heads[i].height});
        XFree(heads);
    }
    // The root's size as its own notice told it: the screen's size in Xlib's
    // record is brought up to date only by whoever reads the RandR notices.
    if (monitors.empty()) monitors.push_back({0, 0, root.cx, root.cy});
    return monitors;
}

#include "platform/x11/singlecopy.h"

#include <X11/Xatom.h>

namespace {

// A server time for the selection request, from a property change on our own
// window: CurrentTime would let an older request of another copy win.
Time ServerTime(Display* dpy, Window w, Atom stamp) {
    XChangeProperty(dpy, w, stamp, XA_STRING, 8, PropModeAppend, nullptr, 0);
    XEvent ev;
    XIfEvent(
        dpy, &ev,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            return e->type == PropertyNotify && e->xproperty.window == *reinterpret_cast<Window*>(arg);
        },
        reinterpret_cast<XPointer>(&w));
    return ev.xproperty.time;
}

}  // namespace

bool TakeDisplayLock(Display* dpy, const std::string& name) {
    // Both names in one round trip.
    std::string running = "_PEEPKIN_RUNNING_" + name;
    char* names[] = {running.data(), const_cast<char*>("_PEEPKIN_TIMESTAMP")};
    Atom atoms[2] = {None, None};
    XInternAtoms(dpy, names, 2, False, atoms);
    const Atom selection = atoms[0];
    // An unmapped window of our own owns it; it is never destroyed, so the
    // selection goes when the connection does.
    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask;
    const Window owner = XCreateWindow(dpy, DefaultRootWindow(dpy), -1, -1, 1, 1, 0, 0, InputOnly,
                                       CopyFromParent, CWEventMask, &attrs);
    const Time now = ServerTime(dpy, owner, atoms[1]);
    // The look and the claim in one step: two copies starting at once cannot
    // both find the selection free.
    XGrabServer(dpy);
    const bool free = XGetSelectionOwner(dpy, selection) == None;
    if (free) XSetSelectionOwner(dpy, selection, owner, now);
    XUngrabServer(dpy);
    const bool ours = free && XGetSelectionOwner(dpy, selection) == owner;
    XFlush(dpy);
    return ours;
}

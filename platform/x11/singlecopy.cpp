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

// The lock this copy holds.
struct CDisplayLock {
    Display* dpy = nullptr;
    Atom selection = None, stamp = None;
    Window owner = None;  // None: not held
};
CDisplayLock s_lock;

// Claims the selection through a new window of our own, when it is free.
bool Claim() {
    Display* dpy = s_lock.dpy;
    // An unmapped window of our own owns it. Its destruction (by another client:
    // we never destroy it) and the loss of the selection are both told to us.
    XSetWindowAttributes attrs{};
    attrs.event_mask = PropertyChangeMask | StructureNotifyMask;
    const Window owner = XCreateWindow(dpy, DefaultRootWindow(dpy), -1, -1, 1, 1, 0, 0, InputOnly,
                                       CopyFromParent, CWEventMask, &attrs);
    const Time now = ServerTime(dpy, owner, s_lock.stamp);
    // The look and the claim in one step: two copies starting at once cannot
    // both find the selection free.
    XGrabServer(dpy);
    const bool free = XGetSelectionOwner(dpy, s_lock.selection) == None;
    if (free) XSetSelectionOwner(dpy, s_lock.selection, owner, now);
    XUngrabServer(dpy);
    const bool ours = free && XGetSelectionOwner(dpy, s_lock.selection) == owner;
    if (ours)
        s_lock.owner = owner;
    else
        XDestroyWindow(dpy, owner);
    XFlush(dpy);
    return ours;
}

}  // namespace

bool TakeDisplayLock(Display* dpy, const std::string& name) {
    // Both names in one round trip.
    std::string running = "_PEEPKIN_RUNNING_" + name;
    char* names[] = {running.data(), const_cast<char*>("_PEEPKIN_TIMESTAMP")};
    Atom atoms[2] = {None, None};
    XInternAtoms(dpy, names, 2, False, atoms);
    s_lock = {dpy, atoms[0], atoms[1], None};
    return Claim();
}

bool KeepDisplayLock(const XEvent& ev) {
    if (s_lock.owner == None) return true;
    if (ev.type == DestroyNotify && ev.xdestroywindow.window == s_lock.owner) {
        // The selection went with the window: claimed again unless another copy
        // has started since.
        s_lock.owner = None;
        return Claim();
    }
    if (ev.type == SelectionClear && ev.xselectionclear.window == s_lock.owner &&
        ev.xselectionclear.selection == s_lock.selection) {
        // Another client claimed it. Taking it back could start a tug of war
        // with a copy that claims it as we do.
        XDestroyWindow(s_lock.dpy, s_lock.owner);
        s_lock.owner = None;
        return false;
    }
    return true;
}

// peepkin-mirror-churn: the program's mirror of other windows while another
// client names, as the active window, windows that do not exist and windows
// destroyed right after they were made active, and lists windows in the client
// list that go again without ever being active, and the program asks about each
// as its ticks do. Prints the heap the mirror holds after a first round and
// after N more; a mirror that keeps something for every such id grows with N.
//
//   mirror_churn N
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "platform/x11/windowmirror.h"
#include "platform/x11/xprops.h"

namespace {

void SetActive(Display* dpy, Window w, Atom active) {
    XChangeProperty(dpy, DefaultRootWindow(dpy), active, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&w), 1);
    XSync(dpy, False);
}

// The notices that came, as the program's loop hands them over.
void Pump(Display* dpy, CWindowMirror& mirror) {
    XSync(dpy, False);
    while (XPending(dpy) > 0) {
        XEvent ev;
        XNextEvent(dpy, &ev);
        mirror.OnXEvent(ev);
    }
}

void SetList(Display* dpy, const Window* w, int n, Atom list) {
    XChangeProperty(dpy, DefaultRootWindow(dpy), list, XA_WINDOW, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(w), n);
    XSync(dpy, False);
}

// What a tick asks of the active window, and of the list.
void Ask(Display* dpy, CWindowMirror& mirror) {
    Pump(dpy, mirror);
    const Window w = mirror.Active();
    const CMirroredWindow& m = mirror.Get(w);
    mirror.Get(m.owner, CWindowMirror::kMap);
    mirror.ListedWithClass("no-such-class");
}

void Round(Display* attacker, Display* dpy, CWindowMirror& mirror, Atom active, Atom list, long n,
           Window& nextBogus) {
    for (long i = 0; i < n; ++i) {
        SetActive(attacker, nextBogus++, active);  // no such window
        Ask(dpy, mirror);
        const Window w = XCreateSimpleWindow(attacker, DefaultRootWindow(attacker), 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(attacker, w);
        // Listed beside the active one, never active itself: read for its class alone.
        const Window listed =
            XCreateSimpleWindow(attacker, DefaultRootWindow(attacker), 0, 0, 10, 10, 0, 0, 0);
        XClassHint hint{const_cast<char*>("churn"), const_cast<char*>("Churn")};
        XSetClassHint(attacker, listed, &hint);
        const Window both[2] = {w, listed};
        SetList(attacker, both, 2, list);
        SetActive(attacker, w, active);
        Ask(dpy, mirror);
        SetList(attacker, both, 1, list);  // the listed one goes from the list first
        XDestroyWindow(attacker, listed);
        XDestroyWindow(attacker, w);
        SetList(attacker, nullptr, 0, list);
        Ask(dpy, mirror);
    }
}

}  // namespace

int main(int argc, char** argv) {
    const long n = argc == 2 ? std::strtol(argv[1], nullptr, 10) : 0;
    if (n <= 0) {
        std::fprintf(stderr, "usage: %s N\n", argv[0]);
        return 2;
    }
    Display* dpy = XOpenDisplay(nullptr);
    Display* attacker = XOpenDisplay(nullptr);
    if (dpy == nullptr || attacker == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    InstallQuietErrorHandler();
    const CAtoms atoms(dpy);
    XSelectInput(dpy, DefaultRootWindow(dpy), PropertyChangeMask);
    CWindowMirror mirror(dpy, atoms, [](Window) { return false; });
    const Atom active = XInternAtom(attacker, "_NET_ACTIVE_WINDOW", False);
    const Atom list = XInternAtom(attacker, "_NET_CLIENT_LIST", False);
    // Ids in the attacker's own range that it never made.
    Window nextBogus =
        XCreateSimpleWindow(attacker, DefaultRootWindow(attacker), 0, 0, 1, 1, 0, 0, 0) + 0x10000;
    Round(attacker, dpy, mirror, active, list, 200, nextBogus);
    const size_t before = mallinfo2().uordblks;
    Round(attacker, dpy, mirror, active, list, n, nextBogus);
    const size_t after = mallinfo2().uordblks;
    std::printf("%zu %zu\n", before, after);
    return 0;
}

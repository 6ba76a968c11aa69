// peepkin-hostile-x11: another X client doing what careless tools and
// misbehaving window managers do to the eyes. Exits 0 when it did what it was
// asked, 1 when it found nothing to do it to, 2 on bad arguments.
//
//   destroy TITLE           destroys the window with that title
//   unmap TITLE             unmaps it
//   destroy-owner SELECTION destroys the window that owns the selection
//   steal SELECTION MS      owns the selection for MS milliseconds
//   owned SELECTION         exits 0 when a client owns the selection, else 1
//   frame L R T B MS        poses as the window manager: a window of its own,
//                           made active, whose _NET_FRAME_EXTENTS are L R T B
//                           (cardinals: -1 is 4294967295) for MS milliseconds;
//                           the window and the activation go afterwards
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

Display* g_dpy = nullptr;

void SleepMs(long ms) {
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

int IgnoreErrors(Display*, XErrorEvent*) { return 0; }

bool HasTitle(Window w, const char* title) {
    char* name = nullptr;
    const bool same = XFetchName(g_dpy, w, &name) != 0 && name != nullptr && std::strcmp(name, title) == 0;
    if (name != nullptr) XFree(name);
    return same;
}

// The window with the title, at any depth (a window manager's frames hold the clients).
Window FindTitled(Window under, const char* title) {
    Window root = None, parent = None, *children = nullptr;
    unsigned n = 0;
    if (XQueryTree(g_dpy, under, &root, &parent, &children, &n) == 0) return None;
    Window found = None;
    for (unsigned i = 0; i < n && found == None; ++i)
        found = HasTitle(children[i], title) ? children[i] : FindTitled(children[i], title);
    if (children != nullptr) XFree(children);
    return found;
}

Window Titled(const char* title) {
    const Window w = FindTitled(DefaultRootWindow(g_dpy), title);
    if (w == None) std::fprintf(stderr, "no window titled \"%s\"\n", title);
    return w;
}

void SetActive(Window w) {
    const Window root = DefaultRootWindow(g_dpy);
    const Atom active = XInternAtom(g_dpy, "_NET_ACTIVE_WINDOW", False);
    if (w == None)
        XDeleteProperty(g_dpy, root, active);
    else
        XChangeProperty(g_dpy, root, active, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&w), 1);
}

int Frame(long left, long right, long top, long bottom, long ms) {
    const Window root = DefaultRootWindow(g_dpy);
    const Window w = XCreateSimpleWindow(g_dpy, root, 300, 200, 400, 300, 0, 0, 0xC0C0C0);
    XStoreName(g_dpy, w, "hostile frame");
    const unsigned long extents[4] = {
        static_cast<unsigned long>(left) & 0xFFFFFFFFul, static_cast<unsigned long>(right) & 0xFFFFFFFFul,
        static_cast<unsigned long>(top) & 0xFFFFFFFFul, static_cast<unsigned long>(bottom) & 0xFFFFFFFFul};
    XChangeProperty(g_dpy, w, XInternAtom(g_dpy, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(extents), 4);
    XMapWindow(g_dpy, w);
    SetActive(w);
    XSync(g_dpy, False);
    SleepMs(ms);
    SetActive(None);
    XDestroyWindow(g_dpy, w);
    XSync(g_dpy, False);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s destroy|unmap|destroy-owner|owned|steal|frame ...\n", argv[0]);
        return 2;
    }
    g_dpy = XOpenDisplay(nullptr);
    if (g_dpy == nullptr) {
        std::fprintf(stderr, "cannot open the display\n");
        return 2;
    }
    XSetErrorHandler(IgnoreErrors);
    const std::string cmd = argv[1];
    const auto number = [&](int i) { return std::strtol(argv[i], nullptr, 10); };
    if ((cmd == "destroy" || cmd == "unmap") && argc == 3) {
        const Window w = Titled(argv[2]);
        if (w == None) return 1;
        if (cmd == "destroy")
            XDestroyWindow(g_dpy, w);
        else
            XUnmapWindow(g_dpy, w);
        XSync(g_dpy, False);
        return 0;
    }
    if (cmd == "destroy-owner" && argc == 3) {
        const Window owner = XGetSelectionOwner(g_dpy, XInternAtom(g_dpy, argv[2], False));
        if (owner == None) {
            std::fprintf(stderr, "nobody owns %s\n", argv[2]);
            return 1;
        }
        XDestroyWindow(g_dpy, owner);
        XSync(g_dpy, False);
        return 0;
    }
    if (cmd == "owned" && argc == 3)
        return XGetSelectionOwner(g_dpy, XInternAtom(g_dpy, argv[2], False)) != None ? 0 : 1;
    if (cmd == "steal" && argc == 4) {
        const Window w = XCreateSimpleWindow(g_dpy, DefaultRootWindow(g_dpy), 0, 0, 1, 1, 0, 0, 0);
        XSetSelectionOwner(g_dpy, XInternAtom(g_dpy, argv[2], False), w, CurrentTime);
        XSync(g_dpy, False);
        SleepMs(number(3));
        return 0;
    }
    if (cmd == "frame" && argc == 7) return Frame(number(2), number(3), number(4), number(5), number(6));
    std::fprintf(stderr, "bad arguments\n");
    return 2;
}

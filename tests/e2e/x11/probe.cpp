// peepkin-x11-probe: what the end-to-end suite reads off the X server. Every
// command that waits polls until its condition holds or its time runs out, and
// exits 0 when it held, 1 when not (saying what it saw), 2 on bad arguments.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <time.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "eyes/eyesconst.h"
#include "eyes/looks.h"
#include "eyes/pupil.h"
#include "platform/framework/messages.h"
#include "platform/framework/surface.h"
#include "platform/x11/xproperty.h"
#include "tests/support/pictures.h"

namespace {

// Answers one command per run: main matches argv[1] and the argument count, asks the X server
// through the helpers above it, prints any result to stdout and turns the outcome into the exit
// code. The helpers share this one connection, which main opens before it calls any of them.
// Waiting commands hand WaitFor a condition that queries the server afresh on every poll. The
// picture commands build the expected image from the program's own images and pupil placement,
// then compare it with pixels read from the window.
Display* g_dpy = nullptr;

// Milliseconds on the monotonic clock, so setting the system time does not disturb a wait. The
// count is cut to 32 bits and wraps after about 49 days; take unsigned differences of two
// readings, as WaitFor does, rather than comparing them directly.
uint32_t NowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(ts.tv_sec * 1000 + ts.tv_nsec / 1000000);
}

// ms must stay below 1000: it all goes into the nanosecond field, and nanosleep rejects a value of
// a full second or more there.
void SleepMs(int ms) {
    timespec ts{0, ms * 1000000L};
    nanosleep(&ts, nullptr);
}

// The condition is tested before the clock, so a timeout of 0 still gives one test, and the last
// test comes after the final sleep. A slow condition can overrun the timeout, since time is
// checked only between tests.
bool WaitFor(uint32_t timeoutMs, const std::function<bool()>& cond, int pollMs = 10) {
    const uint32_t start = NowMs();
    for (;;) {
        if (cond()) return true;
        if (NowMs() - start >= timeoutMs) return false;
        SleepMs(pollMs);
    }
}

// Xlib's default handler ends the process on a protocol error. Windows here may vanish between
// being listed and being queried, so errors are swallowed and the failing call's own return value
// tells the caller.
int QuietErrors(Display*, XErrorEvent*) { return 0; }

// False creates the atom if no client has interned it yet, so a name the window manager never used
// still gives a usable atom that simply matches nothing.
Atom A(const char* name) { return XInternAtom(g_dpy, name, False); }

// Asks the window manager to make w the active window, as a pager does for a
// user's switch: a manager may keep a new window from taking the focus itself.
void AskToActivate(Window w) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = A("_NET_ACTIVE_WINDOW");
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = 2;  // from a pager
    const long mask = SubstructureRedirectMask | SubstructureNotifyMask;
    XSendEvent(g_dpy, DefaultRootWindow(g_dpy), False, mask, &ev);
    XFlush(g_dpy);
}

std::vector<unsigned long> Longs(Window w, const char* prop, Atom type) {
    return XPropertyLongs(g_dpy, w, A(prop), type);
}

std::string Title(Window w) {
    std::string t = XPropertyText(g_dpy, w, A("_NET_WM_NAME"), A("UTF8_STRING"));
    if (t.empty()) {
        char* name = nullptr;
        if (XFetchName(g_dpy, w, &name) && name) {
            t = name;
            XFree(name);
        }
    }
    return t;
}

// Either half of WM_CLASS may match, the instance name or the class name, exactly and with case.
// Xlib allocates the two strings separately, so each is freed on its own.
bool ClassIs(Window w, const char* cls) {
    XClassHint h{};
    if (!XGetClassHint(g_dpy, w, &h)) return false;
    const bool match =
        (h.res_name && !std::strcmp(h.res_name, cls)) || (h.res_class && !std::strcmp(h.res_class, cls));
    if (h.res_name) XFree(h.res_name);
    if (h.res_class) XFree(h.res_class);
    return match;
}

// Every window below the root, depth first: clients sit inside the manager's frames.
void AllWindows(Window w, std::vector<Window>& out) {
    Window root = None, parent = None, *children = nullptr;
    unsigned n = 0;
    // A window destroyed since its parent was listed has no tree to read; it is skipped and the
    // walk goes on with its siblings.
    if (!XQueryTree(g_dpy, w, &root, &parent, &children, &n)) return;
    for (unsigned i = 0; i < n; ++i) {
        out.push_back(children[i]);
        AllWindows(children[i], out);
    }
    if (children) XFree(children);
}

// Returns the first match in tree order, so a parent wins over its descendants. The list is
// gathered before matching, and a window that has gone since then fails the attribute query and is
// passed over.
Window FindWindow(const std::function<bool(Window)>& match) {
    std::vector<Window> all;
    AllWindows(DefaultRootWindow(g_dpy), all);
    for (Window w : all) {
        XWindowAttributes a;
        // IsViewable needs every ancestor mapped too, so a client inside a hidden frame does not
        // count. Testing it first also spares the property reads of match for hidden windows.
        if (XGetWindowAttributes(g_dpy, w, &a) && a.map_state == IsViewable && match(w)) return w;
    }
    return None;
}

// False both for an unmapped window and for a destroyed one, which is why "gone" can be its plain
// negation.
bool Viewable(Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(g_dpy, w, &a) && a.map_state == IsViewable;
}

// Screen edges, with r and b one past the last pixel, so r - l is the width.
struct Rect {
    int l = 0, t = 0, r = 0, b = 0;
};

// The client area in root coordinates, without the border. A window that cannot be queried gives
// an all-zero rectangle.
Rect ClientRect(Window w) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(g_dpy, w, &a)) return {};
    int x = 0, y = 0;
    Window child;
    // The attributes' x and y are relative to the parent, which is the frame once a window manager
    // has reparented the client, so the origin is translated to the root instead.
    XTranslateCoordinates(g_dpy, w, a.root, 0, 0, &x, &y, &child);
    return {x, y, x + a.width, y + a.height};
}

// Left, right, top, bottom.
std::vector<long> Extents(Window w) {
    auto v = Longs(w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // With no frame extents published the margins are zero, and FrameRect then equals ClientRect.
    if (v.size() < 4) return {0, 0, 0, 0};
    return {static_cast<long>(v[0]), static_cast<long>(v[1]), static_cast<long>(v[2]),
            static_cast<long>(v[3])};
}

// Grows the client area by the margins: a client at 100,100 to 200,150 with extents 4, 4, 24, 4
// gives 96,76 to 204,154. Mind the order, where index 2 is the top and index 1 the right.
Rect FrameRect(Window w) {
    const Rect c = ClientRect(w);
    const auto e = Extents(w);
    return {c.l - static_cast<int>(e[0]), c.t - static_cast<int>(e[2]), c.r + static_cast<int>(e[1]),
            c.b + static_cast<int>(e[3])};
}

// The cursor in root coordinates, the same space as ClientRect, so the two can be subtracted.
void Pointer(int& x, int& y) {
    Window r, c;
    int wx, wy;
    unsigned m;
    XQueryPointer(g_dpy, DefaultRootWindow(g_dpy), &r, &c, &x, &y, &wx, &wy, &m);
}

// --- Pictures ---------------------------------------------------------------------

// The open eyes of the look with both pupils toward the client point.
CSurface OpenPicture(const CLook& look, int tx, int ty) {
    CSurface s = ProgramImage(look.images.open);
    const CSurface pupil = ProgramImage(look.images.pupil);
    for (CPoint centre : {kLeftEyeCentre, kRightEyeCentre}) {
        // The target is in the eyes' own unscaled pixels relative to the client area. Callers
        // divide by the scale first and enlarge the finished picture afterwards.
        const CPoint p = PupilCentre(centre, {tx, ty});
        BitBlt(s, p.x - kPupilSize / 2, p.y - kPupilSize / 2, kPupilSize, kPupilSize, pupil, 0, 0, SRCCOPY);
    }
    return s;
}

CSurface ShutPicture(const CLook& look) {
    CSurface s = ProgramImage(look.images.shut);
    // SRCINVERT is an exclusive or: black lid pixels leave the image below as it is, and the
    // others flip its bits.
    BitBlt(s, 0, 0, kEyesWidth, kEyesHeight, ProgramImage(look.images.lidShut), 0, 0, SRCINVERT);
    return s;
}

// How many screen pixels make one of the eyes' on each axis: the eyes are drawn
// at a whole-number scale, so their window is that many times 35 wide.
int ScaleOf(Window w) {
    const Rect r = ClientRect(w);
    // At 70 pixels wide the scale is 70 / 35 = 2. The floor of 1 covers a vanished window, whose
    // width of 0 would otherwise make FloorDiv and Blocks divide by zero.
    return std::max(1, (r.r - r.l) / kEyesWidth);
}

// Each pixel of the picture as an n-by-n block.
CSurface Blocks(const CSurface& s, int n) {
    // Past this shortcut, integer division picks the source pixel: at n = 2, output columns 4 and
    // 5 both read source column 2.
    if (n == 1) return s;
    CSurface out(s.Width() * n, s.Height() * n);
    for (int y = 0; y < out.Height(); ++y)
        for (int x = 0; x < out.Width(); ++x) out.SetPixel(x, y, s.Pixel(x / n, y / n));
    return out;
}

// Rounds toward minus infinity, as the program's pixels are cut from the screen's.
int FloorDiv(int a, int n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }

// kind is ShapeBounding, what is drawn, or ShapeInput, what takes the pointer. The rectangles are
// relative to the window's origin, and a failed query gives an empty list.
std::vector<XRectangle> ShapeRects(Window w, int kind) {
    int count = 0, ordering = 0;
    XRectangle* rects = XShapeGetRectangles(g_dpy, w, kind, &count, &ordering);
    std::vector<XRectangle> out(rects, rects + (rects ? count : 0));
    if (rects) XFree(rects);
    return out;
}

bool InRects(const std::vector<XRectangle>& rects, int x, int y) {
    for (const XRectangle& r : rects)
        if (x >= r.x && x < r.x + r.width && y >= r.y && y < r.y + r.height) return true;
    return false;
}

// Moves the channel down to bit 0 and stretches it to 0..255. With the mask 0xF800 the shift is 11
// and the mask becomes 31, so a raw value of 16 gives 16 * 255 / 31 = 131. A zero mask ends the
// loop at once and yields 0.
unsigned Channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask && !(mask & 1)) mask >>= 1, ++shift;
    return mask ? static_cast<unsigned>(((pixel >> shift) & mask) * 255 / mask) : 0;
}

// The window's pixels as 0x00RRGGBB, read from the screen.
bool ReadPicture(Window w, CSurface& out) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(g_dpy, w, &a)) return false;
    XImage* img = XGetImage(g_dpy, w, 0, 0, static_cast<unsigned>(a.width), static_cast<unsigned>(a.height),
                            AllPlanes, ZPixmap);
    // The server refuses the image when the window is not viewable or lies partly off the screen;
    // out is then left as it was, and the caller polls again.
    if (!img) return false;
    out = CSurface(a.width, a.height);
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
            const unsigned long p = XGetPixel(img, x, y);
            // The masks come from the window's own visual, which may differ from the screen's
            // default, so the result compares directly with the program's pictures.
            out.SetPixel(x, y,
                         PixelFromColor({static_cast<uint8_t>(Channel(p, a.visual->red_mask)),
                                         static_cast<uint8_t>(Channel(p, a.visual->green_mask)),
                                         static_cast<uint8_t>(Channel(p, a.visual->blue_mask))}));
        }
    XDestroyImage(img);
    return true;
}

// Pixels outside the window's shape show whatever lies below: only the shape counts.
// rows: how many rows from the top to compare (a menu may cover the rest).
int Differences(Window w, const CSurface& seen, const CSurface& want, int rows) {
    // -1 keeps a size mismatch apart from 0, a full match, so a wait for 0 goes on while the
    // window still has another size.
    if (seen.Width() != want.Width() || seen.Height() != want.Height()) return -1;
    const auto shape = ShapeRects(w, ShapeBounding);
    int n = 0;
    for (int y = 0; y < want.Height() && y < rows; ++y)
        for (int x = 0; x < want.Width(); ++x)
            if (InRects(shape, x, y) && seen.Pixel(x, y) != want.Pixel(x, y)) ++n;
    return n;
}

// Goes to stderr, as the other diagnostics do, leaving stdout to the results a script reads.
void PrintPicture(const char* label, const CSurface& s) {
    std::fprintf(stderr, "%s:\n", label);
    for (int y = 0; y < s.Height(); ++y) {
        for (int x = 0; x < s.Width(); ++x) std::fprintf(stderr, "%06X ", s.Pixel(x, y));
        std::fprintf(stderr, "\n");
    }
}

// Ends the process on an unknown name, so the returned pointer is never null and needs no check.
const CLook* LookNamed(const char* name) {
    for (const CLook& l : kLooks)
        if (!std::strcmp(l.name, name)) return &l;
    std::fprintf(stderr, "probe: unknown look %s\n", name);
    std::exit(2);
}

// A popup menu is up: a viewable override-redirect window on the screen (the
// window manager keeps a 1x1 one of its own off the screen).
bool IsMenu(const XWindowAttributes& a) {
    // x and y must be relative to the root, so pass only direct children of it. A window at x =
    // -100 and 100 wide ends at 0 and counts as off the screen.
    return a.override_redirect && a.map_state == IsViewable && a.width > 2 && a.height > 2 &&
           a.x + a.width > 0 && a.y + a.height > 0;
}

// Base 0 takes both the decimal ids that find prints and hexadecimal ones starting with 0x.
Window Arg(const char* s) { return static_cast<Window>(std::strtoul(s, nullptr, 0)); }

int Usage() {
    std::fprintf(stderr,
                 "usage: peepkin-x11-probe find TITLE MS | findclass CLASS MS | count TITLE | gone WIN MS |\n"
                 "  dock MS | menu MS | menu-rect | active |\n"
                 "  geometry WIN | frame WIN | extents WIN | title WIN | state WIN | mouse | shape WIN |\n"
                 "  wait-pos WIN X Y MS | open WIN LOOK MS [ROWS] | shut WIN LOOK MS | snap X Y W H FILE |\n"
                 "  open-at WIN LOOK X Y MS | shown WIN PPM |\n"
                 "  churn ROUNDS listed|active|moved | places TITLE MS\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    g_dpy = XOpenDisplay(nullptr);
    if (!g_dpy) {
        std::fprintf(stderr, "probe: cannot open display\n");
        return 2;
    }
    XSetErrorHandler(QuietErrors);
    const std::string cmd = argv[1];
    const Window root = DefaultRootWindow(g_dpy);

    if ((cmd == "find" || cmd == "findclass") && argc == 4) {
        Window found = None;
        const bool byTitle = cmd == "find";
        WaitFor(std::atoi(argv[3]), [&] {
            found = FindWindow([&](Window w) { return byTitle ? Title(w) == argv[2] : ClassIs(w, argv[2]); });
            return found != None;
        });
        if (found == None) return 1;
        std::printf("%lu\n", found);
        return 0;
    }
    // The viewable windows of that title. Windows of other clients may come and go
    // meanwhile: one destroyed while the tree is walked is left out, not an error.
    if (cmd == "count" && argc == 3) {
        std::vector<Window> all;
        AllWindows(root, all);
        int n = 0;
        for (Window w : all)
            if (Viewable(w) && Title(w) == argv[2]) ++n;
        std::printf("%d\n", n);
        return 0;
    }
    if (cmd == "gone" && argc == 4)
        return WaitFor(std::atoi(argv[3]), [&] { return !Viewable(Arg(argv[2])); }) ? 0 : 1;
    if (cmd == "dock" && argc == 3) {
        Window found = None;
        WaitFor(std::atoi(argv[2]), [&] {
            found = FindWindow([](Window w) {
                for (unsigned long t : Longs(w, "_NET_WM_WINDOW_TYPE", XA_ATOM))
                    if (t == A("_NET_WM_WINDOW_TYPE_DOCK")) return true;
                return false;
            });
            return found != None;
        });
        if (found == None) return 1;
        std::printf("%lu\n", found);
        return 0;
    }
    if (cmd == "menu" && argc == 3) {
        const bool up = WaitFor(std::atoi(argv[2]), [&] {
            Window r = None, p = None, *children = nullptr;
            unsigned n = 0;
            bool found = false;
            if (XQueryTree(g_dpy, root, &r, &p, &children, &n)) {
                for (unsigned i = 0; i < n && !found; ++i) {
                    XWindowAttributes a;
                    found = XGetWindowAttributes(g_dpy, children[i], &a) && IsMenu(a);
                }
                if (children) XFree(children);
            }
            return found;
        });
        return up ? 0 : 1;
    }
    if (cmd == "menu-rect" && argc == 2) {
        // The open popup menus together: the viewable override-redirect windows.
        Window r = None, p = None, *children = nullptr;
        unsigned n = 0;
        Rect all{INT32_MAX, INT32_MAX, INT32_MIN, INT32_MIN};
        if (XQueryTree(g_dpy, root, &r, &p, &children, &n)) {
            for (unsigned i = 0; i < n; ++i) {
                XWindowAttributes a;
                if (!XGetWindowAttributes(g_dpy, children[i], &a) || !IsMenu(a)) continue;
                all = {std::min(all.l, a.x), std::min(all.t, a.y),
                       std::max(all.r, a.x + a.width + 2 * a.border_width),
                       std::max(all.b, a.y + a.height + 2 * a.border_width)};
            }
            if (children) XFree(children);
        }
        if (all.l > all.r) return 1;
        std::printf("%d %d %d %d\n", all.l, all.t, all.r - all.l, all.b - all.t);
        return 0;
    }
    if (cmd == "active" && argc == 2) {
        const auto v = Longs(root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
        std::printf("%lu\n", v.empty() ? 0UL : v[0]);
        return 0;
    }
    if (cmd == "geometry" && argc == 3) {
        const Rect r = ClientRect(Arg(argv[2]));
        std::printf("%d %d %d %d\n", r.l, r.t, r.r - r.l, r.b - r.t);
        return 0;
    }
    if (cmd == "frame" && argc == 3) {
        const Rect r = FrameRect(Arg(argv[2]));
        std::printf("%d %d %d %d\n", r.l, r.t, r.r, r.b);
        return 0;
    }
    if (cmd == "extents" && argc == 3) {
        const auto e = Extents(Arg(argv[2]));
        std::printf("%ld %ld %ld %ld\n", e[0], e[1], e[2], e[3]);
        return 0;
    }
    if (cmd == "title" && argc == 3) {
        std::printf("%s\n", Title(Arg(argv[2])).c_str());
        return 0;
    }
    if (cmd == "state" && argc == 3) {
        for (unsigned long a : Longs(Arg(argv[2]), "_NET_WM_STATE", XA_ATOM)) {
            char* name = XGetAtomName(g_dpy, static_cast<Atom>(a));
            std::printf("%s\n", name ? name : "?");
            if (name) XFree(name);
        }
        return 0;
    }
    if (cmd == "mouse" && argc == 2) {
        int x = 0, y = 0;
        Pointer(x, y);
        std::printf("%d %d\n", x, y);
        return 0;
    }
    if (cmd == "shape" && argc == 3) {
        // The two eyes: the corners and the gap between them are outside, the
        // eyes' centres and the filled bottom rows inside; input follows the drawing.
        // At a scale every pixel of the shape is a whole block of the screen's.
        const Window w = Arg(argv[2]);
        const auto bounding = ShapeRects(w, ShapeBounding), input = ShapeRects(w, ShapeInput);
        const int n = ScaleOf(w);
        const auto inside = [&](const std::vector<XRectangle>& rects, int x, int y) {
            bool all = true, any = false;
            for (int j = 0; j < n; ++j)
                for (int i = 0; i < n; ++i) {
                    const bool in = InRects(rects, x * n + i, y * n + j);
                    all = all && in;
                    any = any || in;
                }
            return all ? 1 : any ? -1 : 0;  // -1: a block cut in two
        };
        struct {
            int x, y;
            bool in;
        } const points[] = {{0, 0, false},  {34, 0, false}, {0, 16, false}, {34, 16, false}, {17, 0, false},
                            {8, 8, true},   {26, 8, true},  {8, 16, true},  {26, 16, true},  {4, 15, true},
                            {30, 15, true}, {0, 8, true},   {34, 8, true}};
        int failures = 0;
        for (const auto& p : points) {
            if (inside(bounding, p.x, p.y) != p.in || inside(input, p.x, p.y) != p.in) {
                std::fprintf(stderr, "shape: (%d, %d) should be %s (bounding %d, input %d)\n", p.x, p.y,
                             p.in ? "inside" : "outside", inside(bounding, p.x, p.y),
                             inside(input, p.x, p.y));
                ++failures;
            }
        }
        int pixels = 0, cut = 0;
        for (int y = 0; y < kEyesHeight; ++y)
            for (int x = 0; x < kEyesWidth; ++x) {
                if (inside(bounding, x, y) != inside(input, x, y)) ++pixels;
                if (inside(bounding, x, y) < 0) ++cut;
            }
        if (pixels > 0)
            std::fprintf(stderr, "shape: %d pixels differ between bounding and input\n", pixels), ++failures;
        if (cut > 0)
            std::fprintf(stderr, "shape: %d blocks of %dx%d are cut in two\n", cut, n, n), ++failures;
        if (bounding.empty() || InRects(bounding, kEyesWidth * n, 8 * n) ||
            InRects(bounding, 8 * n, kEyesHeight * n)) {
            std::fprintf(stderr, "shape: bounding region missing or larger than %dx%d\n", kEyesWidth * n,
                         kEyesHeight * n);
            ++failures;
        }
        return failures == 0 ? 0 : 1;
    }
    if (cmd == "wait-pos" && argc == 6) {
        const Window w = Arg(argv[2]);
        const int x = std::atoi(argv[3]), y = std::atoi(argv[4]);
        Rect r;
        if (WaitFor(std::atoi(argv[5]), [&] {
                r = ClientRect(w);
                return r.l == x && r.t == y;
            }))
            return 0;
        std::fprintf(stderr, "position: want %d %d, have %d %d\n", x, y, r.l, r.t);
        return 1;
    }
    if (cmd == "open-at" && argc == 7) {
        // The open eyes looking at a point given on the screen: under XWayland the
        // X server's own idea of the pointer lags behind the compositor's.
        const Window w = Arg(argv[2]);
        const int n = ScaleOf(w);
        const CLook& look = *LookNamed(argv[3]);
        const int mx = std::atoi(argv[4]), my = std::atoi(argv[5]);
        CSurface seen, want;
        int diff = -1;
        if (WaitFor(
                std::atoi(argv[6]),
                [&] {
                    const Rect r = ClientRect(w);
                    want = Blocks(OpenPicture(look, FloorDiv(mx - r.l, n), FloorDiv(my - r.t, n)), n);
                    if (!ReadPicture(w, seen)) return false;
                    diff = Differences(w, seen, want, want.Height());
                    return diff == 0;
                },
                3))
            return 0;
        std::fprintf(stderr, "picture: %d pixels differ from eyes looking at %d %d\n", diff, mx, my);
        return 1;
    }
    if (cmd == "shown" && argc == 4) {
        // What the screen shows where the window is (a PPM of its rectangle, taken
        // by the compositor) is the window's own picture wherever its shape is.
        const Window w = Arg(argv[2]);
        CSurface seen;
        FILE* f = std::fopen(argv[3], "rb");
        int pw = 0, ph = 0, maxval = 0;
        if (!f || std::fscanf(f, "P6 %d %d %d", &pw, &ph, &maxval) != 3 || maxval != 255 ||
            std::fgetc(f) == EOF || !ReadPicture(w, seen) || pw != seen.Width() || ph != seen.Height()) {
            if (f) std::fclose(f);
            std::fprintf(stderr, "shown: no picture of the window's size in %s\n", argv[3]);
            return 1;
        }
        CSurface shot(pw, ph);
        for (int y = 0; y < ph; ++y)
            for (int x = 0; x < pw; ++x) {
                unsigned char rgb[3] = {0, 0, 0};
                if (std::fread(rgb, 1, 3, f) != 3) break;
                shot.SetPixel(x, y, PixelFromColor({rgb[0], rgb[1], rgb[2]}));
            }
        std::fclose(f);
        const int diff = Differences(w, shot, seen, seen.Height());
        if (diff == 0) return 0;
        std::fprintf(stderr, "shown: %d pixels of the window are not on the screen\n", diff);
        return 1;
    }
    if ((cmd == "open" || cmd == "shut") && (argc == 5 || argc == 6)) {
        // open: the open eyes looking at the cursor; shut: the closed lids; at a
        // scale, each pixel of them a block. ROWS counts the eyes' own rows.
        const Window w = Arg(argv[2]);
        const int n = ScaleOf(w);
        const CLook& look = *LookNamed(argv[3]);
        CSurface seen, want;
        int diff = -1;
        const bool ok = WaitFor(
            std::atoi(argv[4]),
            [&] {
                if (cmd == "open") {
                    int mx = 0, my = 0;
                    Pointer(mx, my);
                    const Rect r = ClientRect(w);
                    want = Blocks(OpenPicture(look, FloorDiv(mx - r.l, n), FloorDiv(my - r.t, n)), n);
                } else {
                    want = Blocks(ShutPicture(look), n);
                }
                if (!ReadPicture(w, seen)) return false;
                diff = Differences(w, seen, want, argc == 6 ? std::atoi(argv[5]) * n : want.Height());
                return diff == 0;
            },
            3);
        if (ok) return 0;
        std::fprintf(stderr, "picture: %d pixels differ\n", diff);
        PrintPicture("want", want);
        PrintPicture("seen", seen);
        return 1;
    }
    if (cmd == "churn" && argc == 4) {
        // Windows that go away as soon as the window manager lists them ("listed"),
        // makes them the active one ("active"), or after a few moves as the active
        // one ("moved"): whoever reads their properties on the change finds them gone.
        const int rounds = std::atoi(argv[2]);
        const std::string mode = argv[3];
        const bool activate = mode != "listed";
        XSelectInput(g_dpy, root, PropertyChangeMask);
        for (int i = 0; i < rounds; ++i) {
            const Window w =
                XCreateSimpleWindow(g_dpy, root, 100 + i % 50, 100 + i % 40, 200, 100, 0, 0, 0xFFFFFF);
            const std::string title = "churn " + std::to_string(i);
            XStoreName(g_dpy, w, title.c_str());
            XMapWindow(g_dpy, w);
            XFlush(g_dpy);
            auto listedAs = [&](const char* list) {
                return [&, list] {
                    for (unsigned long c : Longs(root, list, XA_WINDOW))
                        if (c == w) return true;
                    return false;
                };
            };
            WaitFor(2000, listedAs("_NET_CLIENT_LIST"), 1);
            if (activate) {
                AskToActivate(w);
                WaitFor(2000, listedAs("_NET_ACTIVE_WINDOW"), 1);
            }
            for (int m = 0; mode == "moved" && m < 5; ++m) {
                XMoveWindow(g_dpy, w, 120 + 20 * m, 110 + 10 * m);
                XFlush(g_dpy);
                SleepMs(15);
            }
            XDestroyWindow(g_dpy, w);
            XFlush(g_dpy);
        }
        return 0;
    }
    if (cmd == "same-id" && argc == 6) {
        // A window destroyed and made again at once under the same id, each
        // time listed and made the active one: the id is printed when the first
        // is active at X1 Y1, "again" when the second is, in a frame of its
        // own, moved to X2 Y2. A line on standard input moves on to the second,
        // the end of it ends. A client chooses the ids of its windows from its
        // own range, so it can give a new window the id of one it destroyed.
        const int x1 = std::atoi(argv[2]), y1 = std::atoi(argv[3]);
        const int x2 = std::atoi(argv[4]), y2 = std::atoi(argv[5]);
        xcb_connection_t* conn = XGetXCBConnection(g_dpy);
        const Window w = xcb_generate_id(conn);
        auto parent = [&] {
            Window r = None, p = None, *children = nullptr;
            unsigned int n = 0;
            if (!XQueryTree(g_dpy, w, &r, &p, &children, &n)) return Window{None};
            if (children) XFree(children);
            return p;
        };
        auto activate = [&] {
            AskToActivate(w);
            return WaitFor(3000, [&] {
                const auto active = Longs(root, "_NET_ACTIVE_WINDOW", XA_WINDOW);
                return !active.empty() && active[0] == w;
            });
        };
        // Managed: viewable inside a frame other than the one it had before.
        auto make = [&](int x, int y, Window oldFrame) {
            const uint32_t white = WhitePixel(g_dpy, DefaultScreen(g_dpy));
            xcb_create_window(conn, XCB_COPY_FROM_PARENT, static_cast<xcb_window_t>(w),
                              static_cast<xcb_window_t>(root), static_cast<int16_t>(x),
                              static_cast<int16_t>(y), 300, 200, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT,
                              XCB_COPY_FROM_PARENT, XCB_CW_BACK_PIXEL, &white);
            xcb_flush(conn);
            XStoreName(g_dpy, w, "same id");
            XMapWindow(g_dpy, w);
            XFlush(g_dpy);
            return WaitFor(3000, [&] {
                const Window p = parent();
                return Viewable(w) && p != None && p != root && p != oldFrame;
            });
        };
        char line[64];
        if (!make(x1, y1, None) || !activate()) return 1;
        std::printf("%lu\n", w);
        std::fflush(stdout);
        if (std::fgets(line, sizeof line, stdin) == nullptr) return 1;
        const Window firstFrame = parent();
        // At once: the eyes may never see the id leave the list in between.
        XDestroyWindow(g_dpy, w);
        XFlush(g_dpy);
        if (!make(x2, y2, firstFrame)) return 1;
        // The manager may put the new window where the old one was (it lets go
        // of the old one by its id): moved, as its client asks.
        XMoveWindow(g_dpy, w, x2, y2);
        XFlush(g_dpy);
        if (!WaitFor(
                3000,
                [&] { return std::abs(ClientRect(w).l - x2) < 20 && std::abs(ClientRect(w).t - y2) < 40; }) ||
            !activate())
            return 1;
        std::printf("again\n");
        std::fflush(stdout);
        while (std::fgets(line, sizeof line, stdin) != nullptr) {
        }
        return 0;
    }
    if (cmd == "places" && argc == 4) {
        // Every place the window of that title shows at: where its top-level
        // window (the manager's frame, or the window itself) is while mapped
        // with a shape that is not empty, from the first such place on until MS
        // after it. The places come from the server's notices in the order it
        // made the changes, so a move right after the map is seen even when it
        // is done before this probe looks. "watching" says the probe is ready
        // for the window to come.
        const uint32_t span = static_cast<uint32_t>(std::atoi(argv[3]));
        XSelectInput(g_dpy, root, SubstructureNotifyMask);
        int shapeEvent = 0, shapeError = 0;
        XShapeQueryExtension(g_dpy, &shapeEvent, &shapeError);
        XSync(g_dpy, False);
        std::printf("watching\n");
        std::fflush(stdout);
        struct Top {
            Window w;
            int x, y;
            bool mapped = false;
            std::vector<std::pair<int, int>>
                seen;  // its places while shown, before it was known for the window
        };
        std::vector<Top> tops;                         // the children of the root
        std::vector<std::pair<Window, bool>> visible;  // whether each new window's shape shows anything
        auto top = [&](Window w) -> Top& {
            for (Top& t : tops)
                if (t.w == w) return t;
            tops.push_back({w, 0, 0, false, {}});
            return tops.back();
        };
        auto shows = [&](Window w) {
            for (const auto& [v, on] : visible)
                if (v == w) return on;
            return true;
        };
        std::function<Window(Window)> titled = [&](Window w) -> Window {
            if (Title(w) == argv[2]) return w;
            Window r = None, p = None, *children = nullptr;
            unsigned n = 0;
            Window found = None;
            if (XQueryTree(g_dpy, w, &r, &p, &children, &n))
                for (unsigned i = 0; i < n && found == None; ++i) found = titled(children[i]);
            if (children) XFree(children);
            return found;
        };
        // Windows inside a frame: whether the one that shows anything is in there.
        std::function<bool(Window)> anyShown = [&](Window w) {
            for (const auto& [v, on] : visible) {
                if (v != w) continue;
                if (!on) return false;
                break;
            }
            Window r = None, p = None, *children = nullptr;
            unsigned n = 0;
            bool on = true;
            if (XQueryTree(g_dpy, w, &r, &p, &children, &n))
                for (unsigned i = 0; i < n && on; ++i) on = anyShown(children[i]);
            if (children) XFree(children);
            return on;
        };
        Window frame = None, client = None;
        int dx = 0, dy = 0, lastX = INT_MIN, lastY = INT_MIN;
        uint32_t shownAt = 0;
        const auto report = [&](int x, int y) {
            if (x + dx == lastX && y + dy == lastY) return;
            if (shownAt == 0) shownAt = NowMs();
            lastX = x + dx, lastY = y + dy;
            std::printf("%d %d\n", lastX, lastY);
            std::fflush(stdout);
        };
        const auto note = [&](Top& t) {
            if (!t.mapped) return;
            if (t.w == frame) {
                if (shows(client)) report(t.x, t.y);
            } else if (frame == None && anyShown(t.w)) {
                t.seen.emplace_back(t.x, t.y);
            }
        };
        const uint32_t start = NowMs();
        for (;;) {
            const uint32_t now = NowMs();
            if (shownAt == 0 ? now - start >= 30000 : now - shownAt >= span) break;
            if (XPending(g_dpy) == 0) {
                SleepMs(2);
                continue;
            }
            XEvent ev;
            XNextEvent(g_dpy, &ev);
            if (ev.type == CreateNotify && ev.xcreatewindow.parent == root) {
                const Window w = ev.xcreatewindow.window;
                top(w) = {w, ev.xcreatewindow.x, ev.xcreatewindow.y, false, {}};
                XShapeSelectInput(g_dpy, w, ShapeNotifyMask);
                int bs = 0, cs = 0, xb, yb, xc, yc;
                unsigned wb = 1, hb = 1, wc, hc;
                XShapeQueryExtents(g_dpy, w, &bs, &xb, &yb, &wb, &hb, &cs, &xc, &yc, &wc, &hc);
                visible.emplace_back(w, !bs || (wb > 0 && hb > 0));
            } else if (ev.type == shapeEvent) {
                const auto& se = reinterpret_cast<const XShapeEvent&>(ev);
                if (se.kind != ShapeBounding) continue;
                for (auto& [v, on] : visible)
                    if (v == se.window) on = !se.shaped || (se.width > 0 && se.height > 0);
                for (Top& t : tops) note(t);
            } else if (ev.type == ConfigureNotify && ev.xconfigure.event == root) {
                Top& t = top(ev.xconfigure.window);
                t.x = ev.xconfigure.x, t.y = ev.xconfigure.y;
                note(t);
            } else if (ev.type == ReparentNotify && ev.xreparent.parent == root) {
                top(ev.xreparent.window) = {ev.xreparent.window, ev.xreparent.x, ev.xreparent.y, false, {}};
            } else if (ev.type == MapNotify && ev.xmap.event == root) {
                Top& t = top(ev.xmap.window);
                t.mapped = true;
                note(t);
            } else if (ev.type == UnmapNotify && ev.xunmap.event == root) {
                top(ev.xunmap.window).mapped = false;
            }
            for (Top& t : tops) {
                if (frame != None || !t.mapped || (client = titled(t.w)) == None) continue;
                Window child = None;
                XTranslateCoordinates(g_dpy, client, t.w, 0, 0, &dx, &dy, &child);
                frame = t.w;
                for (const auto& [x, y] : t.seen) report(x, y);
                if (shows(client)) report(t.x, t.y);
            }
        }
        return shownAt != 0 ? 0 : 1;
    }
    if (cmd == "snap" && argc == 7) {
        // A PPM picture of part of the screen.
        const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), w = std::atoi(argv[4]),
                  h = std::atoi(argv[5]);
        XImage* img = XGetImage(g_dpy, root, x, y, static_cast<unsigned>(w), static_cast<unsigned>(h),
                                AllPlanes, ZPixmap);
        if (!img) return 1;
        FILE* f = std::fopen(argv[6], "wb");
        if (!f) return 1;
        const Visual* v = DefaultVisual(g_dpy, DefaultScreen(g_dpy));
        std::fprintf(f, "P6\n%d %d\n255\n", w, h);
        for (int j = 0; j < h; ++j)
            for (int i = 0; i < w; ++i) {
                const unsigned long p = XGetPixel(img, i, j);
                const unsigned char rgb[3] = {static_cast<unsigned char>(Channel(p, v->red_mask)),
                                              static_cast<unsigned char>(Channel(p, v->green_mask)),
                                              static_cast<unsigned char>(Channel(p, v->blue_mask))};
                std::fwrite(rgb, 1, 3, f);
            }
        std::fclose(f);
        XDestroyImage(img);
        return 0;
    }
    return Usage();
}

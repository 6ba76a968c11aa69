// peepkin-tasklist: a small list of the desktop's windows, the task list the
// eyes bring up next to the cursor. Switch To activates the chosen window, End
// Task asks it to close, Cancel (or a close request) ends the list.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Hold_Browser.H>
#include <FL/Fl_Window.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <ctime>
#include <string>
#include <vector>

#include "commands/boxes.h"
#include "platform/framework/scale.h"
#include "platform/x11/displayscale.h"
#include "platform/x11/monitors.h"
#include "platform/x11/tasklistname.h"
#include "platform/x11/xproperty.h"

namespace {

constexpr long kSourcePager = 2;

// The list's layout in the program's pixels, drawn at the display's scale as the
// eyes' menu and About box are: a 300x200 window, rows and buttons inside it.
constexpr int kWidth = 300, kHeight = 200, kMargin = 8, kButtonWidth = 88, kButtonHeight = 26,
              kButtonGap = 10;
constexpr int kListHeight = kHeight - 3 * kMargin - kButtonHeight;

struct CTaskList {
    Fl_Window* window = nullptr;
    Fl_Hold_Browser* list = nullptr;
    std::vector<Window> windows;  // by row, 1-based rows at index row - 1
};

CTaskList g_tasks;

XErrorHandler g_defaultErrorHandler = nullptr;

// The windows listed are other programs': any of them may go away between the
// list's change and the reading of its properties. That is no reason to end;
// every other error still ends the list as Xlib's own handler does.
int OnXError(Display* dpy, XErrorEvent* error) {
    switch (error->error_code) {
        case BadWindow:
        case BadMatch:
        case BadDrawable: return 0;
        default: return g_defaultErrorHandler(dpy, error);
    }
}

Atom AtomOf(const char* name) { return XInternAtom(fl_display, name, False); }

std::vector<unsigned long> Longs(Window w, const char* property, Atom type) {
    return XPropertyLongs(fl_display, w, AtomOf(property), type);
}

bool Has(Window w, const char* property, const char* value) {
    const Atom a = AtomOf(value);
    for (unsigned long v : Longs(w, property, XA_ATOM))
        if (v == a) return true;
    return false;
}

std::string Title(Window w) {
    std::string title = XPropertyText(fl_display, w, AtomOf("_NET_WM_NAME"), AtomOf("UTF8_STRING"));
    if (title.empty()) {
        char* name = nullptr;
        if (XFetchName(fl_display, w, &name) != 0 && name != nullptr) {
            title = name;
            XFree(name);
        }
    }
    return title;
}

void ToRoot(Window w, const char* type, long l0, long l1) {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = AtomOf(type);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    XSendEvent(fl_display, DefaultRootWindow(fl_display), False,
               SubstructureRedirectMask | SubstructureNotifyMask, &ev);
    XFlush(fl_display);
}

// The windows a taskbar would show: not docks, not the desktop, not those that
// ask to stay off the taskbar, and not this list.
void Refresh() {
    const Window self = g_tasks.window->shown() ? fl_xid(g_tasks.window) : None;
    const Window selected =
        g_tasks.list->value() > 0 ? g_tasks.windows[static_cast<size_t>(g_tasks.list->value() - 1)] : None;
    g_tasks.list->clear();
    g_tasks.windows.clear();
    for (unsigned long v : Longs(DefaultRootWindow(fl_display), "_NET_CLIENT_LIST", XA_WINDOW)) {
        const auto w = static_cast<Window>(v);
        if (w == self || Has(w, "_NET_WM_STATE", "_NET_WM_STATE_SKIP_TASKBAR") ||
            Has(w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DOCK") ||
            Has(w, "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_DESKTOP"))
            continue;
        std::string title = Title(w);
        if (title.empty()) title = "(untitled)";
        // The browser reads '@' at the start as a format code.
        g_tasks.list->add(("@." + title).c_str());
        g_tasks.windows.push_back(w);
        if (w == selected) g_tasks.list->value(static_cast<int>(g_tasks.windows.size()));
    }
    if (g_tasks.list->value() == 0 && g_tasks.list->size() > 0) g_tasks.list->value(1);
}

Window Selected() {
    const int row = g_tasks.list->value();
    return row > 0 ? g_tasks.windows[static_cast<size_t>(row - 1)] : None;
}

void OnSwitchTo(Fl_Widget*, void*) {
    if (const Window w = Selected()) ToRoot(w, "_NET_ACTIVE_WINDOW", kSourcePager, CurrentTime);
    g_tasks.window->hide();
}

void OnEndTask(Fl_Widget*, void*) {
    if (const Window w = Selected()) ToRoot(w, "_NET_CLOSE_WINDOW", CurrentTime, kSourcePager);
}

void OnCancel(Fl_Widget*, void*) { g_tasks.window->hide(); }

// The window list changes: show it as it is now.
int OnRootEvent(int) {
    if (fl_xevent != nullptr && fl_xevent->type == PropertyNotify &&
        fl_xevent->xproperty.window == DefaultRootWindow(fl_display) &&
        fl_xevent->xproperty.atom == AtomOf("_NET_CLIENT_LIST"))
        Refresh();
    return 0;
}

struct CFrame {
    int32_t left = 0, right = 0, top = 0, bottom = 0;  // as _NET_FRAME_EXTENTS orders them
};

// The frame the window manager will put around the list, in the screen's
// pixels, asked of it with a window that is never shown (resizable, as the
// list is: openbox gives such a window a grip below); none when there is no
// window manager or it does not answer within half a second.
CFrame FrameEstimate() {
    const Window root = DefaultRootWindow(fl_display);
    if (Longs(root, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW).empty()) return {};
    const Window probe = XCreateSimpleWindow(fl_display, root, 0, 0, 100, 40, 0, 0, 0);
    XSelectInput(fl_display, probe, PropertyChangeMask);
    ToRoot(probe, "_NET_REQUEST_FRAME_EXTENTS", 0, 0);
    const Atom extents = AtomOf("_NET_FRAME_EXTENTS");
    const timespec pause{0, 5000000L};
    for (int i = 0; i < 100; ++i) {
        XEvent ev;
        if (XCheckTypedWindowEvent(fl_display, probe, PropertyNotify, &ev) && ev.xproperty.atom == extents)
            break;
        nanosleep(&pause, nullptr);
    }
    const std::vector<unsigned long> e = Longs(probe, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    XDestroyWindow(fl_display, probe);
    if (e.size() < 4) return {};
    return {static_cast<int32_t>(e[0]), static_cast<int32_t>(e[1]), static_cast<int32_t>(e[2]),
            static_cast<int32_t>(e[3])};
}

// Where the eyes place the list each time they bring it up, from its first
// showing on: the same rule, from the pointer, within its monitor, its frame
// filling the place. A -geometry option given to show() still wins.
void PlaceNextToPointer(Fl_Window& window, const CDisplayScale& scale) {
    const Window root = DefaultRootWindow(fl_display);
    Window rootReturn = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    if (!XQueryPointer(fl_display, root, &rootReturn, &child, &rx, &ry, &wx, &wy, &mask)) return;
    XWindowAttributes attrs;
    XGetWindowAttributes(fl_display, root, &attrs);
    std::vector<CRect> monitors = QueryMonitors(fl_display, {attrs.width, attrs.height});
    for (CRect& m : monitors) m = scale.AreaToUnits(m);
    const CRect frame = scale.RectToDevice(TaskListRectAt(scale.PointToUnits({rx, ry}), monitors));
    const CFrame e = FrameEstimate();
    // The toolkit asks for static gravity: the position is the inside's, not the frame's.
    window.resize(frame.left + e.left, frame.top + e.top, frame.Width() - e.left - e.right,
                  frame.Height() - e.top - e.bottom);
}

}  // namespace

int main(int argc, char** argv) {
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        fprintf(stderr, "peepkin-tasklist: cannot open display\n");
        return 1;
    }
    fl_open_display(dpy);
    g_defaultErrorHandler = XSetErrorHandler(OnXError);
    Fl::set_font(FL_HELVETICA, "VL PGothic");

    const CDisplayScale scale{ChooseScale(dpy, "peepkin-tasklist")};
    const auto at = [&](int units) { return scale.ToDevice(units); };
    auto* window = new Fl_Window(at(kWidth), at(kHeight), "Task List");
    window->xclass(kTaskListWindowClass);
    auto* list = new Fl_Hold_Browser(at(kMargin), at(kMargin), at(kWidth - 2 * kMargin), at(kListHeight));
    list->textsize(at(FL_NORMAL_SIZE));
    const int buttonTop = kMargin + kListHeight + kMargin;
    const char* labels[] = {"Switch To", "End Task", "Cancel"};
    Fl_Button* buttons[3] = {};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = new Fl_Button(at(kMargin + i * (kButtonWidth + kButtonGap)), at(buttonTop),
                                   at(kButtonWidth), at(kButtonHeight), labels[i]);
        buttons[i]->labelsize(at(FL_NORMAL_SIZE));
    }
    Fl_Button *switchTo = buttons[0], *endTask = buttons[1], *cancel = buttons[2];
    window->end();
    window->resizable(list);
    PlaceNextToPointer(*window, scale);
    switchTo->callback(OnSwitchTo);
    endTask->callback(OnEndTask);
    cancel->callback(OnCancel);
    list->callback([](Fl_Widget*, void*) {
        if (Fl::event_clicks() > 0) OnSwitchTo(nullptr, nullptr);
    });
    g_tasks.window = window;
    g_tasks.list = list;

    XWindowAttributes attrs;
    XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &attrs);
    XSelectInput(dpy, DefaultRootWindow(dpy), attrs.your_event_mask | PropertyChangeMask);
    Fl::add_handler(OnRootEvent);

    window->show(argc, argv);
    Refresh();
    return Fl::run();
}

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

#include <string>
#include <vector>

#include "platform/x11/tasklistname.h"
#include "platform/x11/xproperty.h"

namespace {

constexpr long kSourcePager = 2;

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

    auto* window = new Fl_Window(300, 200, "Task List");
    window->xclass(kTaskListWindowClass);
    auto* list = new Fl_Hold_Browser(8, 8, 284, 150);
    auto* switchTo = new Fl_Button(8, 166, 88, 26, "Switch To");
    auto* endTask = new Fl_Button(106, 166, 88, 26, "End Task");
    auto* cancel = new Fl_Button(204, 166, 88, 26, "Cancel");
    window->end();
    window->resizable(list);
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

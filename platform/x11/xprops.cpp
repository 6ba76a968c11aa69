#include "platform/x11/xprops.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstring>

#include "platform/x11/xproperty.h"

namespace {

constexpr long kSourcePager = 2;  // the request comes from a user's action, as a pager's does

int QuietErrorHandler(Display*, XErrorEvent*) { return 0; }

}  // namespace

void InstallQuietErrorHandler() { XSetErrorHandler(QuietErrorHandler); }

CAtoms::CAtoms(Display* dpy) {
    const char* names[] = {"_NET_ACTIVE_WINDOW",
                           "_NET_CLIENT_LIST",
                           "_NET_CLIENT_LIST_STACKING",
                           "_NET_WM_NAME",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_ABOVE",
                           "_NET_WM_STATE_SKIP_TASKBAR",
                           "_NET_WM_STATE_SKIP_PAGER",
                           "_NET_WM_STATE_HIDDEN",
                           "_NET_WM_STATE_MAXIMIZED_VERT",
                           "_NET_WM_STATE_MAXIMIZED_HORZ",
                           "_NET_WM_WINDOW_TYPE",
                           "_NET_WM_WINDOW_TYPE_DOCK",
                           "_NET_WM_WINDOW_TYPE_DESKTOP",
                           "_NET_WM_WINDOW_TYPE_UTILITY",
                           "_NET_WM_WINDOW_TYPE_TOOLBAR",
                           "_NET_WM_WINDOW_TYPE_MENU",
                           "_NET_WM_WINDOW_TYPE_SPLASH",
                           "_NET_WM_WINDOW_TYPE_NOTIFICATION",
                           "_NET_WM_WINDOW_TYPE_DIALOG",
                           "_NET_WM_WINDOW_TYPE_NORMAL",
                           "_NET_FRAME_EXTENTS",
                           "_NET_REQUEST_FRAME_EXTENTS",
                           "_NET_CLOSE_WINDOW",
                           "_NET_MOVERESIZE_WINDOW",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_SUPPORTED",
                           "UTF8_STRING",
                           "WM_PROTOCOLS",
                           "WM_DELETE_WINDOW",
                           "WM_STATE",
                           "WM_CLIENT_LEADER",
                           "_MOTIF_WM_HINTS"};
    Atom* slots[] = {&netActiveWindow,
                     &netClientList,
                     &netClientListStacking,
                     &netWmName,
                     &netWmState,
                     &netWmStateAbove,
                     &netWmStateSkipTaskbar,
                     &netWmStateSkipPager,
                     &netWmStateHidden,
                     &netWmStateMaxVert,
                     &netWmStateMaxHorz,
                     &netWmWindowType,
                     &netTypeDock,
                     &netTypeDesktop,
                     &netTypeUtility,
                     &netTypeToolbar,
                     &netTypeMenu,
                     &netTypeSplash,
                     &netTypeNotification,
                     &netTypeDialog,
                     &netTypeNormal,
                     &netFrameExtents,
                     &netRequestFrameExtents,
                     &netCloseWindow,
                     &netMoveResizeWindow,
                     &netSupportingWmCheck,
                     &netSupported,
                     &utf8String,
                     &wmProtocols,
                     &wmDeleteWindow,
                     &wmState,
                     &wmClientLeader,
                     &motifWmHints};
    constexpr int n = sizeof names / sizeof names[0];
    static_assert(n == sizeof slots / sizeof slots[0]);
    Atom atoms[n];
    XInternAtoms(dpy, const_cast<char**>(names), n, False, atoms);
    for (int i = 0; i < n; ++i) *slots[i] = atoms[i];
}

std::vector<unsigned long> CXProps::Longs(Window w, Atom property, Atom type) const {
    return XPropertyLongs(m_dpy, w, property, type);
}

Window CXProps::WindowProp(Window w, Atom property) const {
    const auto values = Longs(w, property, XA_WINDOW);
    return values.empty() ? None : static_cast<Window>(values[0]);
}

bool CXProps::HasAtom(Window w, Atom property, Atom value) const {
    for (unsigned long a : Longs(w, property, XA_ATOM))
        if (a == value) return true;
    return false;
}

std::string CXProps::Title(Window w) const {
    std::string title = XPropertyText(m_dpy, w, m_atoms.netWmName, m_atoms.utf8String);
    if (!title.empty()) return title;
    XTextProperty text{};
    if (XGetWMName(m_dpy, w, &text) != 0 && text.value != nullptr) {
        char** list = nullptr;
        int n = 0;
        if (Xutf8TextPropertyToTextList(m_dpy, &text, &list, &n) >= Success && list != nullptr) {
            if (n > 0 && list[0] != nullptr) title = list[0];
            XFreeStringList(list);
        }
        XFree(text.value);
    }
    return title;
}

bool CXProps::ClassIs(Window w, const char* name) const {
    XClassHint hint{};
    if (XGetClassHint(m_dpy, w, &hint) == 0) return false;
    const bool match = (hint.res_name != nullptr && std::strcmp(hint.res_name, name) == 0) ||
                       (hint.res_class != nullptr && std::strcmp(hint.res_class, name) == 0);
    if (hint.res_name != nullptr) XFree(hint.res_name);
    if (hint.res_class != nullptr) XFree(hint.res_class);
    return match;
}

bool CXProps::Exists(Window w) const {
    XWindowAttributes attrs;
    return w != None && XGetWindowAttributes(m_dpy, w, &attrs) != 0;
}

// Thicker than the frames of window managers at the largest display scale
// (a title of 40 pixels at 8 is 320).
constexpr int64_t kMaxFrameSide = 512;

CFrameExtents PlausibleExtents(int64_t left, int64_t right, int64_t top, int64_t bottom) {
    for (int64_t side : {left, right, top, bottom})
        if (side < 0 || side > kMaxFrameSide) return {};
    return {static_cast<int32_t>(left), static_cast<int32_t>(right), static_cast<int32_t>(top),
            static_cast<int32_t>(bottom)};
}

CFrameExtents CXProps::Extents(Window w) const {
    const auto v = Longs(w, m_atoms.netFrameExtents, XA_CARDINAL);
    if (v.size() < 4) return {};
    // Xlib gives a format-32 value in a long, as the 32-bit cardinal it is.
    const auto side = [&](size_t i) { return static_cast<int64_t>(static_cast<uint32_t>(v[i])); };
    return PlausibleExtents(side(0), side(1), side(2), side(3));
}

CRect CXProps::ClientRect(Window w) const {
    XWindowAttributes attrs;
    if (w == None || XGetWindowAttributes(m_dpy, w, &attrs) == 0) return {};
    int x = 0, y = 0;
    Window child = None;
    if (!XTranslateCoordinates(m_dpy, w, attrs.root, 0, 0, &x, &y, &child)) return {};
    return {x, y, x + attrs.width, y + attrs.height};
}

CRect CXProps::FrameRect(Window w) const {
    const CRect c = ClientRect(w);
    if (c == CRect{}) return c;
    const CFrameExtents e = Extents(w);
    return {c.left - e.left, c.top - e.top, c.right + e.right, c.bottom + e.bottom};
}

std::vector<Window> CXProps::ClientsTopFirst() const {
    const Window root = DefaultRootWindow(m_dpy);
    auto list = Longs(root, m_atoms.netClientListStacking, XA_WINDOW);
    if (list.empty()) {
        list = Longs(root, m_atoms.netClientList, XA_WINDOW);
        return {list.begin(), list.end()};
    }
    return {list.rbegin(), list.rend()};  // the stacking list runs bottom to top
}

void CXProps::SendToRoot(Window w, Atom type, long l0, long l1, long l2, long l3, long l4) const {
    XEvent ev{};
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = type;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    ev.xclient.data.l[3] = l3;
    ev.xclient.data.l[4] = l4;
    XSendEvent(m_dpy, DefaultRootWindow(m_dpy), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &ev);
    XFlush(m_dpy);
}

void CXProps::ChangeState(Window w, bool add, Atom first, Atom second) const {
    SendToRoot(w, m_atoms.netWmState, add ? 1 : 0, static_cast<long>(first), static_cast<long>(second),
               kSourcePager);
}

void CXProps::Activate(Window w) const {
    SendToRoot(w, m_atoms.netActiveWindow, kSourcePager, CurrentTime, 0);
}

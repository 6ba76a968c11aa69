/*
 * Reads the properties and geometry of X windows, other programs' as well as our own, and asks the
 * window manager to change or activate them. At startup the atoms and the root's attributes can be
 * requested early: the cookies wait in file-wide variables until the CAtoms constructor and
 * TakeRootAttributes collect them, and without an early request both ask in the ordinary, blocking
 * way. Later queries go to the server each time and keep nothing. A window may vanish before its
 * request arrives, so a failed query comes back as an empty value, which relies on the quiet error
 * handler being installed first.
 */
#include "platform/x11/xprops.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/x11/xproperty.h"

namespace {

constexpr long kSourcePager = 2;  // the request comes from a user's action, as a pager's does

// Xlib's default handler ends the process on a protocol error, and a BadWindow is ordinary when
// the window belongs to another program. The failure still shows in the return value of the call
// that waited for the reply. Xlib ignores the 0 returned here.
int QuietErrorHandler(Display*, XErrorEvent*) { return 0; }

}  // namespace

// Xlib keeps one error handler for the whole process, so this replaces one set earlier for any
// display.
void InstallQuietErrorHandler() { XSetErrorHandler(QuietErrorHandler); }

namespace {

// In the order of CAtoms's members (below).
const char* const kAtomNames[] = {"_NET_ACTIVE_WINDOW",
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
                                  "_MOTIF_WM_HINTS",
                                  "_WIN_PROTOCOLS",
                                  "_WIN_LAYER"};
constexpr int kAtomCount = sizeof kAtomNames / sizeof kAtomNames[0];

// What was asked for and not yet taken, on one display.
struct CAsked {
    Display* dpy = nullptr;
    std::vector<xcb_intern_atom_cookie_t> atoms;
};
// One cookie per entry of kAtomNames, in the same order. A null dpy means that nothing is
// outstanding.
CAsked s_askedAtoms;

struct CAskedRoot {
    Display* dpy = nullptr;
    xcb_get_window_attributes_cookie_t attrs{};
    xcb_get_geometry_cookie_t geometry{};
};
CAskedRoot s_askedRoot;

}  // namespace

// Queues one request per name and reads no reply, so the round trip can overlap other startup
// work. The constructor takes the answers, provided it is given the same display.
void CAtoms::Ask(Display* dpy) {
    xcb_connection_t* conn = XGetXCBConnection(dpy);
    s_askedAtoms = {dpy, {}};
    for (const char* name : kAtomNames)
        s_askedAtoms.atoms.push_back(
            xcb_intern_atom(conn, 0, static_cast<uint16_t>(std::strlen(name)), name));
}

CAtoms::CAtoms(Display* dpy) {
    // Slot i receives the atom of kAtomNames[i]. The assertion below compares the two lengths, not
    // the order: two entries swapped in one list alone would still compile and exchange their
    // atoms.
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
                     &motifWmHints,
                     &winProtocols,
                     &winLayer};
    static_assert(kAtomCount == sizeof slots / sizeof slots[0]);
    if (s_askedAtoms.dpy != dpy) {
        Atom atoms[kAtomCount];
        XInternAtoms(dpy, const_cast<char**>(kAtomNames), kAtomCount, False, atoms);
        for (int i = 0; i < kAtomCount; ++i) *slots[i] = atoms[i];
        return;
    }
    xcb_connection_t* conn = XGetXCBConnection(dpy);
    for (int i = 0; i < kAtomCount; ++i) {
        // The first call waits for the server; later replies have mostly arrived with it. The
        // reply is ours to free, and is null on an error.
        xcb_intern_atom_reply_t* r = xcb_intern_atom_reply(conn, s_askedAtoms.atoms[i], nullptr);
        // An answer lost (the server's error) is asked for again, the usual way.
        *slots[i] = r != nullptr ? r->atom : XInternAtom(dpy, kAtomNames[i], False);
        std::free(r);
    }
    // A cookie yields its reply once. Cleared, a second CAtoms on this display goes through
    // XInternAtoms instead of waiting on spent cookies.
    s_askedAtoms = {};
}

void AskRootAttributes(Display* dpy) {
    xcb_connection_t* conn = XGetXCBConnection(dpy);
    const xcb_window_t root = DefaultRootWindow(dpy);
    s_askedRoot = {dpy, xcb_get_window_attributes(conn, root), xcb_get_geometry(conn, root)};
}

// The size and event mask are those the root had when the server handled the early request, so a
// resize after that is not in them. The mask is this client's own selection, not that of all
// clients.
CRootAttributes TakeRootAttributes(Display* dpy) {
    CRootAttributes out;
    if (s_askedRoot.dpy == dpy) {
        xcb_connection_t* conn = XGetXCBConnection(dpy);
        xcb_get_window_attributes_reply_t* a =
            xcb_get_window_attributes_reply(conn, s_askedRoot.attrs, nullptr);
        xcb_get_geometry_reply_t* g = xcb_get_geometry_reply(conn, s_askedRoot.geometry, nullptr);
        // Cleared before the replies are judged, so that a failure falls through to the blocking
        // query and a later call asks afresh.
        s_askedRoot = {};
        // The size comes from one reply and the mask from the other; with either missing, both are
        // dropped and asked for again together.
        const bool both = a != nullptr && g != nullptr;
        if (both) out = {g->width, g->height, static_cast<long>(a->your_event_mask)};
        std::free(a);
        std::free(g);
        if (both) return out;
    }
    XWindowAttributes attrs;
    if (XGetWindowAttributes(dpy, DefaultRootWindow(dpy), &attrs))
        out = {attrs.width, attrs.height, attrs.your_event_mask};
    return out;
}

std::vector<unsigned long> CXProps::Longs(Window w, Atom property, Atom type) const {
    return XPropertyLongs(m_dpy, w, property, type);
}

// Sends every request before reading a reply, so ten asks cost about one wait instead of ten.
// Element i answers asks[i], and stays empty when that ask fails. The type must be named:
// AnyPropertyType matches nothing here, though Longs accepts it.
std::vector<std::vector<unsigned long>> CXProps::LongsAtOnce(const std::vector<CAsk>& asks) const {
    constexpr uint32_t kMaxLongs = 4096;  // as Longs reads
    xcb_connection_t* conn = XGetXCBConnection(m_dpy);
    std::vector<xcb_get_property_cookie_t> cookies;
    for (const CAsk& a : asks)
        cookies.push_back(xcb_get_property(conn, 0, static_cast<xcb_window_t>(a.w),
                                           static_cast<xcb_atom_t>(a.property),
                                           static_cast<xcb_atom_t>(a.type), 0, kMaxLongs));
    std::vector<std::vector<unsigned long>> out(asks.size());
    for (size_t i = 0; i < asks.size(); ++i) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(conn, cookies[i], nullptr);
        if (r != nullptr && r->format == 32 && r->type == asks[i].type) {
            const auto* values = static_cast<const uint32_t*>(xcb_get_property_value(r));
            // XCB hands over packed 32-bit items and a length in bytes, unlike Xlib's array of
            // longs: 12 bytes make 3 items, each widened on copying.
            out[i].assign(values, values + xcb_get_property_value_length(r) / 4);
        }
        std::free(r);
    }
    return out;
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

// Prefers the UTF-8 title and falls back to WM_NAME, converted from whatever encoding it declares.
// Empty when neither can be read.
std::string CXProps::Title(Window w) const {
    std::string title = XPropertyText(m_dpy, w, m_atoms.netWmName, m_atoms.utf8String);
    if (!title.empty()) return title;
    XTextProperty text{};
    if (XGetWMName(m_dpy, w, &text) != 0 && text.value != nullptr) {
        char** list = nullptr;
        int n = 0;
        // A positive result counts characters that could not be converted, yet the list is still
        // filled; only negative values are errors. Hence the comparison with >= rather than ==.
        if (Xutf8TextPropertyToTextList(m_dpy, &text, &list, &n) >= Success && list != nullptr) {
            if (n > 0 && list[0] != nullptr) title = list[0];
            XFreeStringList(list);
        }
        XFree(text.value);
    }
    return title;
}

// Either half of WM_CLASS, the instance or the class, may match; case counts.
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

// One side out of range discards all four, since the rest are then doubtful too: 4, 4, 320, 4
// passes, while 4, 4, 600, 4 gives empty extents. The sides come as 64-bit values so that an
// unsigned 4294967295 is seen as too large, and the casts after the check cannot overflow.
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

// The attributes give a position relative to the parent, which is often the manager's frame, so
// the window's own origin is translated to the root instead. Right and bottom are exclusive: x 100
// and width 300 give right 400.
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
    // An empty rectangle means the window could not be read; adding extents to it would turn the
    // failure into a small rectangle around the origin.
    if (c == CRect{}) return c;
    const CFrameExtents e = Extents(w);
    // A client of 100, 130, 500, 430 with sides of 4 and a title of 30 gives 96, 100, 504, 434.
    return {c.left - e.left, c.top - e.top, c.right + e.right, c.bottom + e.bottom};
}

std::vector<Window> CXProps::ClientsTopFirst() const {
    const Window root = DefaultRootWindow(m_dpy);
    auto list = Longs(root, m_atoms.netClientListStacking, XA_WINDOW);
    if (list.empty()) {
        // Without a stacking list the plain client list is passed on in its own order, which says
        // nothing of what lies on top.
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
    // The message names w but goes to the root, where the window manager receives it through its
    // substructure selection. It is a request: the manager may refuse it or act later, so a
    // property read straight afterwards can still show the old state.
    XSendEvent(m_dpy, DefaultRootWindow(m_dpy), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &ev);
    // No reply is awaited here that would push the buffer out, so without the flush the request
    // could linger until some later call.
    XFlush(m_dpy);
}

// One message can change two states together, as maximizing in both directions needs; a second of
// None leaves just the first.
void CXProps::ChangeState(Window w, bool add, Atom first, Atom second) const {
    SendToRoot(w, m_atoms.netWmState, add ? 1 : 0, static_cast<long>(first), static_cast<long>(second),
               kSourcePager);
}

void CXProps::Activate(Window w) const {
    SendToRoot(w, m_atoms.netActiveWindow, kSourcePager, CurrentTime, 0);
}

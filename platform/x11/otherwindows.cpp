// Any window, the program's own or another program's, through EWMH and ICCCM,
// and the stand-ins for the shell's windows.
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/framework/messages.h"
#include "platform/x11/tasklistname.h"
#include "platform/x11/x11desktop.h"

extern char** environ;

namespace {

// The Start button is no window of its own on X: one handle stands for the
// square at the start end of the taskbar.
char s_startButton;
const HWND kStartButton = reinterpret_cast<HWND>(&s_startButton);

// A close request to another program is followed up this long at most, even when
// the caller would wait for ever.
constexpr uint32_t kMaxCloseWaitMs = 10000;

constexpr long kStaticGravity = 10;
constexpr long kMoveResizeAll = (1 << 8) | (1 << 9) | (1 << 10) | (1 << 11);
constexpr long kSourcePager = 2;

// The topmost dock and desktop among the root's children, and with withinFrames
// among each one's children too; all requests of a level are sent before any
// reply is read. A panel that no window manager took on is a child of the
// root; a managed window is a frame's child.
CShellWindows SearchShellWindows(xcb_connection_t* conn, Window root, const CAtoms& atoms,
                                 bool withinFrames) {
    auto tree = [conn](Window w) {
        std::vector<Window> children;
        xcb_query_tree_reply_t* r = xcb_query_tree_reply(conn, xcb_query_tree(conn, w), nullptr);
        if (r == nullptr) return children;
        const xcb_window_t* c = xcb_query_tree_children(r);
        children.assign(c, c + xcb_query_tree_children_length(r));
        std::free(r);
        return children;
    };
    const std::vector<Window> top = tree(root);
    std::vector<xcb_query_tree_cookie_t> inner;
    if (withinFrames)
        for (Window w : top) inner.push_back(xcb_query_tree(conn, w));
    std::vector<Window> order;  // topmost first
    std::vector<std::vector<Window>> below(top.size());
    for (size_t i = 0; i < inner.size(); ++i) {
        if (xcb_query_tree_reply_t* r = xcb_query_tree_reply(conn, inner[i], nullptr)) {
            const xcb_window_t* c = xcb_query_tree_children(r);
            below[i].assign(c, c + xcb_query_tree_children_length(r));
            std::free(r);
        }
    }
    for (size_t i = top.size(); i-- > 0;) {
        order.push_back(top[i]);
        order.insert(order.end(), below[i].rbegin(), below[i].rend());
    }
    std::vector<xcb_get_property_cookie_t> types;
    for (Window w : order)
        types.push_back(xcb_get_property(conn, 0, w, atoms.netWmWindowType, XA_ATOM, 0, 64));
    CShellWindows found;
    for (size_t i = 0; i < order.size(); ++i) {
        xcb_get_property_reply_t* r = xcb_get_property_reply(conn, types[i], nullptr);
        if (r == nullptr) continue;
        const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(r));
        if (r->format == 32 && r->type == XA_ATOM) {
            for (int k = 0; k < xcb_get_property_value_length(r) / 4; ++k) {
                if (v[k] == atoms.netTypeDock && found.dock == None) found.dock = order[i];
                if (v[k] == atoms.netTypeDesktop && found.desktop == None) found.desktop = order[i];
            }
        }
        std::free(r);
    }
    return found;
}

}  // namespace

// --- Shell stand-ins --------------------------------------------------------------

// The window manager lists the windows it manages, the dock and the desktop
// among them; the others are searched among the windows it left alone, or among
// all when there is no list. The program asks for both at once: one look at
// the windows answers both, as long as nothing was asked of the server since.
CShellWindows CX11Desktop::UnlistedShellWindows() {
    const unsigned long serial = NextRequest(m_dpy);
    if (serial != m_shellLookSerial) {
        m_shellLook =
            SearchShellWindows(XGetXCBConnection(m_dpy), m_root, m_atoms, !m_mirror.HasClientList());
        m_shellLookSerial = NextRequest(m_dpy);
    }
    return m_shellLook;
}

Window CX11Desktop::Taskbar() {
    Window w = m_mirror.ListedDock();
    if (w == None) w = UnlistedShellWindows().dock;
    if (w != None) m_taskbar = w;
    return w;
}

Window CX11Desktop::DesktopTypeWindow() {
    const Window w = m_mirror.ListedDesktop();
    return w != None ? w : UnlistedShellWindows().desktop;
}

Window CX11Desktop::TaskListWindow() {
    static const std::string s_taskListClass = kTaskListWindowClass;
    return m_mirror.ListedWithClass(s_taskListClass);
}

// The square at the taskbar's start end: the left end of a horizontal panel, the
// top of a vertical one; in the screen's pixels.
CRect CX11Desktop::StartButtonRect() const {
    const CRect r = TaskbarFrame();
    if (r.Width() >= r.Height()) return {r.left, r.top, r.left + r.Height(), r.bottom};
    return {r.left, r.top, r.right, r.top + r.Width()};
}

CRect CX11Desktop::TaskbarFrame() const {
    return m_bPanelIsTaskbar ? PanelRect() : m_props.FrameRect(m_taskbar);
}

// A real click, so that whatever the panel keeps there reacts as to the user's
// own; press and release, so that a menu it opens stays open.
void CX11Desktop::ClickStartButton() {
    // The glide's last step reaches the compositor's pointer before the press.
    FlushWarp(true);
    if (m_bPanelIsTaskbar) {
        OpenLauncher();
        return;
    }
    const CRect r = StartButtonRect();
    if (r.Width() <= 0 || r.Height() <= 0) return;
    ReleaseCapture();
    XTestFakeMotionEvent(m_dpy, -1, r.left + r.Width() / 2, r.top + r.Height() / 2, CurrentTime);
    XTestFakeButtonEvent(m_dpy, 1, True, CurrentTime);
    XTestFakeButtonEvent(m_dpy, 1, False, CurrentTime);
    XFlush(m_dpy);
}

bool CX11Desktop::CloseOtherWindow(Window w, uint32_t timeoutMs) {
    if (!m_props.Exists(w)) return true;
    Atom* protocols = nullptr;
    int n = 0;
    bool deleteWindow = false;
    if (XGetWMProtocols(m_dpy, w, &protocols, &n) != 0) {
        for (int i = 0; i < n; ++i) deleteWindow = deleteWindow || protocols[i] == m_atoms.wmDeleteWindow;
        XFree(protocols);
    }
    if (deleteWindow) {
        XEvent ev{};
        ev.xclient.type = ClientMessage;
        ev.xclient.window = w;
        ev.xclient.message_type = m_atoms.wmProtocols;
        ev.xclient.format = 32;
        ev.xclient.data.l[0] = static_cast<long>(m_atoms.wmDeleteWindow);
        ev.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_dpy, w, False, NoEventMask, &ev);
        XFlush(m_dpy);
    } else {
        m_props.SendToRoot(w, m_atoms.netCloseWindow, CurrentTime, kSourcePager);
    }
    // Handled when the window is gone or withdrawn.
    const uint32_t limit = timeoutMs < kMaxCloseWaitMs ? timeoutMs : kMaxCloseWaitMs;
    for (const uint32_t start = TickCount();;) {
        XWindowAttributes attrs;
        if (XGetWindowAttributes(m_dpy, w, &attrs) == 0) return true;
        if (attrs.map_state == IsUnmapped && m_props.Longs(w, m_atoms.wmState, m_atoms.wmState).empty())
            return true;
        if (TickCount() - start >= limit) return false;
        SleepMs(10);
    }
}

bool CX11Desktop::StartTaskList() {
    // Our own task list, installed beside the program, started without a shell.
    const std::string module = ModuleFileName();
    const std::string path = module.substr(0, module.find_last_of('/') + 1) + "peepkin-tasklist";
    // Nobody waits for the helper: it must not stay behind as a zombie.
    struct sigaction sa {};
    sa.sa_handler = SIG_DFL;
    sa.sa_flags = SA_NOCLDWAIT;
    sigaction(SIGCHLD, &sa, nullptr);
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGCHLD);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSID);
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    // The list is drawn at the eyes' own scale, whatever the resources say now.
    std::string scale = "PEEPKIN_SCALE=" + std::to_string(m_scale.n);
    std::vector<char*> env;
    for (char** e = environ; *e != nullptr; ++e)
        if (std::strncmp(*e, "PEEPKIN_SCALE=", 14) != 0) env.push_back(*e);
    env.push_back(scale.data());
    env.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.c_str(), nullptr, &attr, argv, env.data());
    posix_spawnattr_destroy(&attr);
    return rc == 0;
}

// --- Any window ---------------------------------------------------------------------

HWND CX11Desktop::FindShellWindow(ShellWindow role) {
    switch (role) {
        case ShellWindow::Taskbar: {
            // A Wayland shell's panel is none of XWayland's windows.
            if (UseCompositorPanel(false)) return PanelStandIn();
            const Window dock = Taskbar();
            if (dock == None && UseCompositorPanel(true)) return PanelStandIn();
            return HandleOf(dock);
        }
        case ShellWindow::Desktop: return HandleOf(DesktopTypeWindow());
        case ShellWindow::VolumeTray: return nullptr;  // the panels' volume controls are not windows
        case ShellWindow::TaskList: return HandleOf(TaskListWindow());
    }
    return nullptr;
}

HWND CX11Desktop::FindTopLevel(const char* className, const char* title) {
    for (HWND h : m_order) {
        const COwnWindow* w = Own(h);
        if ((className == nullptr || w->className == className) && (title == nullptr || w->title == title))
            return h;
    }
    for (Window x : m_props.ClientsTopFirst()) {
        const HWND h = HandleOf(x);
        if (Own(h) != nullptr) continue;
        if (className != nullptr && !m_props.ClassIs(x, className)) continue;
        if (title != nullptr && m_props.Title(x) != title) continue;
        return h;
    }
    return nullptr;
}

HWND CX11Desktop::ForegroundWindow() {
    ++m_nForegroundQuestions;
    if (const std::optional<HWND> fore = HelperForeground()) return *fore;
    return HandleOf(m_mirror.Active());
}

bool CX11Desktop::SetForeground(HWND hwnd) {
    if (hwnd == nullptr || hwnd == kStartButton || hwnd == NativeStandIn() || hwnd == PanelStandIn())
        return false;
    const Window xid = XidOf(hwnd);
    // The desktop takes no focus on X; asking for it would close a menu the
    // panel has just opened.
    if (xid == None || xid == m_root) return xid == m_root;
    m_props.Activate(xid);
    return true;
}

HWND CX11Desktop::DesktopWindow() { return HandleOf(m_root); }

HWND CX11Desktop::RelatedWindow(HWND hwnd, UINT relation) {
    if (const COwnWindow* w = Own(hwnd)) return relation == GW_OWNER ? w->owner : nullptr;
    if (hwnd == kStartButton || hwnd == nullptr || hwnd == NativeStandIn()) return nullptr;
    if (hwnd == PanelStandIn()) {
        if (relation != GW_CHILD) return nullptr;
        m_bPanelIsTaskbar = true;
        return kStartButton;
    }
    const Window xid = XidOf(hwnd);
    if (relation == GW_OWNER) {
        const Window owner = m_mirror.Get(xid, CWindowMirror::kOwner).owner;
        return owner == None ? nullptr : HandleOf(owner);  // the root too: a transient of its whole group
    }
    if (relation == GW_CHILD && xid != None && m_mirror.Get(xid, CWindowMirror::kType).bDock) {
        m_taskbar = xid;
        m_bPanelIsTaskbar = false;
        return kStartButton;
    }
    return nullptr;
}

bool CX11Desktop::IsVisible(HWND hwnd) {
    if (const COwnWindow* w = Own(hwnd)) return w->bVisible;
    if (hwnd == NativeStandIn() || hwnd == PanelStandIn() || (hwnd == kStartButton && m_bPanelIsTaskbar))
        return true;
    const Window xid = hwnd == kStartButton ? m_taskbar : XidOf(hwnd);
    if (xid == m_root) return true;
    const CMirroredWindow& m = m_mirror.Get(xid, CWindowMirror::kMap | CWindowMirror::kWmState);
    // A minimised window is still a visible one, as on the program's home platform.
    return !m.bGone && (m.bViewable || m.bIconic);
}

uint32_t CX11Desktop::ExStyle(HWND hwnd) {
    if (const COwnWindow* w = Own(hwnd)) return w->exStyle;
    if (hwnd == kStartButton || hwnd == PanelStandIn()) return 0;
    if (hwnd == NativeStandIn()) return IsPerchKind(m_native.kind) ? 0 : WS_EX_TOOLWINDOW;
    return m_mirror.Get(XidOf(hwnd), CWindowMirror::kType).bToolType ? WS_EX_TOOLWINDOW : 0;
}

std::string CX11Desktop::WindowText(HWND hwnd) {
    if (const COwnWindow* w = Own(hwnd)) return w->title;
    if (hwnd == kStartButton) return "Start";
    if (hwnd == NativeStandIn()) return m_native.title;
    if (hwnd == PanelStandIn()) return {};
    return m_mirror.Get(XidOf(hwnd), CWindowMirror::kTitle).title;
}

CRect CX11Desktop::WindowRect(HWND hwnd) {
    if (const COwnWindow* w = Own(hwnd)) return FrameOf(*w);
    if (hwnd == kStartButton) return m_scale.RectToUnits(StartButtonRect());
    if (hwnd == NativeStandIn()) return m_scale.RectToUnits(m_native.frame);
    if (hwnd == PanelStandIn()) return m_scale.RectToUnits(PanelRect());
    const Window xid = XidOf(hwnd);
    if (xid == m_root)
        return m_scale.AreaToUnits(
            {0, 0, DisplayWidth(m_dpy, DefaultScreen(m_dpy)), DisplayHeight(m_dpy, DefaultScreen(m_dpy))});
    const CMirroredWindow& m = m_mirror.Get(xid, CWindowMirror::kGeometry | CWindowMirror::kExtents);
    const CRect& c = m.rcClient;
    if (m.bGone || c == CRect{}) return {};
    const CFrameExtents& e = m.extents;
    return m_scale.RectToUnits({c.left - e.left, c.top - e.top, c.right + e.right, c.bottom + e.bottom});
}

// The side border's thickness is the frame; the rest of the top is the caption.
CCaptionMetrics CX11Desktop::CaptionMetrics(HWND hwnd) {
    CFrameExtents e;
    if (hwnd == NativeStandIn()) return NativeCaption();
    if (const COwnWindow* w = Own(hwnd))
        e = ExtentsOf(*w);
    else if (hwnd != kStartButton && hwnd != PanelStandIn())
        e = ExtentsToUnits(m_mirror.Get(XidOf(hwnd), CWindowMirror::kExtents).extents);
    return {e.left, e.top - e.left};
}

bool CX11Desktop::GetPlacement(HWND hwnd, CWindowPlacement& placement) {
    placement.flags = 0;
    if (const COwnWindow* w = Own(hwnd)) {
        placement.showCmd = w->bVisible ? SW_SHOWNORMAL : SW_HIDE;
        placement.rcNormalPosition = FrameOf(*w);
        return true;
    }
    if (hwnd == NativeStandIn() || hwnd == PanelStandIn()) return false;
    const Window xid = XidOf(hwnd);
    if (hwnd == kStartButton || !m_props.Exists(xid)) return false;
    if (m_props.HasAtom(xid, m_atoms.netWmState, m_atoms.netWmStateHidden))
        placement.showCmd = SW_SHOWMINIMIZED;
    else if (m_props.HasAtom(xid, m_atoms.netWmState, m_atoms.netWmStateMaxVert) &&
             m_props.HasAtom(xid, m_atoms.netWmState, m_atoms.netWmStateMaxHorz))
        placement.showCmd = SW_SHOWMAXIMIZED;
    else
        placement.showCmd = SW_SHOWNORMAL;
    placement.rcNormalPosition = m_scale.RectToUnits(m_props.FrameRect(xid));
    return true;
}

bool CX11Desktop::SetPlacement(HWND hwnd, const CWindowPlacement& placement) {
    if (Own(hwnd) != nullptr) {
        const CRect& r = placement.rcNormalPosition;
        SetWindowPos(hwnd, ZPlace::Unchanged, r.left, r.top, r.Width(), r.Height(),
                     SWP_NOZORDER | SWP_NOACTIVATE);
        return true;
    }
    if (hwnd == NativeStandIn() || hwnd == PanelStandIn()) return false;
    const CRect r = m_scale.RectToDevice(placement.rcNormalPosition);
    const Window xid = XidOf(hwnd);
    if (hwnd == kStartButton || !m_props.Exists(xid)) return false;
    // The normal rectangle is the restored one: a maximised window is restored first.
    m_props.ChangeState(xid, false, m_atoms.netWmStateMaxVert, m_atoms.netWmStateMaxHorz);
    const CFrameExtents e = m_props.Extents(xid);
    m_props.SendToRoot(xid, m_atoms.netMoveResizeWindow,
                       kStaticGravity | kMoveResizeAll | (kSourcePager << 12), r.left + e.left, r.top + e.top,
                       r.Width() - e.left - e.right, r.Height() - e.top - e.bottom);
    return true;
}

void CX11Desktop::ShowWindow(HWND hwnd, int cmd) {
    if (COwnWindow* w = Own(hwnd)) {
        if (cmd == SW_HIDE)
            Hide(*w);
        else
            Show(*w, true);
        return;
    }
    if (hwnd == NativeStandIn() || hwnd == PanelStandIn()) return;
    const Window xid = XidOf(hwnd);
    if (hwnd == kStartButton || xid == None || xid == m_root || cmd == SW_HIDE) return;
    if (cmd == SW_SHOWNORMAL)
        m_props.ChangeState(xid, false, m_atoms.netWmStateMaxVert, m_atoms.netWmStateMaxHorz);
    // Activation maps a minimised window again.
    if (cmd != SW_SHOWMINIMIZED) m_props.Activate(xid);
}

bool CX11Desktop::SendToOtherProgram(HWND hwnd, UINT message, WPARAM, LPARAM, uint32_t timeoutMs,
                                     LRESULT* result) {
    if (result != nullptr) *result = 0;
    if (hwnd == kStartButton && message == WM_LBUTTONDOWN) {
        ClickStartButton();
        return true;
    }
    if (hwnd == NativeStandIn() || hwnd == PanelStandIn()) return false;
    if (message == WM_CLOSE && hwnd != kStartButton && hwnd != nullptr)
        return CloseOtherWindow(XidOf(hwnd), timeoutMs);
    return false;
}

// --- Cursor -------------------------------------------------------------------------

CPoint CX11Desktop::CursorPos() {
    // Over a native window or the shell, X keeps the last place it saw.
    if (const std::optional<CPoint> p = HelperPointer()) return m_scale.PointToUnits(*p);
    Window root = None, child = None;
    int rx = 0, ry = 0, wx = 0, wy = 0;
    unsigned mask = 0;
    XQueryPointer(m_dpy, m_root, &root, &child, &rx, &ry, &wx, &wy, &mask);
    return m_scale.PointToUnits({rx, ry});
}

void CX11Desktop::SetCursorPos(int32_t x, int32_t y) {
    const CPoint p = m_scale.PointToDevice({x, y});
    XWarpPointer(m_dpy, None, m_root, 0, 0, 0, 0, p.x, p.y);
    XFlush(m_dpy);
    // XWayland moves only its own idea of the pointer.
    WarpThroughHelper(p);
}

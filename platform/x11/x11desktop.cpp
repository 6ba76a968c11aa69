// The process, the message queue and the input of the Linux desktop.
#include "platform/x11/x11desktop.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/extensions/XInput2.h>
#include <fcntl.h>
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "platform/framework/messages.h"
#include "platform/framework/wnd.h"
#include "platform/posix/profilefiles.h"
#include "platform/x11/displayscale.h"
#include "platform/x11/flownwindow.h"
#include "platform/x11/monitors.h"
#include "platform/x11/session.h"
#include "platform/x11/singlecopy.h"
#include "platform/x11/userfiles.h"
#include "platform/x11/xflush.h"

// The toolkit's hidden window for the clipboard's transfers, which its header
// declares for its own sources only.
extern Window fl_message_window;

namespace {

CX11Desktop* s_desktop = nullptr;

// The double-click rules of the program's home platform: the second press within
// half a second and two pixels of the first, on the same window.
constexpr uint32_t kDoubleClickMs = 500;
constexpr int32_t kDoubleClickSlop = 2;

// How long a press's activation outweighs the window manager's older notices.
constexpr uint32_t kPressActivationGraceMs = 500;

// The longest wait in one go when no timer is due: signals and the session wake
// the loop through descriptors, so this only bounds a lost wake-up.
constexpr double kIdleWaitSeconds = 1.0;

constexpr uint64_t kRequestLogPeriodMs = 1000;

// How long before a tick a rest's delayed look for changes comes.
constexpr int32_t kRestLookAheadMs = 2;

// How long the notices of other windows keep the connection unwatched between
// ticks after the last wake that brought only those.
constexpr uint64_t kBusySpellMs = 1000;

// Every event, before the toolkit sees it: the toolkit keeps some of the other
// clients' notices to itself (a window destroyed, for one). A notice of what
// another client did to our own windows may be kept from the toolkit (the
// handler's 1). The notices of other windows, which the mirror and the
// desktop asked for, are handled here and kept from the toolkit too: it has no
// use for them, and it takes each destroyed window it does not know for its
// input method's server gone and opens the input method again, which reads the
// Compose file, on every one.
int SeeEveryEvent(void* event, void* mirror) {
    const XEvent& ev = *static_cast<const XEvent*>(event);
    // Dropped unseen, they change nothing anyone reads: a rest goes on.
    if (s_desktop != nullptr &&
        (s_desktop->IsUnwantedRootChildNotice(ev) || s_desktop->IsUnusedRootProperty(ev))) {
        s_desktop->Heard(false);
        return 1;
    }
    if (s_desktop != nullptr && s_desktop->WakeOn(*static_cast<XEvent*>(event))) return 1;
    // Asked before the mirror hears of it: a destroyed window it forgets at once.
    const bool other = s_desktop != nullptr && s_desktop->IsOtherWindowsNotice(ev);
    if (s_desktop != nullptr) s_desktop->Heard(!other);
    static_cast<CWindowMirror*>(mirror)->OnXEvent(ev);
    if (s_desktop == nullptr) return 0;
    if (s_desktop->OnOwnWindowNotice(ev)) return 1;
    if (ev.type == FocusIn || ev.type == FocusOut) s_desktop->OnFocusChange(ev);
    if (!other) return 0;
    s_desktop->OnXEvent(ev);
    return 1;
}

int HandleUnclaimedEvent(int) {
    if (s_desktop != nullptr && fl_xevent != nullptr) s_desktop->OnXEvent(*fl_xevent);
    return 0;
}

UINT VirtualKey(int flKey) {
    if (flKey >= 'a' && flKey <= 'z') return static_cast<UINT>(flKey - 'a' + 'A');
    if ((flKey >= '0' && flKey <= '9') || flKey == ' ') return static_cast<UINT>(flKey);
    switch (flKey) {
        case FL_Shift_L:
        case FL_Shift_R: return VK_SHIFT;
        case FL_Enter:
        case FL_KP_Enter: return VK_RETURN;
        case FL_Escape: return VK_ESCAPE;
        case FL_Control_L:
        case FL_Control_R: return VK_CONTROL;
        case FL_Alt_L:
        case FL_Alt_R: return VK_MENU;
        case FL_Tab: return VK_TAB;
        case FL_BackSpace: return VK_BACK;
        default: return 0xFF;  // a key the program has no name for; its release still counts
    }
}

}  // namespace

CX11Desktop* TheX11Desktop() { return s_desktop; }

CX11Desktop::CX11Desktop(Display* dpy)
    : m_dpy(dpy),
      m_root(DefaultRootWindow(dpy)),
      m_scale{ChooseScale(dpy, "peepkin")},
      m_atoms(dpy),
      m_props(dpy, m_atoms),
      m_mirror(dpy, m_atoms, [this](Window w) { return IsOurs(w); }),
      m_textFonts(dpy) {
    s_desktop = this;
    InstallQuietErrorHandler();
    Fl::set_font(FL_HELVETICA, kTextFontName);
    fl_close = "OK";
    m_netWorkarea = XInternAtom(m_dpy, "_NET_WORKAREA", False);  // interned at the start: no round trip
    Fl::add_system_handler(SeeEveryEvent, &m_mirror);
    Fl::add_handler(HandleUnclaimedEvent);
    const CRootAttributes attrs = TakeRootAttributes(m_dpy);
    // The root's own ConfigureNotify tells that the screen changed (a monitor
    // came, went or moved), when the monitors are asked again.
    m_rootEvents = attrs.yourEventMask | PropertyChangeMask | StructureNotifyMask;
    ReadMonitors({attrs.width, attrs.height});
    WatchStacking();
    WatchSession();
    OpenCompositorSource();
    OpenRequestLog();
}

CX11Desktop::~CX11Desktop() {
    CloseCompositorSource();
    Fl::remove_handler(HandleUnclaimedEvent);
    Fl::remove_system_handler(SeeEveryEvent);
    s_desktop = nullptr;
}

// --- The process -------------------------------------------------------------

std::string CX11Desktop::ModuleFileName() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("peepkin");
}

void CX11Desktop::SleepMs(uint32_t ms) {
    XFlush(m_dpy);  // puts wait for a flush; the screen shows them during the pause
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

uint32_t CX11Desktop::ThreadLocale() { return LocaleLanguageId(); }

bool CX11Desktop::CreateNamedMutex(const std::string& name) { return TakeDisplayLock(m_dpy, name); }

std::string CX11Desktop::ProfilePath(const std::string& fileName) { return SettingsFilePath(fileName); }

CProfileFiles& CX11Desktop::ProfileFiles() { return UserProfileFiles(); }

void CX11Desktop::TerminateProcess(int status) {
    CloseCompositorSource();
    std::fflush(nullptr);
    _exit(status);
}

// --- The queue's part --------------------------------------------------------------

uint64_t CX11Desktop::Milliseconds() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint64_t>(ts.tv_sec) * 1000u + static_cast<uint64_t>(ts.tv_nsec) / 1000000u;
}

// One look at the connection a tick: a look costs a select and reads, so a
// message that follows a wait is taken without another one. Events read with a
// reply wait in Xlib's queue and are handled first; a run of messages without a
// wait (due timers, posts) still looks before every second one, so no run
// starves input. On a busy desktop, a look with nothing left to take but the
// wait's leaves the reading to that wait, which reads at the tick.
void CX11Desktop::CheckEvents() {
    const bool look = m_nTakenSinceLook >= 2 && (!InBusySpell() || Queue().HasWork());
    if (XQLength(m_dpy) > 0 || look) {
        Fl::check();
        m_nTakenSinceLook = 0;
    }
    ++m_nTakenSinceLook;
}

// A tick with nothing to read is the common case: the connections are watched
// here, and the toolkit's loop runs only when one of them has input, when it has
// events already read or drawing to do, or when one of its own timeouts is due.
//
// A busy desktop sends a stream of notices of other windows (the window
// manager rewrites the root's stacking list several times for each new
// window), and none of them changes anything before the next tick reads what
// they told. So while the timers tick, a wake that brought only such notices
// is followed by a wait for the timer alone: the tick then reads everything
// that came meanwhile at once, one wake a tick instead of one a notice. Any
// event for our own windows, a rest (which must hear of anything at once), a
// drag, or a window not yet drawn for the first time keeps the connection
// watched.
//
// A rest, too, lets other windows' notices wait: after a wake that brought only
// those, the connection is read again just before the next of the ticks the
// rest leaves out, and a change found then brings that very tick back, as if
// it had been heard at once.
//
// A desktop that sent such notices is likely to go on: for a second after the
// last of them (our own windows' notices and input may come with them), every
// wait is such a wait.
void CX11Desktop::WaitForEvents(int32_t timeoutMs) {
    if (m_bOtherSinceWait || m_bQuietWake) m_busyUntilMs = Milliseconds() + kBusySpellMs;
    m_bOtherSinceWait = false;
    const bool busy = m_bQuietWake || InBusySpell();
    const bool quiet = busy && timeoutMs >= 0 && m_hCapture == nullptr && !AwaitingFirstPicture();
    const bool skipConnection = quiet && !m_bResting;
    m_bQuietWake = false;
    int32_t restLookMs = -1;
    if (quiet && m_bResting) {
        // Right after a look, the one before the tick after.
        const int32_t untilTick = Queue().MsUntilRestTick(static_cast<uint32_t>(kRestLookAheadMs));
        if (untilTick > kRestLookAheadMs) restLookMs = std::min(untilTick - kRestLookAheadMs, timeoutMs);
    }
    if (ToolkitHasWork()) {
        Fl::wait(timeoutMs < 0 ? kIdleWaitSeconds : timeoutMs / 1000.0);
    } else if (skipConnection) {
        FlushPending(m_dpy);
        WaitForInput(timeoutMs, false);
        m_bHeardOwn = m_bHeardOther = false;
        Fl::check();  // what came meanwhile, for the tick
        m_bQuietWake = m_bHeardOther && !m_bHeardOwn;
    } else if (restLookMs >= 0) {
        FlushPending(m_dpy);
        m_wakeAsOfMs = Milliseconds() + static_cast<uint64_t>(restLookMs);
        WaitForInput(restLookMs, false);
        m_bHeardOwn = m_bHeardOther = false;
        Fl::check();
        m_wakeAsOfMs = 0;
        m_bQuietWake = m_bHeardOther && !m_bHeardOwn;
    } else {
        FlushPending(m_dpy);
        m_bHeardOwn = m_bHeardOther = false;
        if (WaitForInput(timeoutMs < 0 ? static_cast<int>(kIdleWaitSeconds * 1000) : timeoutMs, true)) {
            Fl::check();
            m_bQuietWake = m_bHeardOther && !m_bHeardOwn;
        }
    }
    m_nTakenSinceLook = 1;  // the message this wait brings
    if (m_requestLog >= 0) LogRequests();
}

// A desktop that never sent other windows' notices costs no clock reading.
bool CX11Desktop::InBusySpell() {
    if (m_busyUntilMs == 0) return false;
    if (Milliseconds() < m_busyUntilMs) return true;
    m_busyUntilMs = 0;
    return false;
}

void CX11Desktop::Heard(bool bOwn) {
    if (bOwn) {
        m_bHeardOwn = true;
        m_bQuietWake = false;  // whatever the wait before it found
    } else {
        m_bHeardOther = m_bOtherSinceWait = true;
    }
}

bool CX11Desktop::AwaitingFirstPicture() const {
    for (const auto& [h, w] : m_windows)
        if (w->bVisible && w->fl && !w->bExposed) return true;
    return false;
}

bool CX11Desktop::ToolkitHasWork() const {
    if (m_nNested > 0 || XQLength(m_dpy) > 0 || Fl::damage() != 0) return true;
    for (const auto& [h, w] : m_windows)
        if (w->fl && (w->fl->CheckPending() || Fl::has_timeout(MapAgain, h))) return true;
    return false;
}

bool CX11Desktop::WaitForInput(int timeoutMs, bool bConnection) {
    m_pollFds.clear();
    if (bConnection) m_pollFds.push_back({ConnectionNumber(m_dpy), POLLIN, 0});
    for (int fd : SessionDescriptors()) m_pollFds.push_back({fd, POLLIN, 0});
    if (m_busFd >= 0) m_pollFds.push_back({m_busFd, POLLIN, 0});
    return poll(m_pollFds.data(), m_pollFds.size(), timeoutMs) > 0;
}

// For the benchmark: the requests sent so far and when, rewritten once a second
// in the file PEEPKIN_REQUEST_LOG names.
void CX11Desktop::OpenRequestLog() {
    const char* path = std::getenv("PEEPKIN_REQUEST_LOG");
    if (path != nullptr && *path != '\0')
        m_requestLog = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
}

void CX11Desktop::LogRequests() {
    const uint64_t now = Milliseconds();
    if (now - m_lastRequestLogMs < kRequestLogPeriodMs) return;
    m_lastRequestLogMs = now;
    char line[64];
    const int n = std::snprintf(line, sizeof line, "%20llu %20llu\n", static_cast<unsigned long long>(now),
                                static_cast<unsigned long long>(NextRequest(m_dpy) - 1));
    if (n > 0 && pwrite(m_requestLog, line, static_cast<size_t>(n), 0) != n) m_requestLog = -1;
}

// Resting, the program waits for anything at all to happen instead of waking
// for each tick: raw motion tells of the pointer wherever it goes (a pointer
// another program warps makes none: the rest's own end, within a second, sees
// it), and every other event may change what the eyes show. Raw motion is
// listened to only while resting, so a moving pointer costs nothing extra.
void CX11Desktop::WatchPointer(bool on) {
    m_bResting = on;
    if (on) {
        m_bRestAsksForeground = m_nForegroundQuestions != m_nForegroundQuestionsSeen;
        m_bRestAsksList = m_mirror.ListQuestions() != m_nListQuestionsSeen;
        m_nForegroundQuestionsSeen = m_nForegroundQuestions;
        m_nListQuestionsSeen = m_mirror.ListQuestions();
    }
    if (!HasRawMotion()) return;
    unsigned char bits[XIMaskLen(XI_RawMotion)] = {};
    if (on) XISetMask(bits, XI_RawMotion);
    XIEventMask mask{XIAllMasterDevices, static_cast<int>(sizeof bits), bits};
    XISelectEvents(m_dpy, m_root, &mask, 1);
}

bool CX11Desktop::HasRawMotion() {
    if (m_xiOpcode < 0) {
        int opcode = 0, event = 0, error = 0, major = 2, minor = 0;
        m_xiOpcode = XQueryExtension(m_dpy, "XInputExtension", &opcode, &event, &error) &&
                             XIQueryVersion(m_dpy, &major, &minor) == Success
                         ? opcode
                         : 0;
    }
    return m_xiOpcode > 0;
}

bool CX11Desktop::WakeOn(XEvent& ev) {
    const bool raw = m_xiOpcode > 0 && ev.type == GenericEvent && ev.xcookie.extension == m_xiOpcode;
    if (raw && XGetEventData(m_dpy, &ev.xcookie)) XFreeEventData(m_dpy, &ev.xcookie);
    if (raw) Heard(true);
    // The active window and the client list count when the ticks since the last
    // rest asked what they answer: the ticks a rest leaves out would ask what the
    // one before it asked. (A change of our own activation is a notice of its own.)
    const bool unread = ev.type == PropertyNotify && ev.xproperty.window == m_root &&
                        ((ev.xproperty.atom == m_atoms.netActiveWindow && !m_bRestAsksForeground) ||
                         (ev.xproperty.atom == m_atoms.netClientList && !m_bRestAsksList));
    if (unread) return false;
    // Nothing to end outside a rest.
    if (m_wakeAsOfMs != 0)
        Queue().WakeAsOf(m_wakeAsOfMs);
    else
        Queue().Wake();
    return raw;
}

// In FLTK's own modal loops the nested pump takes posted messages too.
void CX11Desktop::MessagePosted() {
    if (m_nNested > 0) Fl::add_timeout(0.0, NestedPump, this);
}

// FLTK's own modal loops (a popup menu, a message box) do not come back to
// GetMessage; a timeout dispatches what may run there (CMessageQueue::
// TakeInNativeLoop).
void CX11Desktop::BeginNested() {
    m_bQuietWake = false;
    if (m_nNested++ == 0) Fl::add_timeout(0.0, NestedPump, this);
}

void CX11Desktop::EndNested() {
    if (--m_nNested == 0) Fl::remove_timeout(NestedPump, this);
}

void CX11Desktop::NestedPump(void* data) {
    auto* self = static_cast<CX11Desktop*>(data);
    if (self->m_nNested == 0) return;
    CMessageQueue& queue = self->Queue();
    if (!self->m_bPumping) {
        self->m_bPumping = true;
        CMsg msg;
        // A bounded batch: the menu must get its own events between two batches.
        for (int i = 0; i < 16 && queue.TakeInNativeLoop(msg); ++i) queue.DispatchMessage(msg);
        self->m_bPumping = false;
    }
    if (self->m_nNested == 0) return;
    const int32_t ms = queue.MsUntilNextTimer(true);
    Fl::remove_timeout(NestedPump, data);
    Fl::add_timeout(ms < 0 ? kIdleWaitSeconds : (ms < 1 ? 1 : ms) / 1000.0, NestedPump, data);
}

// --- Input ----------------------------------------------------------------------

void CX11Desktop::OnMouse(HWND hwnd, int flEvent, int button, CPoint device) {
    const CPoint screen = m_scale.PointToUnits(device);
    COwnWindow* w = Own(hwnd);
    if (w == nullptr || !w->bEnabled) return;
    const HWND target = m_hCapture != nullptr && Own(m_hCapture) != nullptr ? m_hCapture : hwnd;
    const COwnWindow* t = Own(target);
    const CPoint client{screen.x - t->rcClient.left, screen.y - t->rcClient.top};
    const LPARAM lp = MakePointParam(client.x, client.y);
    // FLTK hands over motion late, after a button event of the same burst; the
    // window system's order is a move to the new place first, then the button.
    if (screen != m_ptLastMouse || target != m_hLastMouse) {
        m_ptLastMouse = screen;
        m_hLastMouse = target;
        WPARAM keys = 0;
        if (Fl::event_state() & FL_BUTTON1) keys |= MK_LBUTTON;
        if (Fl::event_state() & FL_BUTTON3) keys |= MK_RBUTTON;
        if (flEvent == FL_RELEASE) keys |= button == FL_LEFT_MOUSE ? MK_LBUTTON : MK_RBUTTON;
        if (flEvent == FL_PUSH) keys &= ~(button == FL_LEFT_MOUSE ? MK_LBUTTON : MK_RBUTTON);
        // Moves are coalesced, as the window system's own queue does.
        Queue().PostInput({target, WM_MOUSEMOVE, keys, lp}, true);
    }
    switch (flEvent) {
        case FL_PUSH: {
            // A press activates the window before the press itself arrives.
            if (m_hActive != hwnd) {
                SetActive(hwnd);
                m_pressActivatedTick = TickCount();
                m_bPressActivation = true;
                if (const Window xid = XidOf(hwnd)) m_props.Activate(xid);
            }
            if (button == FL_LEFT_MOUSE) {
                const uint32_t now = TickCount();
                const bool dbl = m_bDblClickArmed && m_hLastClick == target &&
                                 now - m_lastClickTick <= kDoubleClickMs &&
                                 std::abs(screen.x - m_ptLastClick.x) <= kDoubleClickSlop &&
                                 std::abs(screen.y - m_ptLastClick.y) <= kDoubleClickSlop;
                Queue().PostInput({target, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, lp});
                // After a double-click the next press starts a new pair.
                m_bDblClickArmed = !dbl;
                m_hLastClick = target;
                m_lastClickTick = now;
                m_ptLastClick = screen;
            } else if (button == FL_RIGHT_MOUSE) {
                Queue().PostInput({target, WM_RBUTTONDOWN, MK_RBUTTON, lp});
            }
            break;
        }
        case FL_RELEASE:
            if (button == FL_LEFT_MOUSE) Queue().PostInput({target, WM_LBUTTONUP, 0, lp});
            if (button == FL_RIGHT_MOUSE) Queue().PostInput({target, WM_RBUTTONUP, 0, lp});
            break;
        default: break;  // a move, queued above when the place changed
    }
}

void CX11Desktop::OnKey(HWND hwnd, bool bDown, int flKey) {
    const COwnWindow* w = Own(hwnd);
    if (w == nullptr || !w->bEnabled) return;
    const LPARAM flags = bDown ? 1 : static_cast<LPARAM>(0xC0000001u);
    Queue().PostInput({hwnd, bDown ? WM_KEYDOWN : WM_KEYUP, VirtualKey(flKey), flags});
}

// Without a window manager that keeps windows above others (none at all, or one
// that knows nothing of _NET_WM_STATE_ABOVE), the topmost windows keep themselves
// on top: the root tells of every window mapped or restacked, and a window of
// another program that comes above them is answered by raising them again.
// Menus and tooltips (override-redirect windows) may cover them for their moment.
void CX11Desktop::WatchStacking() {
    // The root's three properties in one round trip.
    const auto root = m_props.LongsAtOnce({{m_root, m_atoms.netSupportingWmCheck, XA_WINDOW},
                                           {m_root, m_atoms.netSupported, XA_ATOM},
                                           {m_root, m_atoms.winProtocols, XA_ATOM}});
    const auto has = [](const std::vector<unsigned long>& atoms, Atom a) {
        return std::find(atoms.begin(), atoms.end(), a) != atoms.end();
    };
    const Window manager = root[0].empty() ? None : static_cast<Window>(root[0][0]);
    m_bKeepAboveOurselves = manager == None || !has(root[1], m_atoms.netWmStateAbove);
    // See DescribeToManager. The close requests sent to the root reach the
    // clients that listen to its children's notices.
    const bool asSplash = manager != None && m_props.Title(manager) == "Openbox";
    if (asSplash != m_bPopupAsSplash) {
        // Another manager took over: the windows shown are described anew for it.
        m_bPopupAsSplash = asSplash;
        const Atom type = asSplash ? m_atoms.netTypeSplash : m_atoms.netTypeNormal;
        for (const auto& [h, w] : m_windows)
            if (w->kind == COwnWindow::Kind::Popup && w->fl && w->fl->shown())
                XChangeProperty(m_dpy, fl_xid(w->fl.get()), m_atoms.netWmWindowType, XA_ATOM, 32,
                                PropModeReplace, reinterpret_cast<const unsigned char*>(&type), 1);
    }
    // A manager that keeps its docks above the windows that ask to be above the
    // others may have layers (the older hints) with one above the docks.
    m_winProtocols = m_atoms.winProtocols;
    m_winLayer = m_atoms.winLayer;
    m_bWinLayers = manager != None && has(root[2], m_winLayer);
    const bool children = m_bKeepAboveOurselves || m_bPopupAsSplash;
    XSelectInput(m_dpy, m_root, m_rootEvents | (children ? SubstructureNotifyMask : 0));
    if (m_bKeepAboveOurselves) RaiseTopMost();
}

// The root's notices of its children, while they are listened to only for the
// close requests that come the same way: dropped at once, so that a busy
// desktop costs no more than before (the mirror hears of the windows it follows
// from each of them).
bool CX11Desktop::IsUnwantedRootChildNotice(const XEvent& ev) const {
    if (!m_bPopupAsSplash || m_bKeepAboveOurselves) return false;
    Window event = None, subject = None;
    switch (ev.type) {
        // Requests sent to the root for the window manager about windows of
        // other clients (ours, and those Xlib makes for us, have our ids).
        case ClientMessage: return ev.xclient.window != m_root && !MadeByUs(ev.xclient.window);
        case CreateNotify: event = ev.xcreatewindow.parent, subject = ev.xcreatewindow.window; break;
        case DestroyNotify: event = ev.xdestroywindow.event, subject = ev.xdestroywindow.window; break;
        case UnmapNotify: event = ev.xunmap.event, subject = ev.xunmap.window; break;
        case MapNotify: event = ev.xmap.event, subject = ev.xmap.window; break;
        case ReparentNotify: event = ev.xreparent.event, subject = ev.xreparent.window; break;
        case ConfigureNotify: event = ev.xconfigure.event, subject = ev.xconfigure.window; break;
        case GravityNotify: event = ev.xgravity.event, subject = ev.xgravity.window; break;
        case CirculateNotify: event = ev.xcirculate.event, subject = ev.xcirculate.window; break;
        default: return false;
    }
    return event == m_root && subject != m_root;
}

// The root's properties read here, by the mirror and by the toolkit (the work
// area); the window manager rewrites the others (the stacking list, for one)
// for every window that comes or goes.
bool CX11Desktop::IsUnusedRootProperty(const XEvent& ev) const {
    if (ev.type != PropertyNotify || ev.xproperty.window != m_root) return false;
    const Atom a = ev.xproperty.atom;
    return a != m_netWorkarea && a != m_atoms.netActiveWindow && a != m_atoms.netClientList &&
           a != m_atoms.netSupportingWmCheck && a != m_atoms.netSupported;
}

// A notice of what happened to a window that is neither ours nor the root, or
// of a property of the root the toolkit does not read (it reads the work area
// only). The toolkit's helper window for the clipboard is its own.
bool CX11Desktop::IsOtherWindowsNotice(const XEvent& ev) const {
    Window subject = None;
    switch (ev.type) {
        case CreateNotify: subject = ev.xcreatewindow.window; break;
        // A destroyed window the mirror does not follow may be the input method's
        // server, whose end the toolkit must hear of to open it again.
        case DestroyNotify:
            subject = ev.xdestroywindow.window;
            if (!m_mirror.Follows(subject)) return false;
            break;
        case UnmapNotify: subject = ev.xunmap.window; break;
        case MapNotify: subject = ev.xmap.window; break;
        case ReparentNotify: subject = ev.xreparent.window; break;
        case ConfigureNotify: subject = ev.xconfigure.window; break;
        case GravityNotify: subject = ev.xgravity.window; break;
        case CirculateNotify: subject = ev.xcirculate.window; break;
        case PropertyNotify:
            if (ev.xproperty.window == m_root) return ev.xproperty.atom != m_netWorkarea;
            subject = ev.xproperty.window;
            break;
        default: return false;
    }
    return subject != None && subject != m_root && subject != fl_message_window && !IsOurs(subject);
}

bool CX11Desktop::MadeByUs(Window xid) const {
    const xcb_setup_t* setup = xcb_get_setup(XGetXCBConnection(m_dpy));
    return (xid & ~Window{setup->resource_id_mask}) == setup->resource_id_base;
}

bool CX11Desktop::IsOurs(Window xid) const {
    return Own(HandleOf(xid)) != nullptr || fl_find(xid) != nullptr;
}

void CX11Desktop::RaiseTopMost() {
    for (HWND h : m_order)
        if (const COwnWindow* w = Own(h);
            w != nullptr && w->bTopMost && w->bVisible && w->fl && w->fl->shown())
            XRaiseWindow(m_dpy, fl_xid(w->fl.get()));
    XFlush(m_dpy);
}

std::vector<CRect> CX11Desktop::Monitors() { return m_monitors; }

// The heads in the program's units, once for each change of the screen: whole
// blocks only, so a monitor's edge pixels that no block fills are not ours.
void CX11Desktop::ReadMonitors(CSize root) {
    m_monitors = QueryMonitors(m_dpy, root);
    for (CRect& m : m_monitors) m = m_scale.AreaToUnits(m);
}

void CX11Desktop::OnXEvent(const XEvent& ev) {
    if (ev.type == ConfigureNotify && ev.xconfigure.window == m_root) {
        ReadMonitors({ev.xconfigure.width, ev.xconfigure.height});
        return;
    }
    if (ev.type == PropertyNotify && ev.xproperty.window == m_root &&
        (ev.xproperty.atom == m_atoms.netSupportingWmCheck || ev.xproperty.atom == m_atoms.netSupported)) {
        WatchStacking();
        return;
    }
    if (m_bKeepAboveOurselves) {
        // A window mapped goes on top; one raised to the top lands right above the
        // window that was there, which is ours while we keep ourselves on top.
        const bool covered = (ev.type == MapNotify && ev.xmap.event == m_root && !ev.xmap.override_redirect &&
                              !IsOurs(ev.xmap.window)) ||
                             (ev.type == ConfigureNotify && ev.xconfigure.event == m_root &&
                              !ev.xconfigure.override_redirect && !IsOurs(ev.xconfigure.window) &&
                              ev.xconfigure.above != None && IsOurs(ev.xconfigure.above));
        if (covered) RaiseTopMost();
    }
    // While none of ours is active and none has the focus, another window made
    // active concerns us only if it is one of ours, and a window the manager
    // activates gets the focus too (a press activates ours here at once): the
    // active window is read then, not at every change of another program's
    // windows. The mirror reads it anew for whoever asks meanwhile.
    if (ev.type == PropertyNotify && ev.xproperty.window == m_root &&
        ev.xproperty.atom == m_atoms.netActiveWindow && (m_hActive != nullptr || m_bOwnFocus) &&
        !ActiveChangesAgain())
        ReadActive();
}

void CX11Desktop::OnFocusChange(const XEvent& ev) {
    if (!IsOurs(ev.xfocus.window) || ev.xfocus.detail == NotifyPointer) return;
    m_bOwnFocus = ev.type == FocusIn;
    if (m_bOwnFocus && m_hActive == nullptr) ReadActive();
}

void CX11Desktop::ReadActive() {
    const Window active = m_mirror.Active();
    const HWND h = HandleOf(active);
    // Right after a press activated one of ours, a notice of another window is
    // older news than the press: the window manager has yet to catch up.
    if (m_bPressActivation) {
        if (h == m_hActive || TickCount() - m_pressActivatedTick >= kPressActivationGraceMs)
            m_bPressActivation = false;
        else
            return;
    }
    SetActive(Own(h) != nullptr ? h : nullptr);
}

// Another change of the active window read with this one: it answers for both,
// with one question (a window that goes and a new one that takes the focus
// change it twice in a moment).
bool CX11Desktop::ActiveChangesAgain() {
    struct Look {
        Window root;
        Atom atom;
        bool found;
    } look{m_root, m_atoms.netActiveWindow, false};
    XEvent ev;
    // The queue is only looked through: nothing is taken from it.
    XCheckIfEvent(
        m_dpy, &ev,
        [](Display*, XEvent* e, XPointer arg) -> Bool {
            auto* l = reinterpret_cast<Look*>(arg);
            l->found = l->found || (e->type == PropertyNotify && e->xproperty.window == l->root &&
                                    e->xproperty.atom == l->atom);
            return False;
        },
        reinterpret_cast<XPointer>(&look));
    return look.found;
}

void CX11Desktop::OnCloseRequest(HWND hwnd) { Queue().PostMessage(hwnd, WM_CLOSE, 0, 0); }

void CX11Desktop::SetActive(HWND hwnd) {
    if (hwnd == m_hActive) return;
    const HWND old = m_hActive;
    m_hActive = hwnd;
    SendActivation(old, hwnd);
}

void CX11Desktop::SendActivation(HWND from, HWND to) {
    if (from != nullptr) Queue().SendNotice({from, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(to)});
    if (to != nullptr) Queue().SendNotice({to, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(from)});
}

HWND CX11Desktop::ActiveWindow() { return m_hActive; }

// --- The end of the session -----------------------------------------------------

// The program's windows that no other of its windows owns, in the order they were made.
std::vector<HWND> CX11Desktop::TopLevels() const {
    std::vector<HWND> tops;
    for (HWND h : m_order)
        if (const COwnWindow* w = Own(h); w != nullptr && w->owner == nullptr) tops.push_back(h);
    return tops;
}

void CX11Desktop::QueryEndSession() { ::QueryEndSession(TopLevels()); }

// A signal, a lost display or the session manager's last word: nothing to refuse.
void CX11Desktop::EndSession() {
    static bool s_bEnding = false;
    if (!s_bEnding) {
        s_bEnding = true;
        ::EndSession(TopLevels(), false);
    }
    CX11Desktop::TerminateProcess(0);
}

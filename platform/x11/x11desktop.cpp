// The process, the message queue and the input of the Linux desktop.
#include "platform/x11/x11desktop.h"

#include <FL/Enumerations.H>
#include <FL/Fl.H>
#include <FL/fl_ask.H>
#include <FL/x.H>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "platform/framework/messages.h"
#include "platform/framework/wnd.h"
#include "platform/posix/profilefiles.h"
#include "platform/x11/flownwindow.h"
#include "platform/x11/session.h"
#include "platform/x11/userfiles.h"

namespace {

CX11Desktop* s_desktop = nullptr;

// The double-click rules of the program's home platform: the second press within
// half a second and two pixels of the first, on the same window.
constexpr uint32_t kDoubleClickMs = 500;
constexpr int32_t kDoubleClickSlop = 2;

// How long a press's activation outweighs the window manager's older notices.
constexpr uint32_t kPressActivationGraceMs = 500;

constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;

// The longest wait in one go when no timer is due: signals and the session wake
// the loop through descriptors, so this only bounds a lost wake-up.
constexpr double kIdleWaitSeconds = 1.0;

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
        case FL_Control_R: return 17;
        case FL_Alt_L:
        case FL_Alt_R: return 18;
        case FL_Tab: return 9;
        case FL_BackSpace: return 8;
        default: return 0xFF;  // a key the program has no name for; its release still counts
    }
}

}  // namespace

CX11Desktop* TheX11Desktop() { return s_desktop; }

CX11Desktop::CX11Desktop(Display* dpy)
    : m_dpy(dpy), m_root(DefaultRootWindow(dpy)), m_atoms(dpy), m_props(dpy, m_atoms) {
    s_desktop = this;
    InstallQuietErrorHandler();
    // A font with Japanese glyphs for every text we draw: menus, boxes.
    Fl::set_font(FL_HELVETICA, "VL PGothic");
    fl_close = "OK";
    Fl::add_handler(HandleUnclaimedEvent);
    XWindowAttributes attrs;
    XGetWindowAttributes(m_dpy, m_root, &attrs);
    XSelectInput(m_dpy, m_root, attrs.your_event_mask | PropertyChangeMask);
    WatchSession();
}

CX11Desktop::~CX11Desktop() {
    Fl::remove_handler(HandleUnclaimedEvent);
    s_desktop = nullptr;
}

// --- The process -------------------------------------------------------------

std::string CX11Desktop::ModuleFileName() {
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string("peepkin");
}

uint32_t CX11Desktop::TickCount() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<uint32_t>(static_cast<uint64_t>(ts.tv_sec) * 1000u +
                                 static_cast<uint64_t>(ts.tv_nsec) / 1000000u);
}

void CX11Desktop::SleepMs(uint32_t ms) {
    XFlush(m_dpy);  // puts wait for a flush; the screen shows them during the pause
    timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>(ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

uint32_t CX11Desktop::ThreadLocale() { return LocaleLanguageId(); }

bool CX11Desktop::CreateNamedMutex(const std::string& name) { return TakeUserLock(name); }

std::string CX11Desktop::ProfilePath(const std::string& fileName) { return SettingsFilePath(fileName); }

std::string CX11Desktop::ReadProfile(const std::string& section, const std::string& key,
                                     const std::string& def, const std::string& path) {
    return ReadProfileString(section, key, def, path);
}

bool CX11Desktop::WriteProfile(const std::string& section, const std::string& key, const std::string& value,
                               const std::string& path) {
    MakeParentDirectories(path);
    return WriteProfileString(section, key, value, path);
}

void CX11Desktop::TerminateProcess(int status) {
    std::fflush(nullptr);
    _exit(status);
}

// --- The queue ------------------------------------------------------------------

void CX11Desktop::PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    m_posted.push_back({hwnd, message, wParam, lParam});
    if (m_nNested > 0) Fl::add_timeout(0.0, NestedPump, this);
}

void CX11Desktop::PostQuitMessage(int exitCode) {
    m_bQuit = true;
    m_nQuitCode = exitCode;
}

int32_t CX11Desktop::MsUntilNextTimer(bool bNested) const {
    const uint32_t now = s_desktop->TickCount();
    int32_t best = INT32_MAX;
    for (const CTimer& t : m_timers) {
        if (bNested && TimerBlocked(t)) continue;
        const auto left = static_cast<int32_t>(t.due - now);  // signed: survives the wrap
        if (left < best) best = left;
    }
    if (best == INT32_MAX) return -1;
    return best < 0 ? 0 : best;
}

// In a nested loop, a timer whose handler opened that loop waits for it to end.
bool CX11Desktop::TimerBlocked(const CTimer& t) const {
    const COwnWindow* w = Own(t.hwnd);
    return w != nullptr && w->nTimerDepth > 0;
}

// Sent messages first, then posted ones, input, paint, and a due timer last. In
// a nested FLTK loop input stays queued (FLTK's menu or box has it) and the quit
// message waits for our own loop.
bool CX11Desktop::TakeQueued(CMsg& msg, bool bNested) {
    DeliverSent();
    if (!m_posted.empty()) {
        msg = m_posted.front();
        m_posted.pop_front();
        return true;
    }
    if (!bNested && m_bQuit) {
        m_bQuit = false;
        msg = {nullptr, WM_QUIT, static_cast<WPARAM>(m_nQuitCode), 0};
        return true;
    }
    if (!bNested && !m_input.empty()) {
        msg = m_input.front();
        m_input.pop_front();
        return true;
    }
    for (HWND h : m_order) {
        const COwnWindow* w = Own(h);
        if (w != nullptr && w->bVisible && w->bInvalid) {
            msg = {h, WM_PAINT, 0, 0};
            return true;
        }
    }
    const uint32_t now = TickCount();
    CTimer* due = nullptr;
    for (CTimer& t : m_timers) {
        if (static_cast<int32_t>(now - t.due) < 0 || (bNested && TimerBlocked(t))) continue;
        if (due == nullptr || static_cast<int32_t>(t.due - due->due) < 0) due = &t;
    }
    if (due != nullptr) {
        due->due = now + due->period;
        msg = {due->hwnd, WM_TIMER, due->id, 0};
        return true;
    }
    return false;
}

// One wait a tick: a look at the connection costs a select and reads, so a
// message that follows a wait is taken without another one. Events read with a
// reply wait in Xlib's queue and are handled first; a run of messages without a
// wait (due timers, posts) still looks before every second one, so no run
// starves input.
bool CX11Desktop::GetMessage(CMsg& msg) {
    if (XQLength(m_dpy) > 0 || m_nTakenSinceLook >= 2) {
        Fl::check();
        m_nTakenSinceLook = 0;
    }
    for (;;) {
        if (TakeQueued(msg, false)) {
            ++m_nTakenSinceLook;
            return msg.message != WM_QUIT;
        }
        const int32_t ms = MsUntilNextTimer(false);
        Fl::wait(ms < 0 ? kIdleWaitSeconds : ms / 1000.0);
        m_nTakenSinceLook = 0;
    }
}

LRESULT CX11Desktop::DispatchMessage(const CMsg& msg) {
    COwnWindow* w = Own(msg.hwnd);
    if (w == nullptr || w->wnd == nullptr) return 0;
    if (msg.message != WM_TIMER) return w->wnd->WindowProc(msg.message, msg.wParam, msg.lParam);
    const HWND h = msg.hwnd;
    ++w->nTimerDepth;
    const LRESULT r = w->wnd->WindowProc(msg.message, msg.wParam, msg.lParam);
    if (COwnWindow* still = Own(h)) --still->nTimerDepth;
    return r;
}

LRESULT CX11Desktop::DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    COwnWindow* w = Own(hwnd);
    switch (message) {
        case WM_PAINT: ValidateWindow(hwnd); return 0;
        case WM_RBUTTONUP:
            if (w != nullptr && w->wnd != nullptr) {
                const CPoint pt = PointFromParam(lParam);
                w->wnd->WindowProc(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                                   MakePointParam(pt.x + w->rcClient.left, pt.y + w->rcClient.top));
            }
            return 0;
        case WM_CLOSE: DestroyOwnWindow(hwnd); return 0;
        case WM_QUERYENDSESSION:
        case WM_INITDIALOG: return TRUE;
        default: return 0;
    }
}

void CX11Desktop::SetTimer(HWND hwnd, UINT id, UINT periodMs) {
    const uint32_t due = TickCount() + periodMs;
    for (CTimer& t : m_timers) {
        if (t.hwnd == hwnd && t.id == id) {
            t.period = periodMs;
            t.due = due;
            return;
        }
    }
    m_timers.push_back({hwnd, id, periodMs, due});
}

void CX11Desktop::KillTimer(HWND hwnd, UINT id) {
    std::erase_if(m_timers, [&](const CTimer& t) { return t.hwnd == hwnd && t.id == id; });
}

// Window-system notices (activation, moves made by the window manager) are
// handled as sent messages: at once, between two queued messages.
void CX11Desktop::DeliverSent() {
    while (!m_sent.empty()) {
        const CMsg m = m_sent.front();
        m_sent.pop_front();
        if (COwnWindow* w = Own(m.hwnd); w != nullptr && w->wnd != nullptr)
            w->wnd->WindowProc(m.message, m.wParam, m.lParam);
    }
}

// FLTK's own modal loops (a popup menu, a message box) do not come back to
// GetMessage; a timeout dispatches posted messages, paints and due timers there.
void CX11Desktop::BeginNested() {
    if (m_nNested++ == 0) Fl::add_timeout(0.0, NestedPump, this);
}

void CX11Desktop::EndNested() {
    if (--m_nNested == 0) Fl::remove_timeout(NestedPump, this);
}

void CX11Desktop::NestedPump(void* data) {
    auto* self = static_cast<CX11Desktop*>(data);
    if (self->m_nNested == 0) return;
    if (!self->m_bPumping) {
        self->m_bPumping = true;
        CMsg msg;
        // A bounded batch: the menu must get its own events between two batches.
        for (int i = 0; i < 16 && self->TakeQueued(msg, true); ++i) self->DispatchMessage(msg);
        self->m_bPumping = false;
    }
    if (self->m_nNested == 0) return;
    const int32_t ms = self->MsUntilNextTimer(true);
    Fl::remove_timeout(NestedPump, data);
    Fl::add_timeout(ms < 0 ? kIdleWaitSeconds : (ms < 1 ? 1 : ms) / 1000.0, NestedPump, data);
}

// --- Input ----------------------------------------------------------------------

void CX11Desktop::OnMouse(HWND hwnd, int flEvent, int button, CPoint screen) {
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
        if (!m_input.empty() && m_input.back().message == WM_MOUSEMOVE && m_input.back().hwnd == target)
            m_input.back() = {target, WM_MOUSEMOVE, keys, lp};
        else
            m_input.push_back({target, WM_MOUSEMOVE, keys, lp});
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
                m_input.push_back({target, dbl ? WM_LBUTTONDBLCLK : WM_LBUTTONDOWN, MK_LBUTTON, lp});
                // After a double-click the next press starts a new pair.
                m_bDblClickArmed = !dbl;
                m_hLastClick = target;
                m_lastClickTick = now;
                m_ptLastClick = screen;
            } else if (button == FL_RIGHT_MOUSE) {
                m_input.push_back({target, WM_RBUTTONDOWN, MK_RBUTTON, lp});
            }
            break;
        }
        case FL_RELEASE:
            if (button == FL_LEFT_MOUSE) m_input.push_back({target, WM_LBUTTONUP, 0, lp});
            if (button == FL_RIGHT_MOUSE) m_input.push_back({target, WM_RBUTTONUP, 0, lp});
            break;
        default: break;  // a move, queued above when the place changed
    }
}

void CX11Desktop::OnKey(HWND hwnd, bool bDown, int flKey) {
    const COwnWindow* w = Own(hwnd);
    if (w == nullptr || !w->bEnabled) return;
    const LPARAM flags = bDown ? 1 : static_cast<LPARAM>(0xC0000001u);
    m_input.push_back({hwnd, bDown ? WM_KEYDOWN : WM_KEYUP, VirtualKey(flKey), flags});
}

void CX11Desktop::OnXEvent(const XEvent& ev) {
    if (ev.type == PropertyNotify && ev.xproperty.window == m_root &&
        ev.xproperty.atom == m_atoms.netActiveWindow) {
        const Window active = m_props.WindowProp(m_root, m_atoms.netActiveWindow);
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
}

void CX11Desktop::OnCloseRequest(HWND hwnd) { PostMessage(hwnd, WM_CLOSE, 0, 0); }

void CX11Desktop::SetActive(HWND hwnd) {
    if (hwnd == m_hActive) return;
    const HWND old = m_hActive;
    m_hActive = hwnd;
    SendActivation(old, hwnd);
}

void CX11Desktop::SendActivation(HWND from, HWND to) {
    if (from != nullptr) m_sent.push_back({from, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(to)});
    if (to != nullptr) m_sent.push_back({to, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(from)});
}

HWND CX11Desktop::ActiveWindow() { return m_hActive; }

// --- The end of the session -----------------------------------------------------

void CX11Desktop::QueryEndSession() {
    const std::vector<HWND> order = m_order;
    for (HWND h : order)
        if (COwnWindow* w = Own(h); w != nullptr && w->wnd != nullptr && w->owner == nullptr)
            w->wnd->WindowProc(WM_QUERYENDSESSION, 0, 0);
}

void CX11Desktop::EndSession() {
    static bool s_bEnding = false;
    if (!s_bEnding) {
        s_bEnding = true;
        QueryEndSession();
        const std::vector<HWND> order = m_order;
        for (HWND h : order)
            if (COwnWindow* w = Own(h); w != nullptr && w->wnd != nullptr && w->owner == nullptr)
                w->wnd->WindowProc(WM_ENDSESSION, TRUE, 0);
    }
    CX11Desktop::TerminateProcess(0);
}

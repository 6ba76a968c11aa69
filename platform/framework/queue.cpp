#include "platform/framework/queue.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "platform/framework/api.h"
#include "platform/framework/messages.h"
#include "platform/framework/wnd.h"

// --- The queue ---------------------------------------------------------------------

namespace {

// A user's escape hatch and the way to compare both runs: every tick comes.
bool EveryTickAsked() {
    static const bool asked = [] {
        const char* v = std::getenv("PEEPKIN_EVERY_TICK");
        return v != nullptr && std::strcmp(v, "1") == 0;
    }();
    return asked;
}

}  // namespace

CMessageQueue::CMessageQueue(CQueuedDesktop& desktop) : m_desktop(desktop), m_bEveryTick(EveryTickAsked()) {}

void CMessageQueue::SetEveryTick(bool on) {
    m_bEveryTick = on;
    if (on) EndRests();
}

bool CMessageQueue::GetMessage(CMsg& msg) {
    m_desktop.CheckEvents();
    while (!Take(msg, false)) {
        UpdatePointerWatch();
        // The clock as Take just read it: a read costs more than the microseconds since.
        m_desktop.WaitForEvents(MsUntilNextTimer(false, m_nTimersLookedAt));
    }
    return msg.message != WM_QUIT;
}

void CMessageQueue::PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    m_posted.push_back({hwnd, message, wParam, lParam});
    m_desktop.MessagePosted();
}

// Kept as a flag, so two calls before the quit is taken give one WM_QUIT, with the later code.
void CMessageQueue::PostQuitMessage(int exitCode) {
    m_bQuit = true;
    m_nQuitCode = exitCode;
}

void CMessageQueue::PostInput(const CMsg& msg, bool bReplaceMove) {
    // Only the last entry is looked at: for move, button, move all three stay, so the button keeps
    // its place between the two positions.
    if (bReplaceMove && msg.message == WM_MOUSEMOVE && !m_input.empty() &&
        m_input.back().message == WM_MOUSEMOVE && m_input.back().hwnd == msg.hwnd)
        m_input.back() = msg;
    else
        m_input.push_back(msg);
}

void CMessageQueue::SendNotice(const CMsg& msg) { m_notices.push_back(msg); }

// Notices first, then posted messages, the quit message, input, paint, and a due
// timer last.
bool CMessageQueue::Take(CMsg& msg, bool bInNativeLoop) {
    // Anything taken but the resting timer itself ends the rests first: its
    // handler may change what the ticks would do, and a window catches up with
    // the ticks left out so far before it handles it.
    if (!m_notices.empty()) EndRests();
    DeliverNotices();
    if (!m_posted.empty()) {
        EndRests();
        msg = m_posted.front();
        m_posted.pop_front();
        return true;
    }
    if (!bInNativeLoop && m_bQuit) {
        EndRests();
        m_bQuit = false;
        msg = {nullptr, WM_QUIT, static_cast<WPARAM>(m_nQuitCode), 0};
        return true;
    }
    if (!bInNativeLoop && !m_input.empty()) {
        EndRests();
        msg = m_input.front();
        m_input.pop_front();
        return true;
    }
    if (TakePaint(msg)) {
        EndRests();
        return true;
    }
    const uint64_t now = m_desktop.Milliseconds();
    m_nTimersLookedAt = now;
    if (const std::optional<size_t> due = DueTimer(bInNativeLoop, now)) {
        CTimer& t = m_timers[*due];
        EndRests(&t);
        // A rest that ran its course: all its ticks were left out.
        t.leftOut += t.restTicks;
        t.restTicks = 0;
        t.reported = t.leftOut;
        t.leftOut = 0;
        // The next period counts from now, so late ticks are not queued twice.
        t.due = now + t.periodMs;
        msg = {t.hwnd, WM_TIMER, t.id, 0};
        return true;
    }
    return false;
}

// --- Rests ----------------------------------------------------------------------------

void CMessageQueue::RestTimer(HWND hwnd, UINT id, UINT ticks) {
    CTimer* t = Timer(hwnd, id);
    if (t == nullptr || ticks == 0 || m_bEveryTick || t->periodMs == 0) return;
    if (t->restTicks != 0) {
        // A rest asked again: it counts from the ticks still to come.
        const UINT passed = RestTicksPassed(*t);
        t->leftOut += passed;
        t->due = t->restFirst + uint64_t{passed} * t->periodMs;
    }
    // The grid stays: the ticks left out are the next ones the timer has.
    t->restFirst = t->due;
    t->restTicks = ticks;
    t->due = t->restFirst + uint64_t{ticks} * t->periodMs;
}

// The ticks of a rest whose times are not after now: a change the driver makes
// at a tick's time comes after that tick, as it does when every tick comes.
UINT CMessageQueue::RestTicksPassed(const CTimer& t) const {
    return RestTicksPassedAt(t, m_desktop.Milliseconds());
}

UINT CMessageQueue::RestTicksPassedAt(const CTimer& t, uint64_t now) {
    if (t.restTicks == 0 || now < t.restFirst) return 0;
    return static_cast<UINT>(std::min<uint64_t>(t.restTicks, (now - t.restFirst) / t.periodMs + 1));
}

void CMessageQueue::EndRests(const CTimer* except) { EndRestsAsOf(m_desktop.Milliseconds(), except); }

void CMessageQueue::EndRestsAsOf(uint64_t now, const CTimer* except) {
    for (CTimer& t : m_timers) {
        if (&t == except || t.restTicks == 0) continue;
        const UINT passed = RestTicksPassedAt(t, now);
        t.leftOut += passed;
        // Back on the first of its times after now (or at the rest's end).
        t.due = t.restFirst + uint64_t{passed} * t.periodMs;
        t.restTicks = 0;
    }
}

void CMessageQueue::Wake() { EndRests(); }

void CMessageQueue::WakeAsOf(uint64_t ms) { EndRestsAsOf(std::min(ms, m_desktop.Milliseconds()), nullptr); }

bool CMessageQueue::Resting() const {
    return std::any_of(m_timers.begin(), m_timers.end(), [](const CTimer& t) { return t.restTicks != 0; });
}

int32_t CMessageQueue::MsUntilRestTick(uint32_t afterMs) const {
    const uint64_t now = m_desktop.Milliseconds();
    std::optional<uint64_t> next;
    for (const CTimer& t : m_timers) {
        const UINT passed = RestTicksPassedAt(t, now + afterMs);
        if (t.restTicks == 0 || passed >= t.restTicks) continue;
        const uint64_t at = t.restFirst + uint64_t{passed} * t.periodMs;
        next = std::min(next.value_or(at), at);
    }
    if (!next) return -1;
    return static_cast<int32_t>(std::min<uint64_t>(*next > now ? *next - now : 0, INT32_MAX));
}

// Told only before a wait: a rest that ends in a tick whose handler rests again
// costs the window system nothing.
void CMessageQueue::UpdatePointerWatch() {
    const bool on = Resting();
    if (on == m_bWatching) return;
    m_bWatching = on;
    m_desktop.WatchPointer(on);
}

UINT CMessageQueue::TicksLeftOut(HWND hwnd, UINT id) const {
    const CTimer* t = Timer(hwnd, id);
    const COwn* w = Own(hwnd);
    return t != nullptr && w != nullptr && w->nTimerDepth > 0 ? t->reported : 0;
}

UINT CMessageQueue::TicksLeftOutSoFar(HWND hwnd, UINT id) const {
    const CTimer* t = Timer(hwnd, id);
    return t != nullptr ? t->leftOut + RestTicksPassed(*t) : 0;
}

CMessageQueue::CTimer* CMessageQueue::Timer(HWND hwnd, UINT id) {
    return const_cast<CTimer*>(std::as_const(*this).Timer(hwnd, id));
}

const CMessageQueue::CTimer* CMessageQueue::Timer(HWND hwnd, UINT id) const {
    for (const CTimer& t : m_timers)
        if (t.hwnd == hwnd && t.id == id) return &t;
    return nullptr;
}

bool CMessageQueue::TakeInNativeLoop(CMsg& msg) {
    if (Take(msg, true)) return true;
    UpdatePointerWatch();  // the toolkit's loop waits next
    return false;
}

// Each is handled at once, as a sent message; one may bring others.
void CMessageQueue::DeliverNotices() {
    while (!m_notices.empty()) {
        // Copied and removed before the call, because the handler may add notices or destroy a
        // window, which erases from this deque.
        const CMsg m = m_notices.front();
        m_notices.pop_front();
        if (CWnd* wnd = CWnd::FromHandlePermanent(m.hwnd)) wnd->WindowProc(m.message, m.wParam, m.lParam);
    }
}

bool CMessageQueue::TakePaint(CMsg& msg) const {
    for (const COwn& w : m_windows) {
        if (w.bInvalid && m_desktop.IsVisible(w.hwnd)) {
            msg = {w.hwnd, WM_PAINT, 0, 0};
            return true;
        }
    }
    return false;
}

// The timer due longest, by its place in m_timers.
std::optional<size_t> CMessageQueue::DueTimer(bool bInNativeLoop, uint64_t now) const {
    std::optional<size_t> due;
    for (size_t i = 0; i < m_timers.size(); ++i) {
        const CTimer& t = m_timers[i];
        if (t.due > now || (bInNativeLoop && TimerBlocked(t))) continue;
        if (!due || t.due < m_timers[*due].due) due = i;
    }
    return due;
}

// In a native modal loop, a timer whose handler opened that loop waits for it to end.
bool CMessageQueue::TimerBlocked(const CTimer& t) const {
    // The count is kept per window, so every timer of that window is held back, not just the one
    // that fired.
    const COwn* w = Own(t.hwnd);
    return w != nullptr && w->nTimerDepth > 0;
}

int32_t CMessageQueue::MsUntilNextTimer(bool bInNativeLoop) const {
    return MsUntilNextTimer(bInNativeLoop, m_desktop.Milliseconds());
}

int32_t CMessageQueue::MsUntilNextTimer(bool bInNativeLoop, uint64_t now) const {
    std::optional<uint64_t> next;
    for (const CTimer& t : m_timers)
        if (!(bInNativeLoop && TimerBlocked(t))) next = std::min(next.value_or(t.due), t.due);
    if (!next) return -1;
    return static_cast<int32_t>(std::min<uint64_t>(*next > now ? *next - now : 0, INT32_MAX));
}

bool CMessageQueue::HasWork() const {
    if (!m_notices.empty() || !m_posted.empty() || m_bQuit || !m_input.empty()) return true;
    CMsg paint;
    return TakePaint(paint) || DueTimer(false, m_desktop.Milliseconds()).has_value();
}

LRESULT CMessageQueue::DispatchMessage(const CMsg& msg) {
    CWnd* wnd = CWnd::FromHandlePermanent(msg.hwnd);
    if (wnd == nullptr) return 0;
    if (msg.message != WM_TIMER) return wnd->WindowProc(msg.message, msg.wParam, msg.lParam);
    if (COwn* w = Own(msg.hwnd)) ++w->nTimerDepth;
    const LRESULT result = wnd->WindowProc(msg.message, msg.wParam, msg.lParam);
    if (COwn* w = Own(msg.hwnd)) --w->nTimerDepth;  // the window may be gone by now
    if (CTimer* t = Timer(msg.hwnd, static_cast<UINT>(msg.wParam))) t->reported = 0;
    return result;
}

LRESULT CMessageQueue::DefWindowProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam) {
    switch (message) {
        // Without this, a window that leaves WM_PAINT to the default would be handed it again and
        // again, and timers would starve.
        case WM_PAINT: ValidateWindow(hwnd); return 0;
        case WM_RBUTTONUP: {
            // The right button's release asks for the context menu, at the point on
            // the screen where it happened.
            const CPoint pt = PointFromParam(lParam);
            // The message's point is relative to the window: (5, 7) in a window at (100, 200)
            // becomes (105, 207).
            const CRect rc = m_desktop.WindowRect(hwnd);
            ::SendMessage(hwnd, WM_CONTEXTMENU, reinterpret_cast<WPARAM>(hwnd),
                          MakePointParam(static_cast<int32_t>(int64_t{pt.x} + rc.left),
                                         static_cast<int32_t>(int64_t{pt.y} + rc.top)));
            return 0;
        }
        case WM_CLOSE:
            if (CWnd* wnd = CWnd::FromHandlePermanent(hwnd)) wnd->DestroyWindow();
            return 0;
        case WM_QUERYENDSESSION: return TRUE;
        default: return 0;
    }
}

// --- Timers and painting ------------------------------------------------------------

void CMessageQueue::SetTimer(HWND hwnd, UINT id, UINT periodMs) {
    if (Own(hwnd) == nullptr) return;
    const uint64_t due = m_desktop.Milliseconds() + periodMs;
    for (CTimer& t : m_timers) {
        if (t.hwnd == hwnd && t.id == id) {
            // Set again: its period starts over, and so does what it tells.
            t = {hwnd, id, periodMs, due};
            return;
        }
    }
    m_timers.push_back({hwnd, id, periodMs, due});
}

void CMessageQueue::KillTimer(HWND hwnd, UINT id) {
    std::erase_if(m_timers, [&](const CTimer& t) { return t.hwnd == hwnd && t.id == id; });
}

void CMessageQueue::InvalidateWindow(HWND hwnd) {
    if (COwn* w = Own(hwnd)) w->bInvalid = true;
}

void CMessageQueue::ValidateWindow(HWND hwnd) {
    if (COwn* w = Own(hwnd)) w->bInvalid = false;
}

// --- The life of a window --------------------------------------------------------

HWND CMessageQueue::CreateOwnWindow(CWnd& wnd, const CWindowSpec& spec) {
    const HWND hwnd = m_desktop.CreateNativeWindow(spec);
    if (hwnd == nullptr) return nullptr;
    // Attached and listed before the first message, so that handlers can already set timers and
    // invalidate the window.
    wnd.Attach(hwnd);
    m_windows.push_back({hwnd});
    // As on the program's home platform, a new window hears of its position
    // before its creation message.
    const CRect rc = m_desktop.WindowRect(hwnd);
    wnd.WindowProc(WM_MOVE, 0, MakePointParam(rc.left, rc.top));
    const LRESULT created = spec.dialog != nullptr
                                ? wnd.WindowProc(WM_INITDIALOG, 0, 0)
                                : wnd.WindowProc(WM_CREATE, 0, reinterpret_cast<LPARAM>(&spec));
    if (spec.dialog == nullptr && created == -1) {
        DestroyOwnWindow(hwnd);
        return nullptr;
    }
    if (Own(hwnd) == nullptr) return nullptr;  // destroyed during its creation
    if (spec.style & WS_VISIBLE) m_desktop.ShowWindow(hwnd, SW_SHOW);
    return hwnd;
}

void CMessageQueue::DestroyOwnWindow(HWND hwnd) {
    // Forgotten first, so that a second destruction from WM_DESTROY does nothing.
    const auto it =
        std::find_if(m_windows.begin(), m_windows.end(), [&](const COwn& w) { return w.hwnd == hwnd; });
    if (it == m_windows.end()) return;
    m_windows.erase(it);
    CWnd* wnd = CWnd::FromHandlePermanent(hwnd);
    if (wnd != nullptr) wnd->WindowProc(WM_DESTROY, 0, 0);
    // Cleared after WM_DESTROY, so that input and notices its handler queued for the window go
    // too.
    std::erase_if(m_timers, [&](const CTimer& t) { return t.hwnd == hwnd; });
    std::erase_if(m_input, [&](const CMsg& m) { return m.hwnd == hwnd; });
    std::erase_if(m_notices, [&](const CMsg& m) { return m.hwnd == hwnd; });
    m_desktop.DestroyNativeWindow(hwnd);
    // The object must outlive its WM_DESTROY handler, as it is used again here.
    if (wnd != nullptr) wnd->Detach();
}

CMessageQueue::COwn* CMessageQueue::Own(HWND hwnd) {
    return const_cast<COwn*>(std::as_const(*this).Own(hwnd));
}

const CMessageQueue::COwn* CMessageQueue::Own(HWND hwnd) const {
    const auto it =
        std::find_if(m_windows.begin(), m_windows.end(), [&](const COwn& w) { return w.hwnd == hwnd; });
    return it == m_windows.end() ? nullptr : &*it;
}

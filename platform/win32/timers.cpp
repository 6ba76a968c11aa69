// The program's timers, and their rests.
//
// A timer is the system's own. When a window says that its timer's next ticks
// are quiet (RestTimer), the system timer is set once, for the tick after them,
// and the pointer's raw motion and the keyboard's raw keys are asked for, since
// a pointer that merely moves over other windows, or a key pressed in another
// program, sends the program nothing else. The system is also asked to tell of
// other programs' top-level windows coming to the front, moving, showing,
// hiding and going (a window moved by keys or raised by its own program, which
// the eyes may sit on). Any of these, or any message of the program's, ends the
// rest early: the timer then comes back on the first
// of its times not before that moment, and its handler hears how many of its
// times were left out. The times are the grid of the period from when the timer
// was set, on the performance counter, so that a rest neither shifts nor
// stretches the ticks after it. The raw input and the window events are given
// up once no timer rests (after the handler of a tick that came at the end of
// its rest, which mostly rests again), or a moving pointer would wake the
// program once for every report; and while the pointer moves, every tick comes.
#include <algorithm>
#include <cstdint>
#include <map>
#include <utility>

#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"

namespace {

struct CTimer {
    UINT periodMs = 0;
    int64_t originUs = 0;  // when it was set: its times are origin + k * period
    int64_t lastTick = 0;  // k of the last WM_TIMER that came
    bool bResting = false;
    int64_t wakeTick = 0;   // resting: the time it comes back at the latest
    int64_t armedTick = 0;  // not 0: the system timer is set once, for this time
    UINT leftOut = 0;       // for the handler of the WM_TIMER now coming
    bool bRearm = false;    // after the handler: the period again, unless it rests once more
};

using TimerKey = std::pair<HWND, UINT>;
std::map<TimerKey, CTimer>& Timers() {  // the program runs on one thread
    static std::map<TimerKey, CTimer> timers;
    return timers;
}
HWND s_pointerWatcher = nullptr;   // the window the raw input goes to, while a timer rests
HWINEVENTHOOK s_windowHooks[2]{};  // other programs' windows, while a timer rests
// A rest came to its end with the pointer still: the raw motion stays asked for
// through the tick's handler, which mostly rests again.
bool s_bWatchThroughHandler = false;
// A rest ended by raw input: the pointer may be moving, and rests wait until it
// is seen standing at s_pointerAt, where it was last seen (at once after a key).
bool s_bPointerMoving = false;
POINT s_pointerAt{};

int64_t NowUs() {
    static const int64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? f.QuadPart : 1;
    }();
    LARGE_INTEGER c{};
    QueryPerformanceCounter(&c);
    // In two parts: the counter times a million would overflow after some days.
    return c.QuadPart / frequency * 1000000 + c.QuadPart % frequency * 1000000 / frequency;
}

int64_t PeriodUs(const CTimer& t) { return int64_t{t.periodMs} * 1000; }
int64_t TimeOf(const CTimer& t, int64_t tick) { return t.originUs + tick * PeriodUs(t); }

// The first of the timer's times not before now.
int64_t FirstTickFrom(const CTimer& t, int64_t nowUs) {
    const int64_t since = nowUs - t.originUs;
    if (since <= 0 || PeriodUs(t) <= 0) return 0;
    return (since + PeriodUs(t) - 1) / PeriodUs(t);
}

// The system timer fires once, at the timer's time `tick` (the system makes a
// delay shorter than its minimum that minimum).
void ArmOnce(HWND hwnd, UINT id, CTimer& t, int64_t tick) {
    const int64_t delayUs = TimeOf(t, tick) - NowUs();
    const UINT delayMs = delayUs <= 0 ? 0 : static_cast<UINT>((delayUs + 999) / 1000);
    ::SetTimer(hwnd, id, delayMs, nullptr);
    t.armedTick = tick;
}

void EndRests(bool bStopWatching = true);

// Called from within the wait for a message. Only a top-level window's own
// events matter: the others (the cursor's, a caret's, a control's) come often
// and change nothing the eyes sit on. The watch is kept until the timer's tick,
// which comes at once and gives it up: no unhooking from inside the hook.
void CALLBACK HearWindowEvent(HWINEVENTHOOK, DWORD, HWND hwnd, LONG idObject, LONG idChild, DWORD, DWORD) {
    if (idObject != OBJID_WINDOW || idChild != CHILDID_SELF || hwnd == nullptr) return;
    if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD) != 0) return;
    EndRests(false);
}

bool WatchPointer(HWND hwnd) {
    if (s_pointerWatcher == hwnd) return true;
    // Usage page 1 (generic desktop), usage 2 (mouse) and 6 (keyboard); also
    // while the window is not in front, which the eyes never are.
    RAWINPUTDEVICE devices[]{{0x01, 0x02, RIDEV_INPUTSINK, hwnd}, {0x01, 0x06, RIDEV_INPUTSINK, hwnd}};
    if (!RegisterRawInputDevices(devices, 2, sizeof devices[0])) return false;
    s_pointerWatcher = hwnd;
    // Two ranges: the front window to the end of a move or resize, and a
    // window's going, showing and hiding to its moving. Without them (the
    // system may refuse) a rest still ends on its own time.
    constexpr DWORD kFlags = WINEVENT_OUTOFCONTEXT | WINEVENT_SKIPOWNPROCESS;
    s_windowHooks[0] = SetWinEventHook(EVENT_SYSTEM_FOREGROUND, EVENT_SYSTEM_MOVESIZEEND, nullptr,
                                       HearWindowEvent, 0, 0, kFlags);
    s_windowHooks[1] = SetWinEventHook(EVENT_OBJECT_DESTROY, EVENT_OBJECT_LOCATIONCHANGE, nullptr,
                                       HearWindowEvent, 0, 0, kFlags);
    return true;
}

void StopWatchingPointerUnlessResting() {
    if (s_pointerWatcher == nullptr) return;
    for (const auto& [key, t] : Timers())
        if (t.bResting) return;
    RAWINPUTDEVICE devices[]{{0x01, 0x02, RIDEV_REMOVE, nullptr}, {0x01, 0x06, RIDEV_REMOVE, nullptr}};
    RegisterRawInputDevices(devices, 2, sizeof devices[0]);
    for (HWINEVENTHOOK& hook : s_windowHooks) {
        if (hook != nullptr) UnhookWinEvent(hook);
        hook = nullptr;
    }
    s_pointerWatcher = nullptr;
}

void EndRests(bool bStopWatching) {
    if (s_pointerWatcher == nullptr) return;  // nothing rests
    const int64_t now = NowUs();
    for (auto& [key, t] : Timers()) {
        if (!t.bResting) continue;
        t.bResting = false;
        const int64_t tick = std::max(t.lastTick + 1, FirstTickFrom(t, now));
        if (tick < t.wakeTick) ArmOnce(key.first, key.second, t, tick);
    }
    if (bStopWatching) StopWatchingPointerUnlessResting();
}

}  // namespace

void CWin32Desktop::SetTimer(HWND hwnd, UINT id, UINT periodMs) {
    if (!::SetTimer(hwnd, id, periodMs, nullptr)) return;
    CTimer t;
    t.periodMs = periodMs;
    t.originUs = NowUs();
    Timers()[{hwnd, id}] = t;
    StopWatchingPointerUnlessResting();
}

void CWin32Desktop::KillTimer(HWND hwnd, UINT id) {
    ::KillTimer(hwnd, id);
    Timers().erase({hwnd, id});
    StopWatchingPointerUnlessResting();
}

void CWin32Desktop::RestTimer(HWND hwnd, UINT id, UINT ticks) {
    const auto found = Timers().find({hwnd, id});
    if (found == Timers().end() || ticks == 0 || found->second.periodMs == 0) return;
    CTimer& t = found->second;
    // The system timer's longest delay bounds a rest.
    ticks = std::min<UINT>(ticks, USER_TIMER_MAXIMUM / t.periodMs - 1);
    // While the pointer moves, every tick comes, as the window would read it on
    // each: a rest would end at its next motion report, and setting it up and
    // taking it down again costs more than the tick it saves.
    if (s_bPointerMoving) {
        POINT pt{};
        if (!GetCursorPos(&pt) || pt.x != s_pointerAt.x || pt.y != s_pointerAt.y) {
            s_pointerAt = pt;
            return;
        }
        s_bPointerMoving = false;
    }
    // Without the pointer's motion a rest could miss it: every tick comes then.
    if (!WatchPointer(hwnd)) return;
    t.bResting = true;
    t.wakeTick = t.lastTick + 1 + ticks;
    ArmOnce(hwnd, id, t, t.wakeTick);
}

UINT CWin32Desktop::TicksLeftOut(HWND hwnd, UINT id) const {
    const auto found = Timers().find({hwnd, id});
    return found == Timers().end() ? 0 : found->second.leftOut;
}

void EndTimerRests() { EndRests(); }

UINT CWin32Desktop::TicksLeftOutSoFar(HWND hwnd, UINT id) const {
    const auto found = Timers().find({hwnd, id});
    if (found == Timers().end() || found->second.armedTick == 0) return 0;
    // The times already passed, up to the one the timer comes back on.
    const CTimer& t = found->second;
    const int64_t since = NowUs() - t.originUs;
    const int64_t passed = std::min(since < 0 ? 0 : since / PeriodUs(t), t.armedTick - 1);
    return static_cast<UINT>(std::max<int64_t>(0, passed - t.lastTick));
}

bool HearForTimers(HWND hwnd, UINT message, WPARAM wParam) {
    if (message == WM_INPUT) {
        if (s_pointerWatcher != nullptr && !s_bPointerMoving) {
            s_bPointerMoving = true;
            GetCursorPos(&s_pointerAt);
        }
        EndRests();
        return true;
    }
    if (message == WM_NCDESTROY) {
        // The system's timers go with the window.
        std::erase_if(Timers(), [hwnd](const auto& entry) { return entry.first.first == hwnd; });
        if (s_pointerWatcher == hwnd) {
            for (auto& [key, t] : Timers()) t.bResting = false;
        }
        StopWatchingPointerUnlessResting();
        return false;
    }
    const auto found =
        message == WM_TIMER ? Timers().find({hwnd, static_cast<UINT>(wParam)}) : Timers().end();
    if (found == Timers().end()) {
        EndRests();
        return false;
    }
    CTimer& t = found->second;
    bool bStillToTheEnd = false;
    if (t.armedTick != 0) {
        // The one firing set for a rest: after the handler the period again.
        // The times before it since the last tick were left out.
        t.leftOut = static_cast<UINT>(std::max<int64_t>(0, t.armedTick - t.lastTick - 1));
        t.lastTick = t.armedTick;
        t.armedTick = 0;
        t.bRearm = true;
        bStillToTheEnd = t.bResting;
        t.bResting = false;
    } else {
        // The nearest of its times: a tick the system let pass while the
        // program was busy moves the count on, but was no rest's.
        const int64_t period = std::max<int64_t>(PeriodUs(t), 1);
        t.leftOut = 0;
        t.lastTick = std::max(t.lastTick + 1, (NowUs() - t.originUs + period / 2) / period);
    }
    // Any other timer's rest ends with this message.
    if (bStillToTheEnd) s_bWatchThroughHandler = true;
    EndRests(!bStillToTheEnd);
    return false;
}

void TimerHandled(HWND hwnd, UINT message, WPARAM wParam) {
    if (message != WM_TIMER) return;
    const auto found = Timers().find({hwnd, static_cast<UINT>(wParam)});
    if (found != Timers().end()) {
        CTimer& t = found->second;
        t.leftOut = 0;
        if (t.bRearm && t.armedTick == 0) ::SetTimer(hwnd, found->first.second, t.periodMs, nullptr);
        t.bRearm = false;
    }
    if (s_bWatchThroughHandler) {
        s_bWatchThroughHandler = false;
        StopWatchingPointerUnlessResting();
    }
}

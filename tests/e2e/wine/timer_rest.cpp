// The rests of a timer in the Windows back end, under Wine: a window of the
// framework ticks every 50 ms and rests through quiet ticks, and what ends a
// rest is played to it from a second thread (a posted message, the pointer's
// motion, a key pressed while that thread's window is in front), or nothing at
// all. Every tick that comes is checked against the
// timer's grid from when it was set: never before its time, never a whole
// period late, and with exactly the grid's times since the last tick left out.
// Prints one line a check and "N passed, M failed"; exits 1 on any failure.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/framework/app.h"
#include "platform/framework/context.h"
#include "platform/framework/resources.h"
#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"

namespace {

constexpr UINT kTimer = 7;
constexpr UINT kPeriodMs = 50;
constexpr UINT kWakeUp = WM_APP + 1;
// How far a tick may come after its time on a loaded machine and still be that
// time's (less than the period: a later one would be the next time's).
constexpr int64_t kLateUs = 45000;
constexpr int64_t kEarlyUs = 2000;  // the system timer's rounding to milliseconds

int64_t NowUs() {
    LARGE_INTEGER f{}, c{};
    QueryPerformanceFrequency(&f);
    QueryPerformanceCounter(&c);
    return c.QuadPart / f.QuadPart * 1000000 + c.QuadPart % f.QuadPart * 1000000 / f.QuadPart;
}

// The raw input asked for: 1 the mouse, 2 the keyboard, 4 anything else.
constexpr UINT kRawMouse = 1, kRawKeys = 2, kRawBoth = kRawMouse | kRawKeys;
UINT RawRegistered() {
    RAWINPUTDEVICE devices[8]{};
    UINT count = 8;
    const UINT got = GetRegisteredRawInputDevices(devices, &count, sizeof devices[0]);
    UINT what = 0;
    for (UINT i = 0; i < got && got != static_cast<UINT>(-1); ++i) {
        const bool desktop = devices[i].usUsagePage == 1;
        what |= desktop && devices[i].usUsage == 2   ? kRawMouse
                : desktop && devices[i].usUsage == 6 ? kRawKeys
                                                     : 4;
    }
    return what;
}

int s_passed = 0, s_failed = 0;
void Check(bool ok, const std::string& what, const std::string& detail = {}) {
    if (ok) {
        ++s_passed;
        std::printf("PASS %s\n", what.c_str());
    } else {
        ++s_failed;
        std::printf("FAIL %s: %s\n", what.c_str(), detail.c_str());
    }
    std::fflush(stdout);
}

// What the second thread does a while after it is told: the rest must end on it.
enum class Disturbance { None, Post, Notice, Motion, Key, Moving };
struct CDisturber {
    HANDLE go = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);  // its window is in front
    HWND target = nullptr;
    Disturbance what = Disturbance::None;
    volatile int64_t doneUs = 0;
};

DWORD WINAPI Disturb(void* param) {
    auto& d = *static_cast<CDisturber*>(param);
    // Keys go to the window in front, and so to this thread: only the raw
    // keys tell the resting window of them, as of a key pressed in another program.
    HWND front = CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"keys", WS_POPUP | WS_VISIBLE, 900, 700, 16,
                                 16, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(front);
    SetFocus(front);
    SetEvent(d.ready);
    for (;;) {
        while (MsgWaitForMultipleObjects(1, &d.go, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) {
            MSG m{};
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        }
        Sleep(320);  // several ticks into the rest, off the grid
        d.doneUs = NowUs();
        if (d.what == Disturbance::Post) {
            PostMessageW(d.target, kWakeUp, 0, 0);
        } else if (d.what == Disturbance::Notice) {
            // Sent, so handled inside the wait for a message: it never comes out of the queue.
            DWORD_PTR answer = 0;
            SendMessageTimeoutW(d.target, WM_DISPLAYCHANGE, 32, MAKELPARAM(1024, 768), SMTO_NORMAL, 5000,
                                &answer);
        } else if (d.what == Disturbance::Key) {
            INPUT keys[2]{};
            for (INPUT& key : keys) {
                key.type = INPUT_KEYBOARD;
                key.ki.wVk = VK_SHIFT;
                key.ki.wScan = static_cast<WORD>(MapVirtualKeyW(VK_SHIFT, MAPVK_VK_TO_VSC));
            }
            keys[1].ki.dwFlags = KEYEVENTF_KEYUP;
            SendInput(2, keys, sizeof keys[0]);
        } else {
            // One report, or a hand's motion: one every 40 ms for a while.
            for (int i = 0; i < (d.what == Disturbance::Moving ? 6 : 1); ++i) {
                if (i > 0) Sleep(40);
                INPUT input{};
                input.type = INPUT_MOUSE;
                input.mi.dx = 3;
                input.mi.dy = 2;
                input.mi.dwFlags = MOUSEEVENTF_MOVE;
                SendInput(1, &input, sizeof input);
            }
        }
    }
}

// One rest after the other, each begun in a tick's handler.
struct CRestCase {
    const char* name;
    UINT ticks;
    Disturbance what;
    UINT again = 0;  // not 0: the tick after the rest rests again, so long
};
constexpr CRestCase kCases[] = {
    {"a still rest lasts its ticks", 19, Disturbance::None},
    {"rests one after the other", 5, Disturbance::None, 7},
    {"a short rest", 3, Disturbance::None},
    {"a posted message ends the rest", 19, Disturbance::Post},
    {"a sent notice ends the rest", 19, Disturbance::Notice},
    {"the pointer's motion ends the rest", 19, Disturbance::Motion},
    {"a key pressed elsewhere ends the rest", 19, Disturbance::Key},
    // Last: the pointer is still moving when the next rests are asked for.
    {"a moving pointer ends the rest", 19, Disturbance::Moving},
};

class CTicker : public CWnd {
public:
    explicit CTicker(CDisturber& disturber) : m_disturber(disturber) {}

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_TIMER && wParam == kTimer) {
            OnTick();
            return 0;
        }
        if (message == kWakeUp || message == WM_DISPLAYCHANGE) m_soFar = TicksLeftOutSoFar();
        if (message >= WM_KEYFIRST && message <= WM_KEYLAST) m_bKeyCame = true;
        if (message == kWakeUp) {
            Check(TicksLeftOut(kTimer) == 0, "no ticks are left out outside the tick's handler");
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }

    void Start() {
        SetTimer(kTimer, kPeriodMs);
        m_originUs = NowUs();
        m_lastTick = 0;
    }

private:
    int64_t GridUs(int64_t tick) const { return m_originUs + tick * kPeriodMs * 1000; }
    UINT TicksLeftOutSoFar() const {
        return static_cast<CWin32Desktop&>(AfxGetContext()->m_desktop).TicksLeftOutSoFar(m_hWnd, kTimer);
    }

    void OnTick() {
        const int64_t now = NowUs();
        const UINT leftOut = TicksLeftOut(kTimer);
        const int64_t tick = m_lastTick + 1 + leftOut;
        const bool onTime = now >= GridUs(tick) - kEarlyUs && now < GridUs(tick) + kLateUs;
        if (m_case >= 0) {
            const CRestCase& c = kCases[m_case];
            std::string detail = "left out " + std::to_string(leftOut) + ", came " +
                                 std::to_string((now - GridUs(tick)) / 1000) + " ms after its time";
            if (c.what == Disturbance::None) {
                Check(leftOut == (m_bAgain ? c.again : c.ticks) && onTime, c.name, detail);
            } else {
                // What the window handling the disturbance heard had passed of the rest.
                if (c.what == Disturbance::Post || c.what == Disturbance::Notice)
                    Check(m_soFar + 1 >= leftOut && m_soFar <= leftOut && m_soFar > 0,
                          std::string(c.name) + ": the ticks left out so far",
                          std::to_string(m_soFar) + " so far, then " + std::to_string(leftOut));
                m_soFar = 0;
                // The first of the grid's times not before the disturbance.
                const int64_t done = m_disturber.doneUs;
                const bool first = GridUs(tick) >= done - kEarlyUs && GridUs(tick - 1) < done + kLateUs;
                Check(leftOut > 0 && leftOut < c.ticks && onTime && first, c.name,
                      detail + ", " + std::to_string((GridUs(tick) - done) / 1000) +
                          " ms after the disturbance");
                if (c.what == Disturbance::Key)
                    Check(!m_bKeyCame, std::string(c.name) + ": the key itself went to the window in front");
            }
            if (c.again != 0 && !m_bAgain) {
                m_bAgain = true;
                m_lastTick = tick;
                RestTimer(kTimer, c.again);
                Check(RawRegistered() == kRawBoth,
                      std::string(c.name) + ": the raw input is still asked for");
                return;
            }
            m_bAgain = false;
            m_case = -1;
            m_calm = 0;
        } else if (++m_calm == 1 && m_next > 0) {
            Check(leftOut == 0 && onTime, "the ticks after a rest keep their times",
                  "left out " + std::to_string(leftOut) + ", " + std::to_string((now - GridUs(tick)) / 1000) +
                      " ms");
            Check(RawRegistered() == 0, std::string(kCases[m_next - 1].name) + ": the raw input is given up");
            if (kCases[m_next - 1].what == Disturbance::Moving) {
                // Every tick comes while the pointer moves: no rest, no raw motion.
                RestTimer(kTimer, 19);
                Check(RawRegistered() == 0, "no rest while the pointer moves");
                m_bDeclined = true;
            }
        } else if (m_calm == 2 && m_bDeclined) {
            Check(leftOut == 0 && onTime, "the tick after a rest asked for while the pointer moves comes",
                  "left out " + std::to_string(leftOut));
            m_bDeclined = false;
        }
        m_lastTick = tick;
        if (m_calm < 3) return;
        if (m_next < static_cast<int>(std::size(kCases))) {
            m_case = m_next++;
            const CRestCase& c = kCases[m_case];
            RestTimer(kTimer, c.ticks);
            Check(RawRegistered() == kRawBoth, std::string(c.name) + ": the raw input is asked for");
            if (c.what != Disturbance::None) {
                m_disturber.what = c.what;
                SetEvent(m_disturber.go);
            }
        } else if (!m_bKilled) {
            // Killing a resting timer ends its rest; set again, it ticks from then.
            RestTimer(kTimer, 19);
            KillTimer(kTimer);
            Check(RawRegistered() == 0, "a killed timer's rest gives the raw input up");
            m_bKilled = true;
            Start();
            m_calm = 2;
        } else {
            Check(leftOut == 0 && onTime && tick == 1, "a timer set again ticks on its new times",
                  "tick " + std::to_string(tick));
            KillTimer(kTimer);
            ::PostQuitMessage(0);
        }
    }

    CDisturber& m_disturber;
    int64_t m_originUs = 0;
    int64_t m_lastTick = 0;
    int m_case = -1;  // the rest under way
    int m_next = 0;
    int m_calm = 0;    // ticks since the last rest ended
    UINT m_soFar = 0;  // as the disturbance's handler heard it
    bool m_bKilled = false;
    bool m_bDeclined = false;
    bool m_bAgain = false;  // the case's second rest is under way
    bool m_bKeyCame = false;
};

class CRestApp : public CWinApp {
public:
    CRestApp() : CWinApp(s_resources) {}
    BOOL InitInstance() override {
        // Off the pointer's way: nothing but its raw motion reaches the window.
        if (!m_wnd.CreateEx(WS_EX_TOOLWINDOW, "PeepkinTimerRest", "timer rest", WS_POPUP | WS_VISIBLE,
                            CRect{0, 0, 8, 8}, nullptr)) {
            Check(false, "the window is made");
            return FALSE;
        }
        SetCursorPos(600, 400);
        m_disturber.target = m_wnd.m_hWnd;
        CreateThread(nullptr, 0, Disturb, &m_disturber, 0, nullptr);
        // The window's going to the back is handled before the first rest.
        while (MsgWaitForMultipleObjects(1, &m_disturber.ready, FALSE, 5000, QS_ALLINPUT) ==
               WAIT_OBJECT_0 + 1) {
            MSG m{};
            while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
        }
        m_wnd.Start();
        return TRUE;
    }

private:
    static inline const CResourceSet s_resources{};
    CDisturber m_disturber;
    CTicker m_wnd{m_disturber};
};

}  // namespace

int main(int argc, char** argv) {
    CRestApp app;
    AfxPlatformMain(app, argc, argv);
    std::printf("%d passed, %d failed\n", s_passed, s_failed);
    return s_failed == 0 && s_passed > 0 ? 0 : 1;
}

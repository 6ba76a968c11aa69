// The portable message queue, for window systems that have no queue of their own
// that the program could use (the simulated desktop, X11). The order of the queue,
// the default handling of messages and the steps of creating and destroying a
// window are written here once; a back end only waits for its native events,
// turns them into input and notices, and performs native operations.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

#include "platform/framework/desktop.h"
#include "platform/framework/messagesystem.h"

class CQueuedDesktop;

class CMessageQueue final : public CMessageSystem {
public:
    explicit CMessageQueue(CQueuedDesktop& desktop);

    bool GetMessage(CMsg& msg) override;
    void PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostQuitMessage(int exitCode) override;
    LRESULT DispatchMessage(const CMsg& msg) override;
    LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTimer(HWND hwnd, UINT id, UINT periodMs) override;
    void KillTimer(HWND hwnd, UINT id) override;
    void RestTimer(HWND hwnd, UINT id, UINT ticks) override;
    UINT TicksLeftOut(HWND hwnd, UINT id) const override;
    UINT TicksLeftOutSoFar(HWND hwnd, UINT id) const override;
    HWND CreateOwnWindow(CWnd& wnd, const CWindowSpec& spec) override;
    void DestroyOwnWindow(HWND hwnd) override;
    void InvalidateWindow(HWND hwnd) override;
    void ValidateWindow(HWND hwnd) override;

    // --- What the back end feeds in -------------------------------------------
    // Mouse and key input, in the order it happened. With bReplaceMove a move takes
    // the place of a move to the same window still queued last, as a window
    // system's own queue keeps only the latest position.
    void PostInput(const CMsg& msg, bool bReplaceMove = false);
    // A notice from the window system (activation, a move the user or window
    // manager made): handled as a sent message, before anything queued is taken.
    void SendNotice(const CMsg& msg);
    // Something the program may read has changed (the pointer moved, a window of
    // the desktop, the monitors), or the window system reported an event: every
    // rest ends, each resting timer coming back on the first of its times after
    // now.
    void Wake();
    // The same as of an earlier time: the ticks of a rest at or before it are left
    // out, those after it come (a back end that looked for changes at that time).
    void WakeAsOf(uint64_t ms);
    // Every tick comes: RestTimer does nothing. Read once from PEEPKIN_EVERY_TICK=1;
    // the simulated desktop sets it for a world.
    void SetEveryTick(bool on);
    bool EveryTick() const { return m_bEveryTick; }

    // --- What the back end asks -----------------------------------------------
    // Whether GetMessage would return without waiting.
    bool HasWork() const;
    // Milliseconds until the next timer falls due, 0 when one is due, -1 without
    // timers. In a native modal loop (see TakeInNativeLoop) the timers waiting for
    // it to end do not count.
    int32_t MsUntilNextTimer(bool bInNativeLoop = false) const;
    // Whether a timer rests now (the back end watches the pointer meanwhile).
    bool Resting() const;
    // Milliseconds until the next of the times a rest leaves out that is more
    // than afterMs away (a change heard before it brings that tick back), -1
    // when no timer rests.
    int32_t MsUntilRestTick(uint32_t afterMs = 0) const;
    // A native modal loop of the window system's own (a toolkit's popup menu or
    // message box) never comes back to GetMessage; the back end takes the messages
    // that may run there with this: notices, posted messages, paints and due
    // timers, but neither input (the menu or box has it) nor the quit message (it
    // waits for the program's own loop), nor the timer whose handler opened the
    // loop.
    bool TakeInNativeLoop(CMsg& msg);

private:
    struct COwn {
        HWND hwnd = nullptr;
        bool bInvalid = false;
        int nTimerDepth = 0;  // WM_TIMER handlers of this window now running
    };
    struct CTimer {
        HWND hwnd = nullptr;
        UINT id = 0;
        UINT periodMs = 0;
        uint64_t due = 0;  // on the desktop's clock
        // A rest: the ticks due at restFirst + k * periodMs for k < restTicks are
        // left out unless something happens first; due stands after them.
        uint64_t restFirst = 0;
        UINT restTicks = 0;
        UINT leftOut = 0;   // left out by rests that ended, told to the next WM_TIMER
        UINT reported = 0;  // what the WM_TIMER now handled hears from TicksLeftOut
    };

    bool Take(CMsg& msg, bool bInNativeLoop);
    // Ends every rest but the one of the timer `except`, now.
    void EndRests(const CTimer* except = nullptr);
    void EndRestsAsOf(uint64_t now, const CTimer* except);
    UINT RestTicksPassed(const CTimer& t) const;
    static UINT RestTicksPassedAt(const CTimer& t, uint64_t now);
    void UpdatePointerWatch();
    CTimer* Timer(HWND hwnd, UINT id);
    const CTimer* Timer(HWND hwnd, UINT id) const;
    void DeliverNotices();
    bool TakePaint(CMsg& msg) const;
    // The timer due longest at the time now.
    std::optional<size_t> DueTimer(bool bInNativeLoop, uint64_t now) const;
    int32_t MsUntilNextTimer(bool bInNativeLoop, uint64_t now) const;
    bool TimerBlocked(const CTimer& t) const;
    COwn* Own(HWND hwnd);
    const COwn* Own(HWND hwnd) const;

    CQueuedDesktop& m_desktop;
    std::vector<COwn> m_windows;  // in the order they were made
    std::vector<CTimer> m_timers;
    uint64_t m_nTimersLookedAt = 0;  // the clock when Take last looked for a due timer
    std::deque<CMsg> m_notices;
    std::deque<CMsg> m_posted;
    std::deque<CMsg> m_input;
    bool m_bQuit = false;
    int m_nQuitCode = 0;
    bool m_bEveryTick;
    bool m_bWatching = false;  // what the back end was last told of the pointer
};

// A desktop whose messages go through the portable queue. Beside the operations
// of CDesktop it writes how it waits for its native events and how it makes and
// unmakes a window.
class CQueuedDesktop : public CDesktop {
public:
    CQueuedDesktop() : m_queue(*this) {}

    CMessageSystem& Messages() final { return m_queue; }
    CMessageQueue& Queue() { return m_queue; }
    const CMessageQueue& Queue() const { return m_queue; }
    // The program's tick count is the timers' clock, wrapped to 32 bits.
    uint32_t TickCount() final { return static_cast<uint32_t>(Milliseconds()); }

    // --- What the queue asks of the window system ------------------------------
    // Milliseconds for the timers, on a clock that does not wrap.
    virtual uint64_t Milliseconds() = 0;
    // Native events already at hand, without waiting; called each time GetMessage
    // is about to take a message.
    virtual void CheckEvents() {}
    // Waits until native events arrive or timeoutMs have passed (-1: no timer to
    // wait for) and turns them into input, notices and invalid windows.
    virtual void WaitForEvents(int32_t timeoutMs) = 0;
    // A message was posted: a native modal loop now running should look at the queue.
    virtual void MessagePosted() {}
    // While a timer rests, the back end tells the queue of any movement of the
    // pointer (Wake); outside a rest it need not listen for it.
    virtual void WatchPointer(bool /*on*/) {}
    // Makes the window, not yet shown and without sending it anything; returns its
    // handle, or none when it cannot be made.
    virtual HWND CreateNativeWindow(const CWindowSpec& spec) = 0;
    // Unmakes the window; the capture and the activation go with it.
    virtual void DestroyNativeWindow(HWND hwnd) = 0;

private:
    CMessageQueue m_queue;
};

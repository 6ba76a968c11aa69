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
    explicit CMessageQueue(CQueuedDesktop& desktop) : m_desktop(desktop) {}

    bool GetMessage(CMsg& msg) override;
    void PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void PostQuitMessage(int exitCode) override;
    LRESULT DispatchMessage(const CMsg& msg) override;
    LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) override;
    void SetTimer(HWND hwnd, UINT id, UINT periodMs) override;
    void KillTimer(HWND hwnd, UINT id) override;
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

    // --- What the back end asks -----------------------------------------------
    // Whether GetMessage would return without waiting.
    bool HasWork() const;
    // Milliseconds until the next timer falls due, 0 when one is due, -1 without
    // timers. In a native modal loop (see TakeInNativeLoop) the timers waiting for
    // it to end do not count.
    int32_t MsUntilNextTimer(bool bInNativeLoop = false) const;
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
    };

    bool Take(CMsg& msg, bool bInNativeLoop);
    void DeliverNotices();
    bool TakePaint(CMsg& msg) const;
    std::optional<size_t> DueTimer(bool bInNativeLoop) const;
    bool TimerBlocked(const CTimer& t) const;
    COwn* Own(HWND hwnd);
    const COwn* Own(HWND hwnd) const;

    CQueuedDesktop& m_desktop;
    std::vector<COwn> m_windows;  // in the order they were made
    std::vector<CTimer> m_timers;
    std::deque<CMsg> m_notices;
    std::deque<CMsg> m_posted;
    std::deque<CMsg> m_input;
    bool m_bQuit = false;
    int m_nQuitCode = 0;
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
    // Makes the window, not yet shown and without sending it anything; returns its
    // handle, or none when it cannot be made.
    virtual HWND CreateNativeWindow(const CWindowSpec& spec) = 0;
    // Unmakes the window; the capture and the activation go with it.
    virtual void DestroyNativeWindow(HWND hwnd) = 0;

private:
    CMessageQueue m_queue;
};

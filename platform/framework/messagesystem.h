// The thread's messages: the queue, the timers, the default handling of messages
// and the life of the program's windows. Either the framework's portable queue
// (CMessageQueue, queue.h) or a window system's own (the Win32 back end).
#pragma once

#include "platform/framework/types.h"

class CWnd;
struct CWindowSpec;

class CMessageSystem {
public:
    virtual ~CMessageSystem() = default;

    // Waits for the next message: sent messages from elsewhere are handled inside,
    // then come posted messages, the quit message, input, WM_PAINT while a window
    // is invalid, and WM_TIMER when due. Returns false for WM_QUIT, whose exit code
    // is then in msg.wParam.
    virtual bool GetMessage(CMsg& msg) = 0;
    virtual void PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    virtual void PostQuitMessage(int exitCode) = 0;
    // Delivers a message taken by GetMessage to its window.
    virtual LRESULT DispatchMessage(const CMsg& msg) = 0;
    // The standard handling of a message to one of the program's windows.
    virtual LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // A WM_TIMER to the window every periodMs, at most one pending; setting the
    // timer again starts its period over.
    virtual void SetTimer(HWND hwnd, UINT id, UINT periodMs) = 0;
    virtual void KillTimer(HWND hwnd, UINT id) = 0;
    // Quiet ticks: the window's next `ticks` ticks of the timer would change
    // nothing while the pointer stays where it is and nothing else happens, so the
    // system may leave them out. The timer keeps its times: it comes back at the
    // latest on the tick after them, and sooner, on the first of its times after
    // the pointer moves or any message, input or change of the desktop arrives.
    // Setting or killing the timer ends the rest. By default every tick comes.
    virtual void RestTimer(HWND, UINT, UINT) {}
    // The ticks of the timer left out just before the WM_TIMER now being handled;
    // 0 outside its handler and wherever every tick comes.
    virtual UINT TicksLeftOut(HWND, UINT) const { return 0; }
    // The ticks of the timer left out so far whose times have passed, at any
    // moment between two of its WM_TIMERs; the next handler's TicksLeftOut is at
    // least this. A window that handles other messages while its timer rests
    // catches up with these first. 0 wherever every tick comes.
    virtual UINT TicksLeftOutSoFar(HWND, UINT) const { return 0; }

    // Creates the window for wnd, attaches the handle (CWnd::Attach) and, before
    // returning, delivers WM_MOVE and then WM_CREATE (WM_INITDIALOG for a dialog);
    // a window with WS_VISIBLE is shown afterwards. Returns none when the window
    // cannot be made, when it was destroyed during its creation, or when WM_CREATE
    // answered -1.
    virtual HWND CreateOwnWindow(CWnd& wnd, const CWindowSpec& spec) = 0;
    // Delivers WM_DESTROY, destroys the window (its timers, queued input and shape
    // with it) and detaches the handle.
    virtual void DestroyOwnWindow(HWND hwnd) = 0;
    // A window is invalid until its WM_PAINT has been handled.
    virtual void InvalidateWindow(HWND hwnd) = 0;
    virtual void ValidateWindow(HWND hwnd) = 0;
};

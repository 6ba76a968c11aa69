// Windows of the program, and the message tables that route window messages and
// menu commands to their member functions.
//
// Each window class has one table, an array read top to bottom: the first entry
// that matches a message handles it; a message no entry of the class or of its
// base classes handles gets the platform's default handling.
#pragma once

#include <span>
#include <string>

#include "platform/framework/messages.h"
#include "platform/framework/surface.h"
#include "platform/framework/types.h"

class CWnd;
class CRgn;
struct CWindowSpec;

// One entry: a message (or WM_COMMAND with a command id) and the function that
// unpacks the message's parameters and calls the member.
struct CMsgMapEntry {
    UINT message;
    UINT id;  // the command id for WM_COMMAND entries, else 0
    LRESULT (*invoke)(CWnd& wnd, WPARAM wParam, LPARAM lParam);
    const char* name;  // the member, for tests and diagnostics
};

struct CMessageMap {
    const CMessageMap* base;
    std::span<const CMsgMapEntry> entries;
};

namespace msgmap {

// Unpacks the parameters for the member's signature.
template <auto F>
struct Thunk;

template <class C, void (C::*F)()>
struct Thunk<F> {
    static LRESULT Invoke(CWnd& w, WPARAM, LPARAM) {
        (static_cast<C&>(w).*F)();
        return 0;
    }
};
template <class C, BOOL (C::*F)()>
struct Thunk<F> {
    static LRESULT Invoke(CWnd& w, WPARAM, LPARAM) { return (static_cast<C&>(w).*F)(); }
};
template <class C, LRESULT (C::*F)()>
struct Thunk<F> {
    static LRESULT Invoke(CWnd& w, WPARAM, LPARAM) { return (static_cast<C&>(w).*F)(); }
};
// WM_TIMER: the timer id.
template <class C, void (C::*F)(UINT)>
struct Thunk<F> {
    static LRESULT Invoke(CWnd& w, WPARAM wp, LPARAM) {
        (static_cast<C&>(w).*F)(static_cast<UINT>(wp));
        return 0;
    }
};
// Mouse messages: key flags and the point in client coordinates.
template <class C, void (C::*F)(UINT, CPoint)>
struct Thunk<F> {
    static LRESULT Invoke(CWnd& w, WPARAM wp, LPARAM lp) {
        (static_cast<C&>(w).*F)(static_cast<UINT>(wp), PointFromParam(lp));
        return 0;
    }
};
// WM_CONTEXTMENU: the window clicked and the point in screen coordinates.
template <class C, void (C::*F)(HWND, CPoint)>
struct Thunk<F> {
    static LRESULT Invoke(CWnd& w, WPARAM wp, LPARAM lp) {
        (static_cast<C&>(w).*F)(reinterpret_cast<HWND>(wp), PointFromParam(lp));
        return 0;
    }
};
// Key messages: key code, repeat count and flags.
template <class C, void (C::*F)(UINT, UINT, UINT)>
struct Thunk<F> {
    static LRESULT Invoke(CWnd& w, WPARAM wp, LPARAM lp) {
        const auto l = static_cast<uint32_t>(lp);
        (static_cast<C&>(w).*F)(static_cast<UINT>(wp), l & 0xFFFF, l >> 16);
        return 0;
    }
};
// WM_MOVE: the new client origin.
template <class C, void (C::*F)(int, int)>
struct Thunk<F> {
    static LRESULT Invoke(CWnd& w, WPARAM, LPARAM lp) {
        const CPoint pt = PointFromParam(lp);
        (static_cast<C&>(w).*F)(pt.x, pt.y);
        return 0;
    }
};
// WM_ACTIVATE: the new state, the other window and the minimised flag.
template <class C, void (C::*F)(UINT, HWND, BOOL)>
struct Thunk<F> {
    static LRESULT Invoke(CWnd& w, WPARAM wp, LPARAM lp) {
        (static_cast<C&>(w).*F)(static_cast<UINT>(wp & 0xFFFF), reinterpret_cast<HWND>(lp),
                                static_cast<BOOL>((wp >> 16) & 0xFFFF));
        return 0;
    }
};
// WM_CREATE: what the window was created with; -1 fails the creation.
template <class C, int (C::*F)(const CWindowSpec*)>
struct Thunk<F> {
    static LRESULT Invoke(CWnd& w, WPARAM, LPARAM lp) {
        return (static_cast<C&>(w).*F)(reinterpret_cast<const CWindowSpec*>(lp));
    }
};

}  // namespace msgmap

// Table entries: ON_MESSAGE(WM_PAINT, &CEyesDlg::OnPaint), ON_COMMAND(ID_QUIT, &CEyesDlg::QuitAll).
#define ON_MESSAGE(msg, member) \
    CMsgMapEntry { (msg), 0, &msgmap::Thunk<member>::Invoke, #member }
#define ON_COMMAND(id, member) \
    CMsgMapEntry { WM_COMMAND, (id), &msgmap::Thunk<member>::Invoke, #member }

// In a class: its table and the virtual that returns it.
#define DECLARE_MESSAGE_TABLE()                        \
public:                                                \
    static const CMsgMapEntry s_messageEntries[];      \
    static const CMessageMap s_messageMap;             \
    const CMessageMap* GetMessageMap() const override; \
                                                       \
private:

// After the table's array: the map that chains it to the base class's.
#define DEFINE_MESSAGE_TABLE(Class, Base)                                                           \
    const CMessageMap Class::s_messageMap{&Base::s_messageMap, std::span(Class::s_messageEntries)}; \
    const CMessageMap* Class::GetMessageMap() const { return &s_messageMap; }

class CWnd {
public:
    CWnd() = default;
    CWnd(const CWnd&) = delete;
    CWnd& operator=(const CWnd&) = delete;
    virtual ~CWnd();

    HWND m_hWnd = nullptr;

    // Creation and destruction.
    BOOL CreateEx(uint32_t exStyle, const std::string& className, const std::string& title, uint32_t style,
                  const CRect& rect, HWND owner);
    BOOL DestroyWindow();
    void Attach(HWND hwnd);  // called by the desktop when the handle exists
    void Detach();
    static CWnd* FromHandlePermanent(HWND hwnd);  // the program's own window object, or null

    // Message handling.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(CMsg* pMsg);
    virtual const CMessageMap* GetMessageMap() const;
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT Default();  // the default handling of the message being handled
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
    void PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

    // Timers, window text, position and state.
    void SetTimer(UINT id, UINT periodMs);
    void KillTimer(UINT id);
    void RestTimer(UINT id, UINT ticks);  // see CMessageSystem::RestTimer
    UINT TicksLeftOut(UINT id) const;
    UINT TicksLeftOutSoFar(UINT id) const;
    void SetWindowText(const std::string& text);
    std::string GetWindowText() const;
    CRect GetWindowRect() const;
    CRect GetClientRect() const;
    CPoint ScreenToClient(CPoint pt) const;
    CPoint ClientToScreen(CPoint pt) const;
    void SetWindowPos(ZPlace after, int32_t x, int32_t y, int32_t cx, int32_t cy, UINT flags);
    void MoveWindow(int32_t x, int32_t y, int32_t cx, int32_t cy, BOOL bRepaint = TRUE);
    void ShowWindow(int cmd);
    void EnableWindow(BOOL bEnable);
    void Invalidate();
    HWND SetCapture();
    BOOL SetForegroundWindow();
    // Makes rgn the window's shape; the window owns the region from then on.
    int SetWindowRgn(CRgn&& rgn, BOOL bRedraw);

    // The window's picture, composed off screen and shown by the outermost CClientDC.
    CSurface& Picture() { return m_picture; }

    static const CMsgMapEntry s_messageEntries[];
    static const CMessageMap s_messageMap;

protected:
    // The message being handled, for Default().
    struct CCurrentMsg {
        UINT message = 0;
        WPARAM wParam = 0;
        LPARAM lParam = 0;
    };
    CCurrentMsg m_currentMsg;

private:
    friend class CClientDC;
    bool RouteMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);

    CSurface m_picture;
    int m_nDrawDepth = 0;
};

// For tests that compare two builds call for call: told of every WindowProc
// call as it begins and as it ends. One observer for the whole host process.
struct CWindowProcCall {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result;  // at the end only
    bool bEnd;
};
using CWindowProcObserver = void (*)(const CWindowProcCall& call);
void SetWindowProcObserver(CWindowProcObserver observer);

// Drawing on a window: composes into the window's picture; the outermost
// CClientDC shows the finished picture when it goes out of scope, so nested
// drawing (a frame and its pupils) reaches the screen at once.
class CClientDC {
public:
    explicit CClientDC(CWnd* wnd);
    ~CClientDC();
    CClientDC(const CClientDC&) = delete;
    CClientDC& operator=(const CClientDC&) = delete;

    CSurface& Surface() { return m_wnd->m_picture; }

private:
    CWnd* m_wnd;
};

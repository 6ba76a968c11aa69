// What the program asks every tick of other programs' windows (the active one,
// its owner, visibility, type, title, class, rectangle and frame), kept from the
// events the X server sends, as pagers do, so that a question costs no round
// trip. A notice marks what it touches as stale; the next question about it
// reads that part again, with all of its requests sent before any reply is read.
#pragma once

#include <X11/Xlib.h>
#include <xcb/xcb.h>

#include <array>
#include <functional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/framework/types.h"
#include "platform/x11/xprops.h"

struct CMirroredWindow {
    uint32_t stale = ~0u;  // the parts to read again (CWindowMirror::Part)
    bool bGone = false;    // no such window (any more)
    bool bSelected = false;
    bool bListed = false;  // in the window manager's client list
    bool bViewable = false;
    bool bIconic = false;  // WM_STATE says iconic: minimised, still a visible window
    CRect rcClient;        // root coordinates
    CFrameExtents extents;
    std::string title;  // _NET_WM_NAME, else WM_NAME, as UTF-8
    std::string resName, resClass;
    Window owner = None;     // WM_TRANSIENT_FOR
    bool bToolType = false;  // utility, toolbar, menu, splash or notification
    bool bDock = false, bDesktop = false;
    std::vector<Window> ancestors;  // parent first, up to a child of the root
};

class CWindowMirror {
public:
    enum Part : uint32_t {
        kMap = 1u << 0,
        kGeometry = 1u << 1,
        kExtents = 1u << 2,
        kTitle = 1u << 3,
        kType = 1u << 4,
        kClass = 1u << 5,
        kOwner = 1u << 6,
        kWmState = 1u << 7,
        kAncestors = 1u << 8,
        kAll = (1u << 9) - 1,
    };

    // isOurs: windows of this program, whose events the toolkit selects; the
    // mirror never changes what they report.
    CWindowMirror(Display* dpy, const CAtoms& atoms, std::function<bool(Window)> isOurs);

    // A notice from the X server; the root must report property changes.
    void OnXEvent(const XEvent& ev);

    // The active window, after the notices already at hand.
    Window Active();
    // The window, current in every part asked (a gone one has bGone).
    const CMirroredWindow& Get(Window w, uint32_t parts = kAll);
    // The listed client whose WM_CLASS names `name` in either half, topmost first.
    Window ListedWithClass(const std::string& name);
    // The topmost listed client of a type.
    Window ListedDock();
    Window ListedDesktop();
    bool HasClientList();
    // How many questions the client list has answered so far.
    unsigned ListQuestions() const { return m_nListQuestions; }
    // Whether the window is one the mirror follows, a client or a frame around one.
    bool Follows(Window w) const;

private:
    void CatchUp();
    void Refresh(const std::vector<Window>& windows, uint32_t parts);
    void RefreshClientList(uint32_t part);
    xcb_get_property_cookie_t AskClientList();
    void TakeClientList(xcb_get_property_cookie_t cookie);
    Window TopmostOf(const std::vector<Window>& candidates);
    std::vector<Window> ListedWhere(bool (*test)(const CMirroredWindow&));
    void OnConfigure(const XConfigureEvent& e);
    void MarkStale(Window subject, uint32_t parts);
    void Forget(Window w);
    void MarkGone(Window w, CMirroredWindow& m);
    void Erase(std::unordered_map<Window, CMirroredWindow>::iterator it);
    void RememberGone(Window w);
    void Revive(Window w, CMirroredWindow& m);
    void Index(Window w, const CMirroredWindow& m, bool add);
    void DropGone();

    Display* m_dpy;
    xcb_connection_t* m_conn;
    Window m_root;
    const CAtoms& m_atoms;
    std::function<bool(Window)> m_isOurs;
    Atom m_wmName, m_wmClass, m_wmTransientFor;

    std::unordered_map<Window, CMirroredWindow> m_windows;
    // Each client's frames (its ancestors below the root) tell of its moves and maps.
    std::unordered_map<Window, std::unordered_set<Window>> m_framed;
    // Each window's place in its parent and size as its last ConfigureNotify
    // told: a notice that repeats them tells of a restacking only.
    std::unordered_map<Window, CRect> m_configured;
    std::vector<Window> m_clients;  // _NET_CLIENT_LIST as last read
    bool m_bListStale = true;
    bool m_bListAsked = false;  // a question wanted the list since it was last read with the active window
    unsigned m_nListQuestions = 0;
    bool m_bHasList = false;
    std::unordered_multimap<std::string, Window> m_byClass;  // listed clients by either half of WM_CLASS
    std::vector<Window> m_pendingListed;                     // listed, with a type or class to read
    Window m_active = None;
    bool m_bActiveStale = true;
    // Where the window manager's notices of a moved client with a border put its corner.
    enum class NoticeCorner { Unknown, Outside, Inside } m_noticeCorner = NoticeCorner::Unknown;
    // Gone windows that no question names any more (not listed, not active),
    // kept only until the caller has read the answer about them.
    std::vector<Window> m_dropLater;
    // The windows last forgotten as gone, whose DestroyNotify may come yet.
    std::array<Window, 64> m_recentlyGone{};
    size_t m_nextGone = 0;
};

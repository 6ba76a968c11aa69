// Reading and writing the window-manager properties of any X window (ICCCM,
// EWMH), with the atoms interned once.
#pragma once

#include <X11/Xlib.h>

#include <string>
#include <vector>

#include "platform/framework/types.h"

struct CAtoms {
    Atom netActiveWindow, netClientList, netClientListStacking, netWmName, netWmState, netWmStateAbove,
        netWmStateSkipTaskbar, netWmStateSkipPager, netWmStateHidden, netWmStateMaxVert, netWmStateMaxHorz,
        netWmWindowType, netTypeDock, netTypeDesktop, netTypeUtility, netTypeToolbar, netTypeMenu,
        netTypeSplash, netTypeNotification, netTypeDialog, netTypeNormal, netFrameExtents,
        netRequestFrameExtents, netCloseWindow, netMoveResizeWindow, netSupportingWmCheck, netSupported,
        utf8String, wmProtocols, wmDeleteWindow, wmState, wmClientLeader, motifWmHints, winProtocols,
        winLayer;  // the older hints of window managers with layers

    // Asks for the atoms without waiting for the answers, which the constructor
    // on the same display takes: asked before other round trips, they cost no
    // round trip of their own.
    static void Ask(Display* dpy);
    explicit CAtoms(Display* dpy);
};

// The root's size and the events this client selected on it, asked for
// without waiting (AskRootAttributes) and taken when needed; taken without an
// ask, they are read then.
struct CRootAttributes {
    int width = 0, height = 0;
    long yourEventMask = 0;
};
void AskRootAttributes(Display* dpy);
CRootAttributes TakeRootAttributes(Display* dpy);

// Left, right, top and bottom thickness of the frame the window manager drew.
struct CFrameExtents {
    int32_t left = 0, right = 0, top = 0, bottom = 0;
};

// The extents a window manager could have drawn, else no frame: a side that is
// negative (a cardinal over 2^31) or thicker than any frame is (a client posing
// as the manager, or one gone wrong) would put whatever rides the frame far off
// the screen.
CFrameExtents PlausibleExtents(int64_t left, int64_t right, int64_t top, int64_t bottom);

class CXProps {
public:
    CXProps(Display* dpy, const CAtoms& atoms) : m_dpy(dpy), m_atoms(atoms) {}

    std::vector<unsigned long> Longs(Window w, Atom property, Atom type) const;
    // The 32-bit values of several properties, asked for together: one round
    // trip for all. Each is empty when it is missing or of another type.
    struct CAsk {
        Window w;
        Atom property, type;
    };
    std::vector<std::vector<unsigned long>> LongsAtOnce(const std::vector<CAsk>& asks) const;
    Window WindowProp(Window w, Atom property) const;  // the first value, or None
    bool HasAtom(Window w, Atom property, Atom value) const;
    std::string Title(Window w) const;               // _NET_WM_NAME, else WM_NAME, as UTF-8
    bool ClassIs(Window w, const char* name) const;  // either half of WM_CLASS
    bool Exists(Window w) const;
    CFrameExtents Extents(Window w) const;
    // The client area's rectangle in root coordinates; empty when the window is gone.
    CRect ClientRect(Window w) const;
    CRect FrameRect(Window w) const;
    // The managed top-level windows, topmost first.
    std::vector<Window> ClientsTopFirst() const;

    // Messages to the window manager about window w.
    void SendToRoot(Window w, Atom type, long l0, long l1 = 0, long l2 = 0, long l3 = 0, long l4 = 0) const;
    void ChangeState(Window w, bool add, Atom first, Atom second = None) const;
    void Activate(Window w) const;

private:
    Display* m_dpy;
    const CAtoms& m_atoms;
};

// X error handler that keeps quiet: windows of other programs may vanish at any time.
void InstallQuietErrorHandler();

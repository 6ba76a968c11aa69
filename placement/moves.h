// Where the eyes go, as pure functions on values: the drag, and the seat on the
// foreground window's title bar.
#pragma once

#include <cstdint>

#include "platform/framework/types.h"

// The press point relative to the window's top-left corner (both client points).
CPoint DragGrab(CPoint press, CPoint corner);
// Where a drag puts the window's corner for the cursor at screen.
CPoint DragTarget(CPoint screen, CPoint grab);

// The window the eyes sit on and its rectangle on the latest accepted tick.
struct CPerchState {
    HWND m_pPerchWnd = nullptr;
    CRect m_rcPerch;
    friend bool operator==(const CPerchState&, const CPerchState&) = default;
};

struct CPerchStep {
    CPerchState next;
    bool seat = false;  // the eyes move onto the window's title bar
};

// A tick with fore, whose rectangle is r, accepted as a perch: the eyes take a
// seat when it is another window than the one they sit on, or when that one has
// moved or changed size.
CPerchStep PerchStep(const CPerchState& s, HWND fore, const CRect& r);

// The shell's windows found when the eyes start, which are never a perch.
struct CShellWindows {
    HWND m_pTrayWnd = nullptr;
    HWND m_pProgmanWnd = nullptr;
};

// What the perch asks about the foreground window, in this order, each only
// when the answers before have let the window through: several are round trips
// to the window system, made on every tick.
class IForegroundFacts {
public:
    virtual bool Owned() = 0;  // it has an owner window
    virtual bool Visible() = 0;
    virtual bool OwnMainWindow() = 0;  // the program's own main window
    virtual bool ToolWindow() = 0;
    virtual bool VolumeTray() = 0;
    virtual bool Untitled() = 0;
    virtual bool TaskList() = 0;
    virtual CRect Rect() = 0;
    virtual bool NearAMonitor(CPoint corner) = 0;

protected:
    ~IForegroundFacts() = default;
};

// One tick of the perch with fore (none, or the foreground window): the perch
// afterwards, and whether the eyes take a seat on fore's title bar at rect.
struct CPerchOutcome {
    CPerchState next;
    bool seat = false;
    CRect rect;
};
CPerchOutcome PerchDecision(const CPerchState& s, HWND fore, const CShellWindows& shell,
                            IForegroundFacts& facts);

// The eyes' corner on the middle of the caption of the window at r, whose
// frame and caption are cyFrame and cyCaption high.
CPoint SeatOnCaption(const CRect& r, int32_t cyFrame, int32_t cyCaption);

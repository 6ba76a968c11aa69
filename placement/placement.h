// Placement: dragging the eyes, keeping them on the screen, always-on-top, and
// riding on the foreground window's title bar. It moves the one window it is
// given, through the few operations below, and reads the other windows from
// the desktop.
#pragma once

#include <cstdint>

#include "placement/moves.h"
#include "platform/framework/types.h"

// The window operations placement needs on the eyes window.
class IPlacedWindow {
public:
    virtual CRect WindowRect() const = 0;
    virtual CPoint ToClient(CPoint screen) const = 0;
    virtual CPoint ToScreen(CPoint client) const = 0;
    virtual void MoveEyesTo(CPoint corner) = 0;  // keeps the eyes' size
    virtual void SetTopMost(bool on) = 0;
    virtual void CaptureMouse() = 0;

protected:
    ~IPlacedWindow() = default;
};

class CEyesPlacement {
public:
    explicit CEyesPlacement(IPlacedWindow& window) : m_window(window) {}

    // The drag. Each answers whether a drag is in progress.
    void StartDrag(CPoint press);
    bool DragTo(CPoint client);
    void EndDrag();

    void KeepOnScreen();
    void ToggleTopMost();
    // Seats the eyes on the foreground window when that is a perch; true when
    // they moved there.
    bool PerchOnActiveWindow(const CShellWindows& shell);
    // Turns the mode over, and the eyes topmost when they were not.
    void ToggleGoActive();
    void SetGoActive(int32_t on) { m_bGoActive = on; }

    int32_t GoActive() const { return m_bGoActive; }
    int32_t TopMost() const { return m_bTopMost; }
    int32_t Dragging() const { return m_bDragging; }

    // The members, by their names, for State.
    struct CValues {
        int32_t m_bGoActive;
        HWND m_pPerchWnd;
        HWND m_pForeWnd;
        CRect m_rcPerch;
        CPoint m_ptGrab;
        int32_t m_bDragging;
        int32_t m_bTopMost;
        friend bool operator==(const CValues&, const CValues&) = default;
    };
    CValues Values() const {
        return {m_bGoActive, m_pPerchWnd, m_pForeWnd, m_rcPerch, m_ptGrab, m_bDragging, m_bTopMost};
    }

private:
    IPlacedWindow& m_window;
    int32_t m_bGoActive = 1;
    HWND m_pPerchWnd = nullptr;
    HWND m_pForeWnd = nullptr;
    CRect m_rcPerch;
    CPoint m_ptGrab;
    int32_t m_bDragging = 0;
    int32_t m_bTopMost = 0;
};

// Dragging the eyes, keeping them on the screen, and always-on-top.
#include "eyes/eyesconst.h"
#include "placement/monitors.h"
#include "placement/moves.h"
#include "placement/placement.h"
#include "platform/framework/api.h"
#include "platform/framework/app.h"
#include "platform/framework/wnd.h"

void CEyesPlacement::StartDrag(CPoint press) {
    m_ptGrab = DragGrab(press, m_window.ToClient(m_window.WindowRect().TopLeft()));
    m_bDragging = 1;
    m_window.CaptureMouse();
}

bool CEyesPlacement::DragTo(CPoint client) {
    if (!m_bDragging) return false;
    const CPoint to = DragTarget(m_window.ToScreen(client), m_ptGrab);
    // While the eyes run there is no main window: this is the active window,
    // which the press on the eyes made the eyes window.
    if (CWnd* wnd = AfxGetApp()->GetMainWnd()) wnd->MoveWindow(to.x, to.y, kEyesWidth, kEyesHeight, TRUE);
    m_pPerchWnd = nullptr;
    return true;
}

void CEyesPlacement::EndDrag() {
    if (m_bDragging) {
        m_bDragging = 0;
        ReleaseCapture();
    }
}

void CEyesPlacement::KeepOnScreen() {
    // Eyes that lie partly or wholly where no monitor shows them creep toward the
    // nearest monitor until they lie wholly on one.
    if (const auto to = CreepTowardMonitor(m_window.WindowRect(), GetMonitors())) m_window.MoveEyesTo(*to);
}

void CEyesPlacement::ToggleTopMost() {
    m_window.SetTopMost(!m_bTopMost);
    m_bTopMost = !m_bTopMost;
}

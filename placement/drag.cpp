// Dragging the eyes, keeping them on the screen, and always-on-top.
#include "eyes/eyesconst.h"
#include "eyes/eyesdlg.h"
#include "placement/monitors.h"
#include "platform/framework/api.h"
#include "platform/framework/app.h"

void CEyesDlg::OnLButtonDown(UINT, CPoint point) {
    const CPoint corner = ScreenToClient(GetWindowRect().TopLeft());
    m_ptGrab = {point.x - corner.x, point.y - corner.y};
    m_bDragging = 1;
    SetCapture();
    Default();
}

void CEyesDlg::OnMouseMove(UINT, CPoint point) {
    if (!m_bDragging) return;
    const CPoint screen = ClientToScreen(point);
    // While the eyes run there is no main window: this is the active window,
    // which the press on the eyes made the eyes window.
    if (CWnd* wnd = AfxGetApp()->GetMainWnd())
        wnd->MoveWindow(static_cast<int32_t>(int64_t{screen.x} - m_ptGrab.x),
                        static_cast<int32_t>(int64_t{screen.y} - m_ptGrab.y), kEyesWidth, kEyesHeight, TRUE);
    m_pPerchWnd = nullptr;
    Default();
}

void CEyesDlg::OnLButtonUp(UINT, CPoint) {
    if (m_bDragging) {
        m_bDragging = 0;
        ReleaseCapture();
    }
    Default();
}

void CEyesDlg::OnMove(int, int) { m_process.m_rcWindow = GetWindowRect(); }

void CEyesDlg::KeepOnScreen() {
    // Eyes that lie partly or wholly where no monitor shows them creep toward the
    // nearest monitor until they lie wholly on one.
    if (const auto to = CreepTowardMonitor(GetWindowRect(), GetMonitors()))
        MoveWindow(to->x, to->y, kEyesWidth, kEyesHeight, TRUE);
}

void CEyesDlg::ToggleTopMost() {
    SetWindowPos(m_bTopMost ? wndNoTopMost : wndTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
    m_bTopMost = !m_bTopMost;
}

// Riding on the title bar of the foreground window.
#include "placement/monitors.h"
#include "placement/moves.h"
#include "placement/placement.h"
#include "platform/framework/api.h"
#include "platform/framework/app.h"
#include "platform/framework/wnd.h"

namespace {

// A foreground window is a perch only with its corner near a monitor.
constexpr int32_t kSlackX = 400;
constexpr int32_t kSlackY = 50;

}  // namespace

bool CEyesPlacement::PerchOnActiveWindow(const CShellWindows& shell) {
    m_pForeWnd = GetForegroundWindow();
    if (m_pForeWnd == nullptr) return false;
    if (GetWindow(m_pForeWnd, GW_OWNER) != nullptr) return false;
    if (!IsWindowVisible(m_pForeWnd)) return false;
    if (m_pForeWnd == shell.m_pProgmanWnd || m_pForeWnd == shell.m_pTrayWnd) return false;
    if (CWnd* main = AfxGetApp()->GetMainWnd(); main != nullptr && main->m_hWnd == m_pForeWnd) {
        m_pPerchWnd = m_pForeWnd;
        return false;
    }
    if (GetWindowExStyle(m_pForeWnd) & WS_EX_TOOLWINDOW) return false;
    if (m_pForeWnd == FindShellWindow(ShellWindow::VolumeTray)) return false;
    if (::GetWindowText(m_pForeWnd).empty()) return false;
    if (m_pForeWnd == FindShellWindow(ShellWindow::TaskList)) return false;

    const CRect r = ::GetWindowRect(m_pForeWnd);
    if (r.right == r.left || r.bottom == r.top) return false;
    if (!NearAMonitor(r.TopLeft(), kSlackX, kSlackY, GetMonitors())) return false;

    const CPerchStep step = PerchStep({m_pPerchWnd, m_rcPerch}, m_pForeWnd, r);
    if (step.seat) {
        const CCaptionMetrics metrics = GetCaptionMetrics(m_pForeWnd);
        m_window.MoveEyesTo(SeatOnCaption(r, metrics.cyFrame, metrics.cyCaption));
    }
    m_pPerchWnd = step.next.m_pPerchWnd;
    m_rcPerch = step.next.m_rcPerch;
    return step.seat;
}

void CEyesPlacement::ToggleGoActive() {
    m_bGoActive = !m_bGoActive;
    if (!m_bTopMost) ToggleTopMost();
    m_pPerchWnd = nullptr;
}

// Riding on the title bar of the foreground window.
#include "eyes/eyesconst.h"
#include "eyes/eyesdlg.h"
#include "placement/monitors.h"
#include "platform/framework/api.h"
#include "platform/framework/app.h"

namespace {

// A foreground window is a perch only with its corner near a monitor.
constexpr int32_t kSlackX = 400;
constexpr int32_t kSlackY = 50;
// The eyes sit on the middle of the caption as if they were this high (not 17).
constexpr int64_t kSeatHeight = 19;

}  // namespace

void CEyesDlg::PerchOnActiveWindow() {
    m_pForeWnd = GetForegroundWindow();
    if (m_pForeWnd == nullptr) return;
    if (GetWindow(m_pForeWnd, GW_OWNER) != nullptr) return;
    if (!IsWindowVisible(m_pForeWnd)) return;
    if (m_pForeWnd == m_pProgmanWnd || m_pForeWnd == m_pTrayWnd) return;
    if (CWnd* main = AfxGetApp()->GetMainWnd(); main != nullptr && main->m_hWnd == m_pForeWnd) {
        m_pPerchWnd = m_pForeWnd;
        return;
    }
    if (GetWindowExStyle(m_pForeWnd) & WS_EX_TOOLWINDOW) return;
    if (m_pForeWnd == FindShellWindow(ShellWindow::VolumeTray)) return;
    if (::GetWindowText(m_pForeWnd).empty()) return;
    if (m_pForeWnd == FindShellWindow(ShellWindow::TaskList)) return;

    const CRect r = ::GetWindowRect(m_pForeWnd);
    if (r.right == r.left || r.bottom == r.top) return;
    if (!NearAMonitor(r.TopLeft(), kSlackX, kSlackY, GetMonitors())) return;

    if (r != m_rcPerch) m_pPerchWnd = nullptr;
    if (m_pForeWnd != m_pPerchWnd) {
        const CCaptionMetrics metrics = GetCaptionMetrics(m_pForeWnd);
        // Integer division truncates toward zero, as the placement always has.
        const int64_t x = r.left + (int64_t{r.right} - r.left - kEyesWidth) / 2;
        const int64_t y = r.top + int64_t{metrics.cyFrame} + (int64_t{metrics.cyCaption} - kSeatHeight) / 2;
        MoveWindow(static_cast<int32_t>(x), static_cast<int32_t>(y), kEyesWidth, kEyesHeight, TRUE);
        // This move comes after the tick's own bookkeeping; make the next tick see it.
        m_ptLastScreen.x = static_cast<int32_t>(static_cast<uint32_t>(m_ptLastScreen.x) + 1u);
    }
    m_pPerchWnd = m_pForeWnd;
    m_rcPerch = r;
}

void CEyesDlg::ToggleGoActive() {
    m_bGoActive = !m_bGoActive;
    if (!m_bTopMost) ToggleTopMost();
    m_pPerchWnd = nullptr;
    SaveLookSettings();
}

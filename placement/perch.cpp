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

// The foreground window's facts, read from the desktop as the perch asks.
class CForegroundFacts final : public IForegroundFacts {
public:
    explicit CForegroundFacts(HWND wnd) : m_wnd(wnd) {}

    bool Owned() override { return GetWindow(m_wnd, GW_OWNER) != nullptr; }
    bool Visible() override { return IsWindowVisible(m_wnd) != 0; }
    bool OwnMainWindow() override {
        CWnd* main = AfxGetApp()->GetMainWnd();
        return main != nullptr && main->m_hWnd == m_wnd;
    }
    bool ToolWindow() override { return (GetWindowExStyle(m_wnd) & WS_EX_TOOLWINDOW) != 0; }
    bool VolumeTray() override { return m_wnd == FindShellWindow(ShellWindow::VolumeTray); }
    bool Untitled() override { return ::GetWindowText(m_wnd).empty(); }
    bool TaskList() override { return m_wnd == FindShellWindow(ShellWindow::TaskList); }
    CRect Rect() override { return ::GetWindowRect(m_wnd); }
    bool NearAMonitor(CPoint corner) override {
        return ::NearAMonitor(corner, kSlackX, kSlackY, GetMonitors());
    }

private:
    HWND m_wnd;
};

}  // namespace

bool CEyesPlacement::PerchOnActiveWindow(const CShellWindows& shell) {
    m_pForeWnd = GetForegroundWindow();
    CForegroundFacts facts(m_pForeWnd);
    const CPerchOutcome perch = PerchDecision({m_pPerchWnd, m_rcPerch}, m_pForeWnd, shell, facts);
    if (perch.seat) {
        const CCaptionMetrics metrics = GetCaptionMetrics(m_pForeWnd);
        m_window.MoveEyesTo(SeatOnCaption(perch.rect, metrics.cyFrame, metrics.cyCaption));
    }
    m_pPerchWnd = perch.next.m_pPerchWnd;
    m_rcPerch = perch.next.m_rcPerch;
    return perch.seat;
}

void CEyesPlacement::ToggleGoActive() {
    m_bGoActive = !m_bGoActive;
    if (!m_bTopMost) ToggleTopMost();
    m_pPerchWnd = nullptr;
}

#include "placement/moves.h"

#include "eyes/eyesconst.h"

namespace {

// The eyes sit on the middle of the caption as if they were this high (not 17).
constexpr int64_t kSeatHeight = 19;

}  // namespace

CPoint DragGrab(CPoint press, CPoint corner) { return {press.x - corner.x, press.y - corner.y}; }

CPoint DragTarget(CPoint screen, CPoint grab) {
    return {static_cast<int32_t>(int64_t{screen.x} - grab.x),
            static_cast<int32_t>(int64_t{screen.y} - grab.y)};
}

CPerchStep PerchStep(const CPerchState& s, HWND fore, const CRect& r) {
    const HWND perch = r != s.m_rcPerch ? nullptr : s.m_pPerchWnd;
    return {{fore, r}, fore != perch};
}

CPerchOutcome PerchDecision(const CPerchState& s, HWND fore, const CShellWindows& shell,
                            IForegroundFacts& facts) {
    const CPerchOutcome none{s, false, {}};
    if (fore == nullptr || facts.Owned() || !facts.Visible()) return none;
    if (fore == shell.m_pProgmanWnd || fore == shell.m_pTrayWnd) return none;
    // The program's own main window is the perch as it stands, before the test
    // for tool windows, and without a move.
    if (facts.OwnMainWindow()) return {{fore, s.m_rcPerch}, false, {}};
    if (facts.ToolWindow() || facts.VolumeTray() || facts.Untitled() || facts.TaskList()) return none;
    const CRect r = facts.Rect();
    if (r.right == r.left || r.bottom == r.top) return none;
    if (!facts.NearAMonitor(r.TopLeft())) return none;
    const CPerchStep step = PerchStep(s, fore, r);
    return {step.next, step.seat, r};
}

CPoint SeatOnCaption(const CRect& r, int32_t cyFrame, int32_t cyCaption) {
    // Integer division truncates toward zero, as the placement always has.
    const int64_t x = r.left + (int64_t{r.right} - r.left - kEyesWidth) / 2;
    const int64_t y = r.top + int64_t{cyFrame} + (int64_t{cyCaption} - kSeatHeight) / 2;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

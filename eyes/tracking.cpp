// The tick: follow the cursor, count idle ticks, and decide what the eyes do.
#include "eyes/eyesdlg.h"
#include "platform/framework/api.h"

namespace {

// The client point the pupils look at while the eyes "look straight ahead".
constexpr CPoint kStraightAhead{17, 9};

// The look-around path: right past the window's edge, back, left past the
// other edge, back to the middle. Every point has y = 8.
constexpr int32_t kLookPathX[kLookPathLength] = {
    17, 17, 18, 19, 21, 24, 25, 28, 29, 32,  //
    33, 33, 37, 37, 37, 37, 34, 32, 30, 29,  //
    27, 26, 23, 22, 21, 19, 18, 18, 17, 17,  //
    17, 17, 15, 14, 10, 10, 7,  6,  2,  -2,  //
    -3, -5, -6, -6, -6, -6, -6, -3, 3,  4,   //
    5,  6,  7,  10, 12, 12, 13, 13, 13, 14,  //
    14, 14, 15, 15, 16, 16, 16, 17, 17, 17,  //
};

}  // namespace

void CEyesDlg::OnTimer(UINT) {
    TrackTick();
    if (m_bGoActive) PerchOnActiveWindow();
    Default();
}

void CEyesDlg::InitLookPath() {
    for (int i = 0; i < kLookPathLength; ++i) m_lookPath[static_cast<size_t>(i)] = {kLookPathX[i], 8};
}

void CEyesDlg::TrackTick() {
    m_ptCursor = GetCursorPos();
    if (m_ptCursor.x == m_ptLastScreen.x && m_ptCursor.y == m_ptLastScreen.y) {
        m_bMoved = 0;
        ++s_nIdleTicks;
    } else {
        s_nIdleTicks = 0;
        m_bMoved = 1;
        m_bAnimate = 1;
        m_nLookStep = 0;
        m_nBlinkCount = 0;
    }
    m_ptCursor = ScreenToClient(m_ptCursor);

    const int32_t n = s_nIdleTicks;
    if (n >= 1280) {
        s_nIdleTicks = 0;
    } else if (n == 1200) {
        m_bAnimate = 1;
    } else if (n >= 1205 && n <= 1274) {
        if (m_nLookStep >= 0 && m_nLookStep < kLookPathLength)
            LookAt(m_lookPath[static_cast<size_t>(m_nLookStep)]);
        ++m_nLookStep;
    } else if (n == 1275) {
        m_nBlinkCount = 2;
        m_nBlinkTick = 0;
        m_nLookStep = 0;
    } else if (n == 510) {
        m_bAnimate = 1;
        m_nBlinkCount = 1;
    } else {
        const bool straightAhead = n >= 1200 && n <= 1282;
        if (straightAhead) {
            m_ptSaved = m_ptCursor;
            m_ptCursor = kStraightAhead;
        }
        AnimateTick();
        if (straightAhead) m_ptCursor = m_ptSaved;
    }

    if (!m_bDragging && !m_bGoActive) KeepOnScreen();
    // Converted back with the window's position after any nudge, so a move of the
    // window reads as a movement of the cursor on the next tick.
    m_ptLastScreen = ClientToScreen(m_ptCursor);
}

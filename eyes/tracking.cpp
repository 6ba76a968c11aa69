// The tick: follow the cursor, count idle ticks, and decide what the eyes do.
#include "app/eyesapp.h"
#include "eyes/eyesconst.h"
#include "eyes/eyesdlg.h"
#include "platform/framework/api.h"

void CEyesDlg::OnTimer(UINT) {
    TrackTick();
    if (m_bGoActive) PerchOnActiveWindow();
    Default();
}

void CEyesDlg::InitLookPath() {
    for (size_t i = 0; i < kLookPathX.size(); ++i) m_lookPath[i] = {kLookPathX[i], kLookPathY};
}

void CEyesDlg::TrackTick() {
    m_ptCursor = GetCursorPos();
    if (m_ptCursor.x == m_ptLastScreen.x && m_ptCursor.y == m_ptLastScreen.y) {
        m_bMoved = 0;
        ++EyesApp().s_nIdleTicks;
    } else {
        EyesApp().s_nIdleTicks = 0;
        m_bMoved = 1;
        m_bAnimate = 1;
        m_nLookStep = 0;
        m_nBlinkCount = 0;
    }
    m_ptCursor = ScreenToClient(m_ptCursor);

    const int32_t n = EyesApp().s_nIdleTicks;
    if (n >= kIdleCycleTicks) {
        EyesApp().s_nIdleTicks = 0;
    } else if (n == kLookAroundWakeTick) {
        m_bAnimate = 1;
    } else if (n >= kLookPathFirstTick && n <= kLookPathLastTick) {
        if (m_nLookStep >= 0 && m_nLookStep < kLookPathLength)
            LookAt(m_lookPath[static_cast<size_t>(m_nLookStep)]);
        ++m_nLookStep;
    } else if (n == kLookAroundEndTick) {
        m_nBlinkCount = kBlinksToSleep - 1;  // the next closing puts them to sleep
        m_nBlinkTick = 0;
        m_nLookStep = 0;
    } else if (n == kWakeTick) {
        m_bAnimate = 1;
        m_nBlinkCount = kBlinksToSleep - 2;  // one more blink, then sleep
    } else {
        const bool straightAhead = n >= kLookAroundWakeTick && n <= kStraightAheadLastTick;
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

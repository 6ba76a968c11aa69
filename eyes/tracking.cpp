// The tick: follow the cursor, count idle ticks, and decide what the eyes do.
#include "eyes/tracking.h"

#include "eyes/eyesconst.h"

void CEyesTracking::InitLookPath() {
    for (size_t i = 0; i < kLookPathX.size(); ++i) m_lookPath[i] = {kLookPathX[i], kLookPathY};
}

CTrackState CEyesTracking::State() const {
    return {m_ptCursor, m_ptLastScreen, m_ptSaved, m_nLookStep, m_door.s_nIdleTicks, m_door.blink};
}

CTickDraw CEyesTracking::Track() {
    const CPoint screen = m_door.window.CursorOnScreen();
    const CPoint client = m_door.window.ToClient(screen);
    const CTick tick = TrackDecision(State(), screen, client, m_lookPath);
    m_ptCursor = tick.next.m_ptCursor;
    m_ptLastScreen = tick.next.m_ptLastScreen;
    m_ptSaved = tick.next.m_ptSaved;
    m_nLookStep = tick.next.m_nLookStep;
    m_door.s_nIdleTicks = tick.next.s_nIdleTicks;
    m_door.blink = tick.next.blink;
    return tick.draw;
}

void CEyesTracking::EndTick() { m_ptLastScreen = m_door.window.ToScreen(m_ptCursor); }

void CEyesTracking::CountMoveAsMovement() {
    m_ptLastScreen.x = static_cast<int32_t>(static_cast<uint32_t>(m_ptLastScreen.x) + 1u);
}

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
    m_ptScreenRead = screen;
    const CPoint client = m_door.window.ToClient(screen);
    const CTick tick = TrackDecision(State(), screen, client, m_lookPath);
    Keep(tick.next);
    return tick.draw;
}

void CEyesTracking::ApplyQuietTicks(int32_t n) { Keep(QuietTicksApplied(State(), n, m_lookPath)); }

// The idle count and the blink live outside this object and are written back through the door, so
// the drawing works on the same blink.
void CEyesTracking::Keep(const CTrackState& next) {
    m_ptCursor = next.m_ptCursor;
    m_ptLastScreen = next.m_ptLastScreen;
    m_ptSaved = next.m_ptSaved;
    m_nLookStep = next.m_nLookStep;
    m_door.s_nIdleTicks = next.s_nIdleTicks;
    m_door.blink = next.blink;
}

// Worked out from the client point: if the window moved during the tick, this differs from the
// cursor's reading and the next tick sees a movement.
void CEyesTracking::EndTick() { m_ptLastScreen = m_door.window.ToScreen(m_ptCursor); }

void CEyesTracking::CountMoveAsMovement() {
    // Must follow EndTick, which would overwrite it. The unsigned sum lets INT32_MAX wrap to
    // INT32_MIN without signed overflow.
    m_ptLastScreen.x = static_cast<int32_t>(static_cast<uint32_t>(m_ptLastScreen.x) + 1u);
}

// The tick: follow the cursor, count idle ticks, and decide what the eyes do.
#include "eyes/decisions.h"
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
    const CPoint screen = GetCursorPos();
    const CPoint client = ScreenToClient(screen);
    const CTick tick = TrackDecision(TrackState(), screen, client, m_lookPath);
    SetTrackState(tick.next);
    switch (tick.draw.kind) {
        case CTickDraw::Kind::None: break;
        case CTickDraw::Kind::Animate: DrawFrame(tick.draw.frame, tick.draw.target); break;
        case CTickDraw::Kind::LookAt: LookAt(tick.draw.target); break;
    }

    if (!m_bDragging && !m_bGoActive) KeepOnScreen();
    // Converted back with the window's position after any nudge, so a move of the
    // window reads as a movement of the cursor on the next tick.
    m_ptLastScreen = ClientToScreen(m_ptCursor);
}

CTrackState CEyesDlg::TrackState() const {
    return {m_ptCursor, m_ptLastScreen, m_ptSaved, m_nLookStep, m_process.s_nIdleTicks, BlinkState()};
}

void CEyesDlg::SetTrackState(const CTrackState& s) {
    m_ptCursor = s.m_ptCursor;
    m_ptLastScreen = s.m_ptLastScreen;
    m_ptSaved = s.m_ptSaved;
    m_nLookStep = s.m_nLookStep;
    m_process.s_nIdleTicks = s.s_nIdleTicks;
    SetBlinkState(s.blink);
}

/*
 * Works out the next state and the drawing for one tick, without touching a window. TrackDecision
 * compares the cursor with its last screen place, updates the idle count, and lets that count
 * choose between a rest, a look-around point and a BlinkStep. The quiet-tick functions run the
 * same decision ahead through StillTick, so skipped ticks leave the state that real ones would.
 */
#include "eyes/decisions.h"

CBlinkStep BlinkStep(const CBlinkState& s) {
    // While off, the cycle stands still. Sleep begins at position 4, which still advances to 5, so
    // waking starts with the opening frames.
    if (!s.m_bAnimate) return {s, {}};
    CBlinkState n = s;
    CFrame draw;
    const int32_t t = s.m_nBlinkTick;
    if (t >= 0 && t <= kLastClosingTick) {
        draw = {CFrame::Kind::Closing, s.m_nCloseFrame};
        if (++n.m_nCloseFrame >= kClosingFrames) {
            n.m_nCloseFrame = 0;
            if (++n.m_nBlinkCount >= kBlinksToSleep) {
                n.m_nBlinkCount = 0;
                n.m_bAnimate = 0;  // asleep
            }
        }
    } else if (t > kLastClosingTick && t <= kLastOpeningTick) {
        draw = {CFrame::Kind::Opening, s.m_nOpenFrame};
        if (++n.m_nOpenFrame >= kOpeningFrames) n.m_nOpenFrame = 0;
    } else if (s.m_bMoved) {
        draw = {CFrame::Kind::Open, 0};
    }
    if (++n.m_nBlinkTick >= kBlinkPeriod) n.m_nBlinkTick = 0;
    return {n, draw};
}

CTick TrackDecision(const CTrackState& s, CPoint screenCursor, CPoint clientCursor, const LookPath& path) {
    CTrackState n = s;
    CBlinkState& b = n.blink;
    if (screenCursor.x == s.m_ptLastScreen.x && screenCursor.y == s.m_ptLastScreen.y) {
        b.m_bMoved = 0;
        ++n.s_nIdleTicks;
    } else {
        n.s_nIdleTicks = 0;
        b.m_bMoved = 1;
        b.m_bAnimate = 1;
        n.m_nLookStep = 0;
        b.m_nBlinkCount = 0;
    }
    n.m_ptCursor = clientCursor;

    CTickDraw draw;
    const int32_t idle = n.s_nIdleTicks;
    // Ticks taken by the cases before the last do not step the blink, so its position holds
    // through them.
    if (idle >= kIdleCycleTicks) {
        n.s_nIdleTicks = 0;
    } else if (idle == kLookAroundWakeTick) {
        b.m_bAnimate = 1;
    } else if (idle >= kLookPathFirstTick && idle <= kLookPathLastTick) {
        if (n.m_nLookStep >= 0 && n.m_nLookStep < kLookPathLength)
            draw = {CTickDraw::Kind::LookAt, {}, path[static_cast<size_t>(n.m_nLookStep)]};
        ++n.m_nLookStep;
    } else if (idle == kLookAroundEndTick) {
        // With m_nCloseFrame at 0, ticks 1276 to 1279 draw closing frames 0 to 3, 1280 draws
        // nothing, and the next still tick shuts the eyes and ends the animation.
        b.m_nBlinkCount = kBlinksToSleep - 1;  // the next closing puts them to sleep
        b.m_nBlinkTick = 0;
        n.m_nLookStep = 0;
    } else if (idle == kWakeTick) {
        b.m_bAnimate = 1;
        b.m_nBlinkCount = kBlinksToSleep - 2;  // one more blink, then sleep
    } else {
        // Awake again after a minute, up to the look-around and after it until the
        // count starts over, the eyes look straight ahead.
        const bool straightAhead = idle >= kLookAroundWakeTick;
        if (straightAhead) n.m_ptSaved = clientCursor;
        const CBlinkStep step = BlinkStep(b);
        b = step.next;
        draw = {CTickDraw::Kind::Animate, step.draw, straightAhead ? kStraightAhead : clientCursor};
    }
    return {n, draw};
}

CTick StillTick(const CTrackState& s, const LookPath& path) {
    return TrackDecision(s, s.m_ptLastScreen, s.m_ptCursor, path);
}

bool DrawsNothing(const CTickDraw& draw, CPoint lastLook) {
    switch (draw.kind) {
        case CTickDraw::Kind::None: return true;
        case CTickDraw::Kind::Animate: return draw.frame.kind == CFrame::Kind::None;
        case CTickDraw::Kind::LookAt: return draw.target.x == lastLook.x && draw.target.y == lastLook.y;
    }
    // Reached only by a kind outside the enum, which counts as drawing something.
    return false;
}

// Stops before the first tick that draws. Awake at blink position 75, with no idle case due,
// positions 75 to 79 are quiet and 0 draws, so a limit of 19 gives 5.
int32_t QuietTicksAhead(const CTrackState& s, CPoint lastLook, const LookPath& path, int32_t limit) {
    CTrackState at = s;
    int32_t n = 0;
    for (; n < limit; ++n) {
        const CTick t = StillTick(at, path);
        if (!DrawsNothing(t.draw, lastLook)) break;
        at = t.next;
    }
    return n;
}

CTrackState QuietTicksApplied(const CTrackState& s, int32_t n, const LookPath& path) {
    CTrackState at = s;
    // Replayed one by one, because a tick such as kWakeTick changes more than the counters.
    for (int32_t i = 0; i < n; ++i) at = StillTick(at, path).next;
    return at;
}

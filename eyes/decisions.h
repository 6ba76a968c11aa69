// What the eyes decide, as pure functions on values: one step of the blink, and
// one tick of tracking and idling. The eyes window feeds them its state and the
// cursor, keeps what they give back, and draws what they ask for.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "eyes/eyesconst.h"
#include "platform/framework/types.h"

using LookPath = std::array<CPoint, kLookPathLength>;

// The blink cycle and whether there is anything to draw.
struct CBlinkState {
    int32_t m_bAnimate = 0;
    int32_t m_bMoved = 0;
    int32_t m_nBlinkTick = 0;
    int32_t m_nCloseFrame = 0;
    int32_t m_nOpenFrame = 0;
    int32_t m_nBlinkCount = 0;
    friend bool operator==(const CBlinkState&, const CBlinkState&) = default;
};

// A picture of the eyes: a closing frame (0 the open eyes, 1 to 3 the lids, 4
// shut), an opening frame (0 to 2 the lids, 3 the open eyes), or the open eyes.
struct CFrame {
    enum class Kind { None, Closing, Opening, Open };
    Kind kind = Kind::None;
    int32_t n = 0;
    friend bool operator==(const CFrame&, const CFrame&) = default;
};

struct CBlinkStep {
    CBlinkState next;
    CFrame draw;
};

// One step of the animation: nothing at all while it is off; else the frame the
// cycle stands at (the open eyes only after a movement, off the blink's
// positions) and the cycle one position on.
CBlinkStep BlinkStep(const CBlinkState& s);

// What one tick tracks: the cursor (client coordinates) the pupils follow, where
// it was on the screen at the end of the last tick, the look-around, the idle
// count, and the blink it drives.
struct CTrackState {
    CPoint m_ptCursor = kStraightAhead;
    CPoint m_ptLastScreen{INT32_MIN, INT32_MIN};
    CPoint m_ptSaved;
    int32_t m_nLookStep = 0;
    int32_t s_nIdleTicks = 0;
    CBlinkState blink;
};

// What a tick draws: an animation frame or a point of the look-around, and the
// point the pupils look at.
struct CTickDraw {
    enum class Kind { None, Animate, LookAt };
    Kind kind = Kind::None;
    CFrame frame;
    CPoint target;
};

struct CTick {
    CTrackState next;
    CTickDraw draw;
};

// One tick: the cursor now, on the screen and in the window's client
// coordinates. next.m_ptLastScreen is left for the caller, who converts the
// cursor back once the window may have moved.
CTick TrackDecision(const CTrackState& s, CPoint screenCursor, CPoint clientCursor, const LookPath& path);

// A still tick: the cursor where the last tick left it (m_ptLastScreen on the
// screen, m_ptCursor in the window) and the window where it was.
CTick StillTick(const CTrackState& s, const LookPath& path);

// Whether a tick's drawing shows nothing: no frame at all, or a look-around
// point equal to the one the eyes last looked at (LookAt skips it).
bool DrawsNothing(const CTickDraw& draw, CPoint lastLook);

// How many of the ticks after the one that left s, up to limit, would draw
// nothing while the cursor and the window stay still. They still count: the idle
// ticks and the blink cycle go on through them (QuietTicksApplied).
int32_t QuietTicksAhead(const CTrackState& s, CPoint lastLook, const LookPath& path, int32_t limit);

// The state after n still ticks that drew nothing.
CTrackState QuietTicksApplied(const CTrackState& s, int32_t n, const LookPath& path);

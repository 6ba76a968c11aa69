// The still ticks ahead that draw nothing: how far the eyes may sleep through
// their tick, from each place of the idle sequence and the blink cycle.
#include <gtest/gtest.h>

#include <string>

#include "eyes/decisions.h"
#include "eyes/eyesconst.h"

namespace {

LookPath Path() {
    LookPath path{};
    for (size_t i = 0; i < path.size(); ++i) path[i] = {kLookPathX[i], kLookPathY};
    return path;
}

constexpr CPoint kLookEnd{17, kLookPathY};  // where the last look-around left the pupils

// Each case is the state a tick left: its idle count and blink, and the point
// the eyes last looked at. `quiet` is how many still ticks follow before one
// draws; the tick after them draws `first`.
TEST(QuietTicksAhead, CountsTheStillTicksUntilTheNextPicture) {
    using Kind = CTickDraw::Kind;
    struct Case {
        const char* name;
        int32_t idle;
        CBlinkState blink;
        int32_t lookStep;
        CPoint lastLook;
        int32_t quiet;
        Kind first;
    };
    const CBlinkState awakeOpen{1, 0, 30, 0, 0, 0};      // open, the next closing 50 ticks away
    const CBlinkState justMoved{1, 1, 30, 0, 0, 0};      // the last tick saw a movement
    const CBlinkState midBlink{1, 0, 2, 2, 0, 1};        // closing
    const CBlinkState asleep{0, 0, 5, 0, 0, 0};          // shut, the cycle standing at 5
    const CBlinkState closingToSleep{1, 0, 4, 4, 0, 2};  // the lids closing at the cycle's end
    const Case cases[] = {
        {"awake", 10, awakeOpen, 0, {0, 0}, 50, Kind::Animate},
        {"awake after a movement", 0, justMoved, 0, {0, 0}, 50, Kind::Animate},
        {"mid-blink", 12, midBlink, 0, {0, 0}, 0, Kind::Animate},
        {"asleep", 100, asleep, 0, {0, 0}, kWakeTick - 100, Kind::Animate},
        {"before the wake tick", kWakeTick - 1, asleep, 0, {0, 0}, 1, Kind::Animate},
        {"before the minute", 1100, asleep, 0, {0, 0}, kLookAroundWakeTick - 1100, Kind::Animate},
        {"before a look-around that starts where the last ended", kLookPathFirstTick - 1,
         CBlinkState{1, 0, 9, 0, 0, 0}, 0, kLookEnd, 2, Kind::LookAt},
        {"before the first look-around",
         kLookPathFirstTick - 1,
         CBlinkState{1, 0, 9, 0, 0, 0},
         0,
         {0, 0},
         0,
         Kind::LookAt},
        {"at the cycle's end", kIdleCycleTicks - 1, closingToSleep, 0, kLookEnd, 1, Kind::Animate},
    };
    const LookPath path = Path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTrackState s;
        s.m_ptLastScreen = {500, 400};
        s.m_ptCursor = {30, -20};
        s.s_nIdleTicks = c.idle;
        s.m_nLookStep = c.lookStep;
        s.blink = c.blink;
        EXPECT_EQ(QuietTicksAhead(s, c.lastLook, path, 5000), c.quiet);
        // The tick after the quiet ones is the one that draws, from the state the
        // quiet ones leave.
        const CTick next = StillTick(QuietTicksApplied(s, c.quiet, path), path);
        EXPECT_EQ(next.draw.kind, c.first);
        EXPECT_FALSE(DrawsNothing(next.draw, c.lastLook));
        // A limit below the count is the answer.
        EXPECT_EQ(QuietTicksAhead(s, c.lastLook, path, 19), std::min(c.quiet, 19));
    }
}

// The quiet ticks count: after a run of them the idle count and the blink are
// where tick by tick would have put them, so the milestones keep their ticks.
TEST(QuietTicksApplied, KeepsCountingTheIdleTicksAndTheCycle) {
    const LookPath path = Path();
    CTrackState s;
    s.m_ptLastScreen = {500, 400};
    s.m_ptCursor = {30, -20};
    s.s_nIdleTicks = kIdleCycleTicks - 3;
    s.blink = {0, 0, 5, 0, 0, 0};
    const CTrackState after = QuietTicksApplied(s, 5, path);
    // 1278, 1279: closing frames would draw, but the eyes are asleep; 1280 starts
    // the count over, then 1 and 2.
    EXPECT_EQ(after.s_nIdleTicks, 2);
    EXPECT_EQ(after.m_ptLastScreen, s.m_ptLastScreen);
    EXPECT_EQ(after.m_ptCursor, s.m_ptCursor);
    EXPECT_EQ(QuietTicksApplied(s, 0, path).s_nIdleTicks, s.s_nIdleTicks);
}

}  // namespace

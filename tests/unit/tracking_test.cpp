// The idle ticks as decided, and the look-around as drawn: one point of the path
// on each of idle ticks 1205 to 1274, and a new picture only for a point that
// differs from the one drawn before, also across two look-arounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "eyes/decisions.h"
#include "eyes/eyesconst.h"
#include "tests/support/pictures.h"
#include "tests/support/sim_eyes.h"

namespace {

LookPath Path() {
    LookPath path{};
    for (size_t i = 0; i < path.size(); ++i) path[i] = {kLookPathX[i], kLookPathY};
    return path;
}

// One still tick from each idle count that matters, the eyes awake mid-cycle:
// what the tick draws, toward which point, and where the count goes. The
// pupils look straight ahead exactly on the ticks 1201 to 1204 and 1276 to
// 1279, and the real cursor point is what the next tick compares.
TEST(TrackDecision, EachIdleTickDoesWhatItsMilestoneSays) {
    using Kind = CTickDraw::Kind;
    struct Case {
        int32_t idleBefore;
        Kind draw;
        bool straightAhead;  // an animation step toward (17, 9), else toward the cursor
        int32_t idleAfter;
    };
    const Case cases[] = {
        {0, Kind::Animate, false, 1},
        {kWakeTick - 1, Kind::None, false, kWakeTick},
        {kWakeTick, Kind::Animate, false, kWakeTick + 1},
        {kLookAroundWakeTick - 1, Kind::None, false, kLookAroundWakeTick},
        {kLookAroundWakeTick, Kind::Animate, true, kLookAroundWakeTick + 1},
        {kLookPathFirstTick - 2, Kind::Animate, true, kLookPathFirstTick - 1},
        {kLookPathFirstTick - 1, Kind::LookAt, false, kLookPathFirstTick},
        {kLookPathLastTick - 1, Kind::LookAt, false, kLookPathLastTick},
        {kLookPathLastTick, Kind::None, false, kLookAroundEndTick},
        {kLookAroundEndTick, Kind::Animate, true, kLookAroundEndTick + 1},
        {kIdleCycleTicks - 2, Kind::Animate, true, kIdleCycleTicks - 1},
        {kIdleCycleTicks - 1, Kind::None, false, 0},  // the count starts over, nothing else
    };
    const LookPath path = Path();
    const CPoint screen{500, 400}, client{30, -20};
    for (const Case& c : cases) {
        SCOPED_TRACE("idle " + std::to_string(c.idleBefore));
        CTrackState s;
        s.m_ptLastScreen = screen;  // the cursor has not moved
        s.s_nIdleTicks = c.idleBefore;
        s.m_nLookStep = c.draw == Kind::LookAt ? c.idleBefore + 1 - kLookPathFirstTick : 0;
        s.blink = {1, 0, 30, 0, 0, 0};  // awake, on an open position of the cycle
        const CTick t = TrackDecision(s, screen, client, path);
        EXPECT_EQ(t.next.s_nIdleTicks, c.idleAfter);
        EXPECT_EQ(t.next.m_ptCursor, client);
        EXPECT_EQ(t.draw.kind, c.draw);
        if (c.draw == Kind::LookAt) EXPECT_EQ(t.draw.target, path[static_cast<size_t>(s.m_nLookStep)]);
        if (c.draw == Kind::Animate) EXPECT_EQ(t.draw.target, c.straightAhead ? kStraightAhead : client);
    }
}

// A movement wakes the eyes and starts everything over, on any tick, and the
// animation runs toward the cursor on that same tick.
TEST(TrackDecision, AMovementStartsEverythingOver) {
    const LookPath path = Path();
    for (int32_t idle :
         {0, kWakeTick, kLookAroundWakeTick + 2, kLookPathFirstTick + 25, kIdleCycleTicks - 1}) {
        SCOPED_TRACE("idle " + std::to_string(idle));
        CTrackState s;
        s.m_ptLastScreen = {10, 10};
        s.s_nIdleTicks = idle;
        s.m_nLookStep = 25;
        s.blink = {0, 0, 5, 0, 0, 2};  // asleep
        const CTick t = TrackDecision(s, {11, 10}, {3, 4}, path);
        EXPECT_EQ(t.next.s_nIdleTicks, 0);
        EXPECT_EQ(t.next.m_nLookStep, 0);
        EXPECT_EQ(t.next.blink, (CBlinkState{1, 1, 6, 0, 1, 0}));
        EXPECT_EQ(t.draw.kind, CTickDraw::Kind::Animate);
        EXPECT_EQ(t.draw.frame, (CFrame{CFrame::Kind::Opening, 0}));
        EXPECT_EQ(t.draw.target, (CPoint{3, 4}));
    }
}

// The path as a movement: from the middle past the window's right edge, then past
// its left edge, ending in the middle again.
TEST(LookAround, ThePathSweepsPastBothEdgesAndEndsInTheMiddle) {
    EXPECT_EQ(kLookPathX.front(), kStraightAhead.x);
    EXPECT_EQ(kLookPathX.back(), kStraightAhead.x);
    const auto right = std::max_element(kLookPathX.begin(), kLookPathX.end());
    const auto left = std::min_element(kLookPathX.begin(), kLookPathX.end());
    EXPECT_GE(*right, kEyesWidth);
    EXPECT_LT(*left, 0);
    EXPECT_LT(right, left) << "right first, then left";
}

TEST(LookAround, DrawsEachNewPointOfThePathOnce) {
    SimEyes eyes([](sim::World& w) {
        w.SetScreen(640, 480);
        WriteSettings(w, "[PEEPKIN]\nGOACTIVE=0\nPOS=100 100\n");
        w.MoveCursor(300, 200);
    });
    sim::World& world = eyes.world;
    const HWND hwnd = eyes.EyesHandle();
    auto tick = [&](int n) { world.Advance(uint64_t{TICK_PERIOD_MS} * n); };

    // The first tick counts as a movement (idle 0); the others reach the tick
    // before the look-around.
    tick(kLookPathFirstTick);
    CPoint drawnBefore{0, 0};  // where LookAt starts
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first look-around" : "second look-around");
        for (int step = 0; step < kLookPathLength; ++step) {
            SCOPED_TRACE(step);
            world.Find(hwnd)->picture.SetPixel(0, 0, kPoison);  // stays until the eyes are drawn again
            tick(1);
            const CPoint point{kLookPathX[static_cast<size_t>(step)], kLookPathY};
            eyes.InEyes([&](CEyesDlg& d) {
                EXPECT_EQ(EyesApp().s_nIdleTicks, kLookPathFirstTick + step);
                EXPECT_EQ(d.State().m_nLookStep, step + 1);
                EXPECT_EQ(EyesApp().s_ptLastLook, point);
            });
            const bool drawn = world.Find(hwnd)->picture.Pixel(0, 0) != kPoison;
            EXPECT_EQ(drawn, point != drawnBefore);
            drawnBefore = point;
        }
        // The rest of the idle cycle, then the next run up to the look-around.
        tick(kIdleCycleTicks - kLookPathLastTick + kLookPathFirstTick - 1);
    }
}

}  // namespace

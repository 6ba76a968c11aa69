// The look-around as drawn: one point of the path on each of idle ticks 1205 to
// 1274, and a new picture only for a point that differs from the one drawn
// before, also across two look-arounds.
#include <gtest/gtest.h>

#include <algorithm>

#include "eyes/eyesconst.h"
#include "tests/support/pictures.h"
#include "tests/support/sim_eyes.h"

namespace {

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
                EXPECT_EQ(d.m_nLookStep, step + 1);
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

// The look-around as drawn: one point of the path on each of idle ticks 1205 to
// 1274, and a new picture only for a point that differs from the one drawn
// before, also across two look-arounds.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "tests/support/sim_eyes.h"

namespace {

// The path's x values in order of their steps; every point has y = 8.
constexpr int32_t kPathX[kLookPathLength] = {
    17, 17, 18, 19, 21, 24, 25, 28, 29, 32, 33, 33, 37, 37, 37, 37, 34, 32, 30, 29, 27, 26, 23, 22,
    21, 19, 18, 18, 17, 17, 17, 17, 15, 14, 10, 10, 7,  6,  2,  -2, -3, -5, -6, -6, -6, -6, -6, -3,
    3,  4,  5,  6,  7,  10, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 16, 16, 16, 17, 17, 17,
};

// A colour no look has, put into the shown picture; it stays until the eyes are
// drawn again.
constexpr uint32_t kMarker = 0x00123456;

TEST(LookAround, DrawsEachNewPointOfThePathOnce) {
    SimEyes eyes([](sim::World& w) {
        w.SetScreen(640, 480);
        const std::string path = w.HostPath("C:\\Peepkin\\peepkin.ini");
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "[PEEPKIN]\nGOACTIVE=0\nPOS=100 100\n";
        w.MoveCursor(300, 200);
    });
    sim::World& world = eyes.world;
    const HWND hwnd = eyes.EyesHandle();
    auto tick = [&](int n) { world.Advance(uint64_t{TICK_PERIOD_MS} * n); };

    // The first tick counts as a movement (idle 0); 1204 more reach idle 1204.
    tick(1205);
    CPoint drawnBefore{0, 0};  // where LookAt starts
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run == 0 ? "first look-around" : "second look-around");
        for (int step = 0; step < kLookPathLength; ++step) {
            SCOPED_TRACE(step);
            world.Find(hwnd)->picture.SetPixel(0, 0, kMarker);
            tick(1);
            const CPoint point{kPathX[step], 8};
            eyes.InEyes([&](CEyesDlg& d) {
                EXPECT_EQ(s_nIdleTicks, 1205 + step);
                EXPECT_EQ(d.m_nLookStep, step + 1);
                EXPECT_EQ(s_ptLastLook, point);
            });
            const bool drawn = world.Find(hwnd)->picture.Pixel(0, 0) != kMarker;
            EXPECT_EQ(drawn, point != drawnBefore);
            drawnBefore = point;
        }
        // Idle 1275 to 1280, then idle 1 to 1204 of the next run.
        tick(6 + 1204);
    }
}

}  // namespace

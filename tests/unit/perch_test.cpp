// Sitting on the active window: what the scenarios cannot reach from the menu.
#include <gtest/gtest.h>

#include "app/eyesapp.h"
#include "placement/moves.h"
#include "platform/posix/profilefiles.h"
#include "tests/support/sim_eyes.h"

namespace {

// With always-on-top off (the menu greys it while the mode is on), switching the
// mode off puts the eyes back in the topmost group; the switch is saved.
TEST(Perch, SwitchingOffWithTopMostOffTurnsItOn) {
    SimEyes eyes([](sim::World& w) { WriteSettings(w, "[PEEPKIN]\nGOACTIVE=1\nPOS=100 100\n"); });
    eyes.InEyes([](CEyesDlg& d) {
        ASSERT_EQ(d.State().m_bGoActive, 1);
        d.ToggleTopMost();
        ASSERT_EQ(d.State().m_bTopMost, 0);
        d.ToggleGoActive();
        EXPECT_EQ(d.State().m_bGoActive, 0);
        EXPECT_EQ(d.State().m_bTopMost, 1);
    });
    EXPECT_TRUE(eyes.Window().topmost);
    EXPECT_EQ(ReadProfileString("PEEPKIN", "GOACTIVE", "", SettingsHostPath(eyes.world)), "0");
}

// The program's own main window in front: taken as the perch without a move, and
// before the tool-window test (step 5 comes before step 6), so the perch record
// names it though it is a tool window. The rectangle of the record stays.
TEST(Perch, OwnMainWindowIsTakenAsThePerchWithoutAMove) {
    SimEyes eyes([](sim::World& w) {
        WriteSettings(w, "[PEEPKIN]\nGOACTIVE=1\nPOS=600 600\n");
        w.AddWindow("w1", "Test", "w1", {100, 50, 500, 350});
    });
    sim::World& world = eyes.world;
    world.SetForegroundFromTest(world.FindByName("w1"));
    world.Advance(TICK_PERIOD_MS);
    ASSERT_EQ(eyes.Window().rect, (CRect{282, 54, 317, 71}));

    CWnd main;
    eyes.InEyes([&](CEyesDlg&) {
        ASSERT_TRUE(main.CreateEx(WS_EX_TOOLWINDOW, "PeepkinMain", "main", WS_VISIBLE, {300, 300, 600, 500},
                                  nullptr));
        EyesApp().m_pMainWnd = &main;
    });
    ASSERT_EQ(world.Foreground(), main.m_hWnd);
    world.Advance(TICK_PERIOD_MS);
    eyes.InEyes([&](CEyesDlg& d) {
        EXPECT_EQ(d.State().m_pForeWnd, main.m_hWnd);
        EXPECT_EQ(d.State().m_pPerchWnd, main.m_hWnd);
        EXPECT_EQ(d.State().m_rcPerch, (CRect{100, 50, 500, 350}));
    });
    EXPECT_EQ(eyes.Window().rect, (CRect{282, 54, 317, 71}));

    // w1 again, unmoved: no longer the perch window, so the eyes are seated anew.
    eyes.InEyes([&](CEyesDlg&) { EyesApp().m_pMainWnd = nullptr; });
    world.SetForegroundFromTest(world.FindByName("w1"));
    world.Advance(TICK_PERIOD_MS);
    eyes.InEyes([&](CEyesDlg& d) {
        EXPECT_EQ(d.State().m_pPerchWnd, world.FindByName("w1"));
        EXPECT_EQ(d.State().m_ptLastScreen.x, world.Cursor().x + 1);  // the jump's forced movement
        main.DestroyWindow();
    });
}

// The seat as values: a tick whose foreground window passed every test. The eyes
// move only onto another window, or onto the same one once it has moved or
// changed size; a perch the drag forgot (none) is sat on anew.
TEST(PerchStep, SeatsOnANewWindowOrOneThatMoved) {
    const HWND a = reinterpret_cast<HWND>(0x10), b = reinterpret_cast<HWND>(0x20);
    const CRect r{100, 50, 500, 350}, moved{101, 50, 501, 350}, wider{100, 50, 501, 350};
    struct Case {
        const char* what;
        CPerchState before;
        HWND fore;
        CRect rect;
        bool seat;
    };
    const Case cases[] = {
        {"the first perch", {nullptr, {}}, a, r, true},
        {"the same window, unmoved", {a, r}, a, r, false},
        {"the same window, moved", {a, r}, a, moved, true},
        {"the same window, wider", {a, r}, a, wider, true},
        {"another window at the same place", {a, r}, b, r, true},
        {"the perch forgotten by a drag", {nullptr, r}, a, r, true},
    };
    for (const Case& c : cases) {
        const CPerchStep step = PerchStep(c.before, c.fore, c.rect);
        EXPECT_EQ(step.seat, c.seat) << c.what;
        EXPECT_EQ(step.next, (CPerchState{c.fore, c.rect})) << c.what;
    }
}

// The middle of the caption, truncated toward zero both ways; windows near the
// ends of the coordinates neither overflow nor wrap.
TEST(SeatOnCaption, MiddleOfTheCaptionTruncatedTowardZero) {
    struct Case {
        CRect r;
        int32_t cyFrame, cyCaption;
        CPoint at;
    };
    const Case cases[] = {
        {{100, 50, 500, 350}, 4, 18, {282, 54}},
        {{0, 0, 36, 100}, 3, 20, {0, 3}},  // (36 - 35) / 2 = 0, (20 - 19) / 2 = 0
        {{0, 0, 34, 100}, 3, 16, {0, 2}},  // -1 / 2 = 0, -3 / 2 = -1: toward zero
        {{-1000, -500, -600, -300}, 0, 0, {-818, -509}},
        {{INT32_MIN, 0, INT32_MAX, 10}, 0, 19, {-18, 0}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SeatOnCaption(c.r, c.cyFrame, c.cyCaption), c.at)
            << c.r.left << "," << c.r.top << " " << c.cyFrame << "/" << c.cyCaption;
}

}  // namespace

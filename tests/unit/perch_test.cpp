// Sitting on the active window: what the scenarios cannot reach from the menu.
#include <gtest/gtest.h>

#include "app/eyesapp.h"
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

}  // namespace

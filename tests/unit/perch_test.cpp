// Sitting on the active window: what the scenarios cannot reach from the menu.
#include <gtest/gtest.h>

#include <string>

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

// The foreground window's answers, and the questions asked, in order.
class FakeForeground final : public IForegroundFacts {
public:
    bool owned = false, visible = true, ownMain = false, tool = false, volume = false, untitled = false,
         taskList = false, near = true;
    CRect rect{100, 50, 500, 350};
    std::string asked;

    bool Owned() override { return Ask("owner ", owned); }
    bool Visible() override { return Ask("visible ", visible); }
    bool OwnMainWindow() override { return Ask("main ", ownMain); }
    bool ToolWindow() override { return Ask("tool ", tool); }
    bool VolumeTray() override { return Ask("volume ", volume); }
    bool Untitled() override { return Ask("title ", untitled); }
    bool TaskList() override { return Ask("tasklist ", taskList); }
    CRect Rect() override {
        asked += "rect ";
        return rect;
    }
    bool NearAMonitor(CPoint corner) override {
        asked += "near(" + std::to_string(corner.x) + "," + std::to_string(corner.y) + ") ";
        return near;
    }

private:
    bool Ask(const char* what, bool answer) {
        asked += what;
        return answer;
    }
};

// Every test in its order, each asked only while the window is still a
// candidate; the perch stays as it was unless the window is taken.
TEST(PerchDecision, AsksInOrderAndStopsAtTheFirstNo) {
    const HWND fore = reinterpret_cast<HWND>(0x30), tray = reinterpret_cast<HWND>(0x40),
               progman = reinterpret_cast<HWND>(0x50), other = reinterpret_cast<HWND>(0x60);
    const CShellWindows shell{tray, progman};
    const CPerchState before{other, {1, 2, 3, 4}};
    const std::string all = "owner visible main tool volume title tasklist rect near(100,50) ";
    struct Case {
        const char* what;
        HWND wnd;
        void (*set)(FakeForeground&);
        std::string asked;
        CPerchState next;
        bool seat;
    };
    const Case cases[] = {
        {"none in front", nullptr, [](FakeForeground&) {}, "", before, false},
        {"owned", fore, [](FakeForeground& f) { f.owned = true; }, "owner ", before, false},
        {"hidden", fore, [](FakeForeground& f) { f.visible = false; }, "owner visible ", before, false},
        {"the taskbar", tray, [](FakeForeground&) {}, "owner visible ", before, false},
        {"the shell's desktop", progman, [](FakeForeground&) {}, "owner visible ", before, false},
        // The program's own main window, a tool window too: taken, the rectangle kept.
        {"our main window",
         fore,
         [](FakeForeground& f) { f.ownMain = f.tool = true; },
         "owner visible main ",
         {fore, {1, 2, 3, 4}},
         false},
        {"a tool window", fore, [](FakeForeground& f) { f.tool = true; }, "owner visible main tool ", before,
         false},
        {"the volume control", fore, [](FakeForeground& f) { f.volume = true; },
         "owner visible main tool volume ", before, false},
        {"untitled", fore, [](FakeForeground& f) { f.untitled = true; },
         "owner visible main tool volume title ", before, false},
        {"the task list", fore, [](FakeForeground& f) { f.taskList = true; },
         "owner visible main tool volume title tasklist ", before, false},
        {"no width", fore,
         [](FakeForeground& f) {
             f.rect = {100, 50, 100, 350};
         },
         "owner visible main tool volume title tasklist rect ", before, false},
        {"no height", fore,
         [](FakeForeground& f) {
             f.rect = {100, 50, 500, 50};
         },
         "owner visible main tool volume title tasklist rect ", before, false},
        {"far from every monitor", fore, [](FakeForeground& f) { f.near = false; }, all, before, false},
        {"a perch", fore, [](FakeForeground&) {}, all, {fore, {100, 50, 500, 350}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FakeForeground facts;
        c.set(facts);
        const CPerchOutcome out = PerchDecision(before, c.wnd, shell, facts);
        EXPECT_EQ(facts.asked, c.asked);
        EXPECT_EQ(out.next, c.next);
        EXPECT_EQ(out.seat, c.seat);
        if (c.seat) EXPECT_EQ(out.rect, facts.rect);
    }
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

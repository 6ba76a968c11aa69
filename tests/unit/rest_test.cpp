// Leaving out the still ticks: two simulated desktops living through the same
// long seeded timeline, one given every tick and one resting, show the same
// pictures at the same times, keep the same window places and state, and write
// the same settings; and a resting program wakes about once a second.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/framework/api.h"
#include "platform/framework/queue.h"
#include "tests/support/sim_eyes.h"

namespace {

uint64_t PictureHash(const CSurface& picture) {
    uint64_t h = 14695981039346656037ull;
    for (int32_t y = 0; y < picture.Height(); ++y)
        for (int32_t x = 0; x < picture.Width(); ++x) h = (h ^ picture.Pixel(x, y)) * 1099511628211ull;
    return h;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Dump(SimEyes& eyes) {
    std::ostringstream out;
    eyes.InEyes([&](CEyesDlg& d) {
        const CEyesState s = d.State();
        const auto pt = [&](CPoint p) { out << p.x << ',' << p.y << ' '; };
        out << "idle " << EyesApp().s_nIdleTicks << " look " << s.m_nLookStep << " blink " << s.m_bAnimate
            << s.m_bMoved << ' ' << s.m_nBlinkTick << ' ' << s.m_nCloseFrame << ' ' << s.m_nOpenFrame << ' '
            << s.m_nBlinkCount << " drag " << s.m_bDragging << " active " << s.m_bGoActive << " look "
            << s.m_nAppearance << ' ';
        pt(s.m_ptCursor), pt(s.m_ptLastScreen), pt(s.m_ptSaved), pt(EyesApp().s_ptLastLook);
        out << "perch " << s.m_rcPerch.left << ',' << s.m_rcPerch.top << (s.m_pPerchWnd != nullptr);
    });
    return out.str();
}

// One life of the program on a seeded timeline; everything a user or a test
// could see of it, a line per tick.
std::vector<std::string> Live(uint32_t seed, bool everyTick) {
    std::mt19937 rng(seed);
    const auto roll = [&](int32_t lo, int32_t hi) {
        return std::uniform_int_distribution<int32_t>(lo, hi)(rng);
    };
    const bool goActive = seed % 2 == 0;
    SimEyes eyes([&](sim::World& w) {
        w.SetEveryTick(everyTick);
        WriteSettings(w, std::string("[PEEPKIN]\nGOACTIVE=") + (goActive ? "1" : "0") + "\nPOS=400 300\n");
        w.AddWindow("taskbar", "Shell_TrayWnd", "", {0, 738, 1024, 768});
        w.AddWindow("editor", "Editor", "Notes", {100, 120, 600, 500});
        w.AddWindow("viewer", "Viewer", "Pictures", {300, 80, 900, 600});
    });
    sim::World& world = eyes.world;
    const HWND windows[] = {world.FindByName("editor"), world.FindByName("viewer")};
    std::vector<std::string> seen;
    const auto tick = [&](int32_t n) {
        for (int32_t i = 0; i < n; ++i) {
            world.Advance(TICK_PERIOD_MS);
            const sim::Window& w = eyes.Window();
            std::ostringstream line;
            line << world.Now() << " presents " << w.presents << ' ' << std::hex << PictureHash(w.picture)
                 << std::dec << " at " << w.rect.left << ',' << w.rect.top << " fore "
                 << world.NameOf(world.Foreground());
            seen.push_back(line.str());
        }
    };
    // About twenty minutes of virtual time: the pauses cross the blink (4 s), the
    // sleep (25.5 s), the minute's look-around and the 64 s cycle.
    while (world.Now() < 20 * 60 * 1000) {
        switch (roll(0, 9)) {
            case 0:
            case 1: tick(roll(1, 1500)); break;  // a pause
            case 2: tick(roll(1, 90)); break;
            case 3:  // the pointer moves for a while
                for (int32_t i = roll(1, 30); i > 0; --i) {
                    world.MoveCursor(roll(0, 1023), roll(0, 767));
                    tick(roll(0, 2));
                }
                break;
            case 4: {  // a drag of the eyes
                const CRect r = eyes.Window().rect;
                world.MoveCursor(r.left + kLeftEyeCentre.x, r.top + kLeftEyeCentre.y);
                world.ButtonDown();
                tick(roll(0, 3));
                for (int32_t i = roll(1, 10); i > 0; --i) {
                    world.MoveCursor(world.Cursor().x + roll(-40, 40), world.Cursor().y + roll(-40, 40));
                    tick(roll(0, 2));
                }
                world.ButtonUp();
                break;
            }
            case 5: world.SetForegroundFromTest(windows[roll(0, 1)]); break;
            case 6: {  // another program moves its window, as a window manager would
                sim::Window* w = world.Find(windows[roll(0, 1)]);
                const int32_t x = roll(-100, 800), y = roll(-10, 500);
                w->rect = {x, y, x + w->rect.Width(), y + w->rect.Height()};
                break;
            }
            case 7:  // the monitors change
                world.SetScreen(roll(0, 1) ? 1024 : 800, roll(0, 1) ? 768 : 600);
                break;
            case 8: seen.push_back(Dump(eyes)); break;
            case 9:  // a click on the eyes, or a look chosen from the menu (saved)
                if (roll(0, 1)) {
                    const CRect r = eyes.Window().rect;
                    world.MoveCursor(r.left + kRightEyeCentre.x, r.top + kRightEyeCentre.y);
                    world.ButtonDown();
                    world.ButtonUp();
                } else {
                    const CRect r = eyes.Window().rect;
                    world.MoveCursor(r.left + kLeftEyeCentre.x, r.top + kLeftEyeCentre.y);
                    world.ButtonDown(true);
                    world.ButtonUp(true);
                    tick(roll(0, 40));  // the menu's own loop keeps the ticks going
                    world.ChooseMenuItem(roll(0, 1) ? ID_LOOK_STAR : ID_LOOK_SALMONPINK);
                }
                break;
        }
    }
    seen.push_back(Dump(eyes));
    world.EndSession();
    seen.push_back("settings " + ReadFile(SettingsHostPath(world)));
    return seen;
}

TEST(Resting, LongSeededTimelinesLookTheSameWithEveryTick) {
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        const std::vector<std::string> every = Live(seed, true), rest = Live(seed, false);
        ASSERT_EQ(every.size(), rest.size());
        for (size_t i = 0; i < every.size(); ++i) ASSERT_EQ(every[i], rest[i]) << "line " << i;
    }
}

// The cursor still for a minute, the mode off: the eyes are given the turn
// about once a second, and for each picture they draw (the blinks, waking,
// falling asleep); tick by tick they would be given it 1200 times.
TEST(Resting, AStillMinuteWakesTheEyesAboutOnceASecond) {
    for (bool everyTick : {true, false}) {
        SCOPED_TRACE(everyTick ? "every tick" : "resting");
        SimEyes eyes([&](sim::World& w) {
            w.SetEveryTick(everyTick);
            WriteSettings(w, "[PEEPKIN]\nGOACTIVE=0\nPOS=400 300\n");
        });
        eyes.world.MoveCursor(100, 100);
        eyes.world.Advance(5 * TICK_PERIOD_MS);
        const sim::Process& p = *eyes.world.FindProcess(eyes.pid);
        const uint64_t turns = p.turns;
        const int presents = eyes.Window().presents;
        eyes.world.Advance(kLookAroundWakeTick * TICK_PERIOD_MS);
        const uint64_t woken = p.turns - turns;
        const int drawn = eyes.Window().presents - presents;
        if (everyTick) {
            EXPECT_EQ(woken, static_cast<uint64_t>(kLookAroundWakeTick));
        } else {
            EXPECT_GT(drawn, 0);
            EXPECT_LE(woken, static_cast<uint64_t>(60 + drawn + 2));
        }
    }
}

// A back end that looks for changes a little before a tick and finds one (it
// may run late) brings that tick back; a change found at once after a tick's
// time comes after that tick.
TEST(Resting, AWakeAsOfALookBeforeATickBringsThatTickBack) {
    struct Case {
        const char* what;
        bool asOfBefore;
        int32_t expectDueMs;  // the tick whose time has just passed comes now, or the next one
    };
    for (const Case c :
         {Case{"as of 2 ms before the tick", true, 0}, Case{"now, 3 ms after it", false, 47}}) {
        SCOPED_TRACE(c.what);
        SimEyes eyes([](sim::World& w) {
            w.SetEveryTick(false);
            WriteSettings(w, "[PEEPKIN]\nGOACTIVE=0\nPOS=400 300\n");
        });
        eyes.world.MoveCursor(100, 100);
        sim::Process& p = *eyes.world.FindProcess(eyes.pid);
        CMessageQueue& queue = p.desktop->Queue();
        for (int i = 0; i < 40 && !queue.Resting(); ++i) eyes.world.Advance(TICK_PERIOD_MS);
        ASSERT_TRUE(queue.Resting());
        const int32_t untilTick = queue.MsUntilRestTick();
        ASSERT_GT(untilTick, 2);
        ASSERT_LE(untilTick, TICK_PERIOD_MS);
        const uint64_t tickAt = eyes.world.Now() + static_cast<uint64_t>(untilTick);
        const uint64_t turns = p.turns;
        eyes.world.Advance(static_cast<uint64_t>(untilTick) + 3);  // the look ran late
        ASSERT_EQ(p.turns, turns);                                 // the rest went on meanwhile
        if (c.asOfBefore)
            queue.WakeAsOf(tickAt - 2);
        else
            queue.Wake();
        EXPECT_FALSE(queue.Resting());
        EXPECT_EQ(queue.MsUntilNextTimer(), c.expectDueMs);
        EXPECT_EQ(queue.MsUntilRestTick(), -1);
    }
}

}  // namespace

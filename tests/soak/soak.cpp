// 24 virtual hours of use on the simulated desktop: the cursor resting and
// moving, drags off every edge, perches on windows that come and go, looks,
// always-on-top and the active-window mode switched from the menu, menus left
// open and dismissed, the About box and the task list. After every tick the
// eyes' counters must be in their ranges and the window where m_rcWindow says;
// at every virtual hour the heap must be no larger than after the first.
//
// The script is random but seeded, so a failure repeats exactly; it prints the
// tick and the step it happened in.
#include <malloc.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "app/eyesapp.h"
#include "eyes/eyesconst.h"
#include "eyes/looks.h"
#include "tests/support/sim_eyes.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define PEEPKIN_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define PEEPKIN_SANITIZER_HEAP 1
#endif
#endif

#ifdef PEEPKIN_SANITIZER_HEAP
// The sanitizer's own count: the C library's allocator is not used under it.
extern "C" size_t __sanitizer_get_current_allocated_bytes();
#endif

namespace {

constexpr uint64_t kTicksPerHour = 3600 * 1000 / TICK_PERIOD_MS;
constexpr int kHours = 24;
// Allocation noise between two hours (a menu's text, a map's spare node); a
// leak of anything per tick, drag or menu shows far above it.
constexpr size_t kHeapSlack = 32 * 1024;

size_t HeapInUse() {
#ifdef PEEPKIN_SANITIZER_HEAP
    return __sanitizer_get_current_allocated_bytes();
#else
    return mallinfo2().uordblks;
#endif
}

class Soak {
public:
    Soak()
        : m_eyes([](sim::World& w) {
              WriteSettings(w, "[PEEPKIN]\nGOACTIVE=0\nPOS=500 400\n");
              w.AddWindow("taskbar", "Shell_TrayWnd", "", {0, 738, 1024, 768});
              w.Find(w.FindByName("taskbar"))->exStyle = WS_EX_TOOLWINDOW;
              w.AddChild(w.FindByName("taskbar"), "start", "Button", {2, 740, 52, 766});
              w.AddWindow("progman", "Progman", "Program Manager", {0, 0, 1024, 768});
          }),
          m_world(m_eyes.world) {
        // The driver reads the program's state between turns, when the program
        // waits for its turn: all of it runs on this one thread.
        m_eyes.InEyes([this](CEyesDlg& d) {
            m_dlg = &d;
            m_app = &EyesApp();
            m_idle = &EyesApp().s_nIdleTicks;
        });
        if (m_dlg == nullptr) Fail("the eyes did not start");
        m_eyesWnd = m_eyes.EyesHandle();
        m_last = Rect();
    }

    int Run() {
        const auto begin = std::chrono::steady_clock::now();
        size_t heapAfterFirstHour = 0;
        for (int hour = 0; hour < kHours; ++hour) {
            m_hour = hour;
            const uint64_t end = (hour + 1) * kTicksPerHour;
            while (m_ticks + 4000 < end) Step();
            Tidy();
            if (m_ticks > end) Fail("the hour ran over");
            Ticks(end - m_ticks, "rest");
            const size_t heap = HeapInUse();
            std::printf("hour %2d: heap %zu bytes\n", hour + 1, heap);
            if (hour == 0) heapAfterFirstHour = heap;
            if (hour > 0 && heap > heapAfterFirstHour + kHeapSlack)
                Fail("the heap grew from " + std::to_string(heapAfterFirstHour) + " to " +
                     std::to_string(heap));
        }
        if (!m_world.MessageBoxes().empty()) Fail("a message box was shown");
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
        std::printf("%d virtual hours (%llu ticks, %llu drags, %llu perches, %llu menus) in %.1f s\n", kHours,
                    static_cast<unsigned long long>(m_ticks), static_cast<unsigned long long>(m_drags),
                    static_cast<unsigned long long>(m_perches), static_cast<unsigned long long>(m_menus),
                    seconds);
        return 0;
    }

private:
    // --- Checks ---------------------------------------------------------------
    [[noreturn]] void Fail(const std::string& what) {
        std::fprintf(stderr, "soak: hour %d, tick %llu, during %s: %s\n", m_hour + 1,
                     static_cast<unsigned long long>(m_ticks), m_step, what.c_str());
        std::fflush(stderr);
        std::_Exit(1);  // the program is suspended in its turn; there is nothing to tidy
    }

    void Range(const char* name, int64_t value, int64_t low, int64_t high) {
        if (value < low || value > high)
            Fail(std::string(name) + " = " + std::to_string(value) + ", outside " + std::to_string(low) +
                 ".." + std::to_string(high));
    }

    CRect Rect() const { return m_world.Find(m_eyesWnd)->rect; }

    void Check(bool ticked) {
        const sim::Window* w = m_world.Find(m_eyesWnd);
        if (w == nullptr || m_world.FindProcess(m_eyes.pid)->exited) Fail("the eyes are gone");
        const CEyesDlg& d = *m_dlg;
        // Between ticks the count has been put back to 0 at the end of its cycle.
        Range("s_nIdleTicks", *m_idle, 0, kIdleCycleTicks - 1);
        Range("m_nBlinkTick", d.State().m_nBlinkTick, 0, kBlinkPeriod - 1);
        Range("m_nCloseFrame", d.State().m_nCloseFrame, 0, kClosingFrames - 1);
        Range("m_nOpenFrame", d.State().m_nOpenFrame, 0, kOpeningFrames - 1);
        Range("m_nBlinkCount", d.State().m_nBlinkCount, 0, kBlinksToSleep - 1);
        Range("m_nAppearance", d.State().m_nAppearance, 0, kLookCount - 1);
        for (const auto& [name, flag] : {std::pair{"m_bAnimate", d.State().m_bAnimate},
                                         {"m_bMoved", d.State().m_bMoved},
                                         {"m_bDragging", d.State().m_bDragging},
                                         {"m_bTopMost", d.State().m_bTopMost},
                                         {"m_bGoActive", d.State().m_bGoActive},
                                         {"m_bShiftDown", d.State().m_bShiftDown},
                                         {"m_bJapaneseMenu", d.State().m_bJapaneseMenu}})
            Range(name, flag, 0, 1);
        // The look-around runs exactly on its idle ticks, one step each.
        const int32_t n = *m_idle;
        const int32_t step =
            n >= kLookPathFirstTick && n <= kLookPathLastTick ? n - kLookPathFirstTick + 1 : 0;
        if (d.State().m_nLookStep != step)
            Fail("m_nLookStep = " + std::to_string(d.State().m_nLookStep) + " on idle tick " +
                 std::to_string(n));
        const CRect r = w->rect;
        if (r.Width() != kEyesWidth || r.Height() != kEyesHeight) Fail("the window is not 35 x 17");
        if (r != m_app->m_rcWindow) Fail("m_rcWindow differs from the window's rectangle");
        if ((d.State().m_bTopMost != 0) != w->topmost)
            Fail("m_bTopMost differs from the window's z-order group");
        if (m_world.Capture() == m_eyesWnd && !d.State().m_bDragging) Fail("captured without a drag");
        // Left alone and free, the window creeps at most a pixel per axis a tick,
        // toward the screen.
        if (ticked && m_free && !d.State().m_bDragging && !d.State().m_bGoActive) {
            const CSize s = m_world.Screen();
            auto toward = [](int32_t from, int32_t to, int32_t lo, int32_t hi, int32_t size) {
                const int32_t d = to - from;
                if (d == 0) return true;
                if (d != 1 && d != -1) return false;
                return d > 0 ? from < lo : from + size > hi;
            };
            if (!toward(m_last.left, r.left, 0, s.cx, kEyesWidth) ||
                !toward(m_last.top, r.top, 0, s.cy, kEyesHeight))
                Fail("a nudge other than one pixel toward the screen");
        }
        m_last = r;
        m_free = !d.State().m_bDragging && !d.State().m_bGoActive;
    }

    // --- Time and input ---------------------------------------------------------
    void Ticks(uint64_t n, const char* step) {
        m_step = step;
        for (uint64_t i = 0; i < n; ++i) {
            m_world.Advance(TICK_PERIOD_MS);
            ++m_ticks;
            Check(true);
        }
    }

    // After input, which may move the window by hand.
    void Input() {
        m_free = false;
        Check(false);
    }

    int32_t Random(int32_t low, int32_t high) {
        return std::uniform_int_distribution<int32_t>(low, high)(m_rng);
    }
    bool Chance(int percent) { return Random(1, 100) <= percent; }

    void MoveCursor(int32_t x, int32_t y) {
        m_world.MoveCursor(x, y);
        Input();
    }

    // A screen point of the eyes' own pixels that the mouse can reach, if any.
    bool EyePoint(CPoint& pt) const {
        const CRect r = Rect();
        const CSize s = m_world.Screen();
        for (const CPoint c : {kLeftEyeCentre, kRightEyeCentre, CPoint{4, 8}, CPoint{30, 8}}) {
            pt = {r.left + c.x, r.top + c.y};
            if (pt.x >= 0 && pt.y >= 0 && pt.x < s.cx && pt.y < s.cy) return true;
        }
        return false;
    }

    // The user switches to the eyes (they may be behind another window).
    bool Reach(CPoint& pt) {
        if (!EyePoint(pt)) return false;
        m_world.SetForegroundFromTest(m_eyesWnd);
        Input();
        return m_world.WindowAt(pt) == m_eyesWnd;
    }

    bool OpenMenu() {
        CPoint pt;
        if (!Reach(pt)) return false;
        MoveCursor(pt.x, pt.y);
        m_world.ButtonDown(true);
        m_world.ButtonUp(true);
        Input();
        ++m_menus;
        return m_world.Menu().open;
    }

    void Choose(UINT english, UINT japanese) {
        if (!OpenMenu()) return;
        if (Chance(30)) Ticks(Random(1, 100), "a menu left open");
        m_world.ChooseMenuItem(m_dlg->State().m_bJapaneseMenu ? japanese : english);
        Input();
        if (m_world.Menu().open) Fail("the menu stayed open");
    }

    // --- The script ----------------------------------------------------------------
    void Step() {
        switch (Random(0, 11)) {
            case 0:
            case 1: Ticks(Random(1, 3000), "rest"); break;
            case 2: Wander(); break;
            case 3:
            case 4: Drag(); break;
            case 5: Perches(); break;
            case 6: Look(); break;
            case 7: TopMost(); break;
            case 8: Language(); break;
            case 9: Menu(); break;
            case 10: About(); break;
            case 11: TaskList(); break;
        }
    }

    void Wander() {
        m_step = "wander";
        const CSize s = m_world.Screen();
        CPoint c = m_world.Cursor();
        for (int i = Random(1, 400); i > 0; --i) {
            c = {std::clamp(c.x + Random(-20, 20), 0, s.cx - 1),
                 std::clamp(c.y + Random(-20, 20), 0, s.cy - 1)};
            MoveCursor(c.x, c.y);
            Ticks(1, "wander");
        }
    }

    // Takes the eyes at one of their pixels and pulls them off an edge or a corner,
    // holds them there, now and then losing the capture on the way, and lets go.
    void Drag() {
        m_step = "drag";
        CPoint pt;
        if (!Reach(pt)) return;
        MoveCursor(pt.x, pt.y);
        m_world.ButtonDown();
        Input();
        if (!m_dlg->State().m_bDragging) Fail("a press on the eyes started no drag");
        ++m_drags;
        const CSize s = m_world.Screen();
        // Past one of the four edges or the four corners: -1 for the low edge of an
        // axis, 1 for the high one, 0 for anywhere along it.
        static constexpr CPoint kWays[] = {{-1, 0},  {1, 0},  {0, -1}, {0, 1},
                                           {-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
        const CPoint way = kWays[Random(0, 7)];
        auto along = [&](int32_t w, int32_t size) {
            return w < 0 ? 0 : w > 0 ? size - 1 : Random(0, size - 1);
        };
        const CPoint target{along(way.x, s.cx), along(way.y, s.cy)};
        const CPoint from = m_world.Cursor();
        const int steps = Random(1, 20);
        const bool loseCapture = Chance(15);
        for (int i = 1; i <= steps; ++i) {
            MoveCursor(from.x + (target.x - from.x) * i / steps, from.y + (target.y - from.y) * i / steps);
            if (loseCapture && i == steps / 2) {
                m_world.LoseCapture();
                Input();
            }
            if (Chance(30)) Ticks(1, "drag");
        }
        Ticks(Random(0, 40), "a drag held");
        if (m_world.Capture() != m_eyesWnd) {
            // Only a release over the eyes ends the drag now: back onto them first.
            CPoint on;
            if (EyePoint(on)) MoveCursor(on.x, on.y);
        }
        m_world.ButtonUp();
        Input();
        if (m_dlg->State().m_bDragging && m_world.WindowAt(m_world.Cursor()) == m_eyesWnd)
            Fail("the release ended no drag");
        m_step = "back onto the screen";
        Ticks(Random(0, 60), "back onto the screen");
    }

    // The active-window mode on, windows of every kind coming to the front, moving,
    // changing size and going away; then the mode off again.
    void Perches() {
        m_step = "perches";
        if (!m_dlg->State().m_bGoActive) Choose(ID_GOACTIVE, ID_GOACTIVE_JP);
        if (!m_dlg->State().m_bGoActive) return;
        const CSize s = m_world.Screen();
        std::vector<HWND> windows;
        for (int i = Random(2, 12); i > 0; --i) {
            const int32_t left = Random(-450, s.cx + 450), top = Random(-80, s.cy + 80);
            const int32_t width = Chance(10) ? 0 : Random(1, 600), height = Chance(10) ? 0 : Random(1, 400);
            const std::string name = "w" + std::to_string(++m_windowCount);
            const int kind = Random(0, 9);
            const HWND h = m_world.AddWindow(name,
                                             kind == 0   ? "Tray Volume"
                                             : kind == 1 ? "MSTaskSwWClass"
                                                         : "Test",
                                             kind == 0   ? "Volume Control"
                                             : kind == 2 ? ""
                                                         : name,
                                             {left, top, left + width, top + height}, kind != 3);
            sim::Window* w = m_world.Find(h);
            if (kind == 4) w->exStyle = WS_EX_TOOLWINDOW;
            if (kind == 5 && !windows.empty()) w->owner = windows.front();
            if (kind == 6) w->metrics = CCaptionMetrics{Random(0, 8), Random(0, 40)};
            windows.push_back(h);
        }
        for (int i = Random(5, 40); i > 0; --i) {
            const int action = Random(0, 9);
            const HWND h = windows[static_cast<size_t>(Random(0, static_cast<int32_t>(windows.size()) - 1))];
            if (action <= 4) {
                m_world.SetForegroundFromTest(h);
            } else if (action <= 6) {
                sim::Window* w = m_world.Find(h);
                if (w == nullptr) continue;
                const int32_t dx = Random(-100, 100), dy = Random(-60, 60);
                w->rect = {w->rect.left + dx, w->rect.top + dy, w->rect.right + dx + Random(-50, 50),
                           w->rect.bottom + dy + Random(-30, 30)};
            } else if (action == 7) {
                m_world.RemoveWindow(h);
            } else if (action == 8) {
                m_world.SetForegroundFromTest(Chance(50) ? m_world.FindByName("taskbar")
                                                         : m_world.FindByName("progman"));
            } else {
                m_world.SetForegroundFromTest(nullptr);
            }
            Input();
            if (m_world.Foreground() == h && m_world.Find(h) != nullptr) ++m_perches;
            Ticks(Random(1, 200), "perches");
            if (Chance(10)) {
                // A drag in the mode clears the perch.
                Drag();
                m_step = "perches";
            }
        }
        for (HWND h : windows) m_world.RemoveWindow(h);
        Input();
        Ticks(1, "perches");
        if (Chance(70)) ModeOff();
    }

    void ModeOff() {
        m_step = "the mode off";
        if (!m_dlg->State().m_bGoActive) return;
        CPoint pt;
        if (!EyePoint(pt)) {
            // The eyes sit off the screen: seat them on a window in the middle first.
            const HWND h = m_world.AddWindow("middle", "Test", "middle", {300, 300, 700, 600});
            m_world.SetForegroundFromTest(h);
            Input();
            Ticks(1, "the mode off");
            m_world.RemoveWindow(h);
            Input();
        }
        Choose(ID_GOACTIVE, ID_GOACTIVE_JP);
        if (m_dlg->State().m_bGoActive) Fail("the mode did not go off");
    }

    void Look() {
        m_step = "look";
        const CLook& look = kLooks[Random(0, kLookCount - 1)];
        Choose(look.idEnglish, look.idJapanese);
    }

    void TopMost() {
        m_step = "always on top";
        if (m_dlg->State().m_bGoActive) return;  // greyed in the mode
        Choose(ID_TOPMOST, ID_TOPMOST_JP);
    }

    void Language() {
        m_step = "language";
        CPoint pt;
        if (!Reach(pt)) return;
        m_world.Key(VK_SHIFT, true);
        m_world.Key(VK_C, true);
        m_world.Key(VK_C, false);
        m_world.Key(VK_SHIFT, false);
        Input();
    }

    void Menu() {
        m_step = "menu";
        if (!OpenMenu()) return;
        Ticks(Random(0, 300), "a menu left open");
        if (Chance(50)) {
            m_world.DismissMenu();
        } else {
            m_world.ButtonDown();  // a click elsewhere closes it
            m_world.ButtonUp();
        }
        Input();
        if (m_world.Menu().open) Fail("the menu stayed open");
    }

    void About() {
        m_step = "about";
        Choose(ID_ABOUT, ID_ABOUT_JP);
        const HWND about = m_world.FindByName("about");
        if (about == nullptr) return;
        Ticks(Random(1, 200), "the About box");
        const CRect r = m_world.Find(about)->rect;
        MoveCursor(r.left + r.Width() / 2, r.top + r.Height() / 2);
        m_world.ButtonDown();
        m_world.ButtonUp();
        Input();
        if (m_world.FindByName("about") != nullptr) Fail("the About box stayed");
    }

    void TaskList() {
        m_step = "task list";
        Choose(ID_TASKLIST, ID_TASKLIST_JP);
        Ticks(Random(1, 50), "task list");
        if (Chance(50)) Choose(ID_TASKLIST, ID_TASKLIST_JP);  // placed next to the cursor this time
        Ticks(Random(1, 50), "task list");
        if (const HWND list = m_world.FindByName("tasklist")) m_world.RemoveWindow(list);
        Input();
    }

    // The same state at every hour's end: no button down, no menu, no window of
    // the script's, the mode off.
    void Tidy() {
        m_step = "tidy";
        if (m_dlg->State().m_bDragging) {
            CPoint pt;
            if (EyePoint(pt)) MoveCursor(pt.x, pt.y);
            m_world.ButtonUp();
            Input();
        }
        if (m_world.Menu().open) m_world.DismissMenu();
        ModeOff();
        if (m_world.Menu().open || m_dlg->State().m_bGoActive) Fail("could not tidy up");
        MoveCursor(512, 300);
    }

    SimEyes m_eyes;
    sim::World& m_world;
    CEyesDlg* m_dlg = nullptr;
    CEyesApp* m_app = nullptr;
    int32_t* m_idle = nullptr;
    HWND m_eyesWnd = nullptr;
    std::mt19937 m_rng{20240607};
    uint64_t m_ticks = 0;
    int m_hour = 0;
    const char* m_step = "start";
    CRect m_last;
    bool m_free = false;
    int m_windowCount = 0;
    uint64_t m_drags = 0, m_perches = 0, m_menus = 0;
};

}  // namespace

int main() {
    Soak soak;
    return soak.Run();
}

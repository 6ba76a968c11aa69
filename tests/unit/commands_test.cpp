// The About box's template and placement, the task list's placement record, and
// the cursor glide with the cases only a direct call reaches.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "app/resources.h"
#include "commands/aboutdlg.h"
#include "commands/tasklist.h"
#include "platform/framework/messages.h"
#include "platform/framework/resources.h"
#include "res/resource.h"
#include "tests/support/sim_eyes.h"

namespace {

TEST(AboutTemplate, CaptionedPopupWithTwoLinesOfText) {
    const CDialogTemplate* t = ProgramResources().Dialog(IDD_ABOUT);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->style, 0x80C000C0u);  // pop-up, caption, modal frame, own font; no system menu
    EXPECT_EQ(t->exStyle, 0x20000u);
    EXPECT_EQ(t->rcDlu, (CRect{0, 0, 151, 25}));
    EXPECT_EQ(t->caption, "About Peepkin 1.2 ...");
    EXPECT_EQ(t->nFontPoints, 9);
    // ＭＳ Ｐゴシック
    EXPECT_EQ(t->fontName,
              "\xEF\xBC\xAD\xEF\xBC\xB3 \xEF\xBC\xB0\xE3\x82\xB4\xE3\x82\xB7\xE3\x83\x83\xE3\x82\xAF");
    ASSERT_EQ(t->texts.size(), 2u);
    EXPECT_EQ(t->texts[1].rcDlu, (CRect{5, 15, 145, 25}));
    for (const CStaticTextTemplate& text : t->texts) EXPECT_FALSE(text.text.empty());
}

struct AboutCase {
    const char* what;
    CRect eyes;
    CRect desktop;
    int32_t w, h;
    CPoint at;
};

TEST(AboutBoxPosition, CentredUnderTheEyesKeptInsideHorizontallyAboveWhenLow) {
    const CRect screen{0, 0, 1024, 768};
    const AboutCase cases[] = {
        // 500 + 17 - 115: halving the difference instead would give 403.
        {"centred under the eyes", {500, 300, 535, 317}, screen, 230, 60, {402, 317}},
        {"left of the screen becomes 0", {0, 300, 35, 317}, screen, 230, 60, {0, 317}},
        {"right edge on the desktop's", {989, 300, 1024, 317}, screen, 230, 60, {794, 317}},
        {"wider than the desktop: the right rule comes last",
         {0, 300, 35, 317},
         {0, 0, 200, 768},
         230,
         60,
         {-30, 317}},
        {"bottom edge exactly 20 above the desktop's: below",
         {500, 671, 535, 688},
         screen,
         230,
         60,
         {402, 688}},
        {"one pixel lower: above, on the eyes' top", {500, 672, 535, 689}, screen, 230, 60, {402, 612}},
        {"at the very top opening above: y stays negative",
         {500, 0, 535, 17},
         {0, 0, 1024, 90},
         230,
         60,
         {402, -60}},
    };
    for (const AboutCase& c : cases) {
        const CPoint got = AboutBoxPosition(c.eyes, c.desktop, c.w, c.h);
        EXPECT_EQ(got.x, c.at.x) << c.what;
        EXPECT_EQ(got.y, c.at.y) << c.what;
    }
}

// On a monitor that starts neither at x = 0 nor at y = 0 the edges are that
// monitor's own: the rules read "left of the screen" as left of the monitor and
// measure "above the bottom" from its bottom edge, not from its height.
TEST(PlacementOnAMonitor, EdgesAreTheMonitorsOwn) {
    const CRect monitor{-1280, 300, 0, 1324};
    // The About box, 230 x 60: below while the eyes' bottom is at most 1324 - 80.
    const AboutCase boxes[] = {
        {"left of the monitor: its left edge", {-1280, 500, -1245, 517}, monitor, 230, 60, {-1280, 517}},
        {"bottom 20 above the monitor's: below", {-600, 1227, -565, 1244}, monitor, 230, 60, {-698, 1244}},
        {"one lower: above", {-600, 1228, -565, 1245}, monitor, 230, 60, {-698, 1168}},
    };
    for (const AboutCase& c : boxes) EXPECT_EQ(AboutBoxPosition(c.eyes, c.desktop, c.w, c.h), c.at) << c.what;

    struct ListCase {
        const char* what;
        CPoint cursor;
        CRect rect;
    };
    const ListCase lists[] = {
        {"left of the monitor: 2 right of its edge", {-1200, 500}, {-1278, 510, -978, 710}},
        {"beyond its right edge: 2 short of it", {-100, 500}, {-302, 510, -2, 710}},
        {"bottom 30 above the monitor's: below", {-600, 1084}, {-750, 1094, -450, 1294}},
        {"one lower: above", {-600, 1085}, {-750, 855, -450, 1055}},
    };
    for (const ListCase& c : lists) EXPECT_EQ(TaskListRect(c.cursor, monitor), c.rect) << c.what;
}

// The record is read, and only its length and normal rectangle are changed.
TEST(ShowTaskList, KeepsThePlacementRecordsOtherFields) {
    SimEyes eyes([](sim::World& w) {
        const HWND h = w.AddWindow("tasklist", "MSTaskSwWClass", "Task List", {10, 10, 210, 110});
        CWindowPlacement& p = w.Find(h)->placement;
        p.length = 0;
        p.flags = 2;
        p.showCmd = SW_SHOWMAXIMIZED;
        p.ptMinPosition = {-32000, -32000};
        p.ptMaxPosition = {-4, -4};
    });
    eyes.world.MoveCursor(500, 300);
    eyes.InEyes([](CEyesDlg& d) { d.ShowTaskList(); });

    const HWND h = eyes.world.FindByName("tasklist");
    const sim::Window& w = *eyes.world.Find(h);
    EXPECT_EQ(w.placement.length, 44u);
    EXPECT_EQ(w.placement.flags, 2u);
    EXPECT_EQ(w.placement.ptMinPosition, (CPoint{-32000, -32000}));
    EXPECT_EQ(w.placement.ptMaxPosition, (CPoint{-4, -4}));
    EXPECT_EQ(w.placement.rcNormalPosition, (CRect{350, 310, 650, 510}));
    // Restored from maximised, at the new place, in front.
    EXPECT_EQ(w.placement.showCmd, static_cast<uint32_t>(SW_SHOWNORMAL));
    EXPECT_EQ(w.rect, (CRect{350, 310, 650, 510}));
    EXPECT_EQ(eyes.world.Foreground(), h);
}

// --- The glide ---------------------------------------------------------------

// What the step function saw; it stops the glide at its stopAt-th call.
struct StepLog {
    std::vector<std::tuple<int32_t, int32_t, int32_t>> calls;
    size_t stopAt = 0;
};
StepLog g_step;

int32_t RecordStep(int32_t x, int32_t y, int32_t user) {
    g_step.calls.emplace_back(x, y, user);
    return g_step.calls.size() == g_step.stopAt ? 0 : 1;
}

struct Move {
    uint32_t e;  // milliseconds since the glide began
    CPoint pt;
    friend bool operator==(const Move&, const Move&) = default;
};

struct GlideRun {
    int32_t result = -1;
    std::vector<Move> moves;
};

// A glide called directly, from `from`, starting at tick `clock`. The clock moves
// only by the glide's own sleeps.
GlideRun Glide(SimEyes& eyes, CPoint from, uint64_t clock, CPoint to, int32_t speed, GlideStepProc step,
               int32_t user) {
    eyes.world.MoveCursor(from.x, from.y);
    eyes.world.SetClock(clock);
    const size_t before = eyes.world.CursorTrace().size();
    GlideRun run;
    eyes.InEyes([&](CEyesDlg& d) { run.result = d.GlideCursorTo(to.x, to.y, speed, step, user); });
    const auto& trace = eyes.world.CursorTrace();
    for (size_t i = before; i < trace.size(); ++i)
        run.moves.push_back({static_cast<uint32_t>(trace[i].first - clock), trace[i].second});
    return run;
}

CPoint PositionAt(const std::vector<Move>& moves, uint32_t e) {
    CPoint at{INT32_MIN, INT32_MIN};
    for (const Move& m : moves)
        if (m.e <= e) at = m.pt;
    return at;
}

struct GlideCase {
    const char* what;
    CPoint from, to;
    int32_t speed;
    size_t stopAt;  // the step call that returns 0; 0: none does
    int32_t result;
    std::vector<Move> moves;
};

TEST(GlideCursorTo, ShortGlidesSpeedZeroAndTheStepFunction) {
    const CPoint p0{512, 384}, start{30, 755};
    const GlideCase cases[] = {
        {"on the target already: one pass", {100, 100}, {100, 100}, 1800, 0, 1, {{0, {100, 100}}}},
        {"one pixel away: T = 1", {100, 100}, {101, 100}, 1800, 0, 1, {{0, {100, 100}}, {1, {101, 100}}}},
        {"speed 0: T = -1, straight to the target", p0, start, 0, 0, 1, {{0, start}}},
        {"stopped at the first call: one move, at p0", p0, start, 1800, 1, 0, {{0, p0}}},
        {"stopped on the target: 0 although it got there",
         {100, 100},
         {101, 100},
         1800,
         2,
         0,
         {{0, {100, 100}}, {1, {101, 100}}}},
    };
    SimEyes eyes;
    for (const GlideCase& c : cases) {
        SCOPED_TRACE(c.what);
        g_step = StepLog{{}, c.stopAt};
        const GlideRun run = Glide(eyes, c.from, 5000, c.to, c.speed, &RecordStep, -7);
        EXPECT_EQ(run.result, c.result);
        EXPECT_EQ(run.moves, c.moves);
        // The step function sees each position the cursor was put at, and the user value as given.
        ASSERT_EQ(g_step.calls.size(), run.moves.size());
        for (size_t i = 0; i < run.moves.size(); ++i)
            EXPECT_EQ(g_step.calls[i], std::make_tuple(run.moves[i].pt.x, run.moves[i].pt.y, -7));
    }
}

// (512, 384) to (30, 755) at 1800 px/s: d = 608, T = 338. The elapsed time is the
// 32-bit difference of two tick counts, so a glide across the counter's wrap runs
// the same.
TEST(GlideCursorTo, WorkedExampleAlsoAcrossTheTickCountersWrap) {
    SimEyes eyes;
    for (uint64_t clock : {uint64_t{10000}, (uint64_t{1} << 32) - 150, (uint64_t{1} << 32) - 1}) {
        SCOPED_TRACE("starting at tick " + std::to_string(clock));
        // A safety net: a glide that never ends is stopped by its step function.
        g_step = StepLog{{}, 100000};
        const GlideRun run = Glide(eyes, {512, 384}, clock, {30, 755}, 1800, &RecordStep, 0);
        EXPECT_EQ(run.result, 1);
        ASSERT_FALSE(run.moves.empty());
        EXPECT_EQ(run.moves.front(), (Move{0, {512, 384}}));
        EXPECT_EQ(PositionAt(run.moves, 100), (CPoint{369, 494}));
        EXPECT_EQ(PositionAt(run.moves, 200), (CPoint{227, 604}));
        EXPECT_EQ(PositionAt(run.moves, 337), (CPoint{31, 754}));
        // It ends with the first pass at e = 338, on the target.
        EXPECT_EQ(run.moves.back(), (Move{338, {30, 755}}));
        EXPECT_EQ(run.moves.size(), 339u) << "one pass for each elapsed millisecond";
    }
}

}  // namespace

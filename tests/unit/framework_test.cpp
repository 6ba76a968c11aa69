// Framework arithmetic and regions.
#include <gtest/gtest.h>

#include <utility>

#include "platform/framework/api.h"
#include "platform/framework/modulepath.h"
#include "platform/framework/region.h"
#include "platform/framework/resources.h"
#include "platform/framework/surface.h"
#include "platform/sim/simworld.h"
#include "tests/support/sim_eyes.h"

namespace {

struct MulDivCase {
    int32_t a, b, c, expected;
};

TEST(MulDiv, RoundsHalvesAwayFromZeroAndFailsWithMinusOne) {
    const MulDivCase cases[] = {
        {1000, 608, 1800, 338},  // 337.78
        {1000, 1, 1800, 1},      // 0.56 rounds up
        {1000, 0, 1800, 0},
        {1000, 5, 0, -1},        // zero divisor
        {-482, 100, 338, -143},  // -142.60
        {371, 100, 338, 110},    // 109.76
        {1, 1, 2, 1},            // half, away from zero
        {-1, 1, 2, -1},
        {1, -1, 2, -1},
        {3, 1, -2, -2},                 // negative divisor
        {INT32_MAX, INT32_MAX, 1, -1},  // overflow
        {INT32_MIN, 1, -1, -1},         // 2^31 does not fit
        {INT32_MAX, INT32_MAX, INT32_MAX, INT32_MAX},
        {INT32_MIN, INT32_MIN, INT32_MIN, INT32_MIN},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MulDiv(c.a, c.b, c.c), c.expected) << c.a << " * " << c.b << " / " << c.c;
    }
}

// Every back end maps dialog units as the home platform's dialog manager does.
TEST(DialogUnits, RoundAsMulDivDoes) {
    const CDialogUnits units{6, 13};
    for (const int32_t dlu : {0, 1, 2, 3, 25, 75, 151, 167, -1, -2, -3, -151}) {
        EXPECT_EQ(units.X(dlu), MulDiv(dlu, 6, 4)) << dlu;
        EXPECT_EQ(units.Y(dlu), MulDiv(dlu, 13, 8)) << dlu;
    }
}

// The runs a window system that takes rectangles is given: every pixel once.
TEST(PixelMask, RunsCoverEachRowLeftToRight) {
    CPixelMask mask(CRect{-1, 0, 5, 2});
    for (const int32_t x : {-1, 0, 2, 3, 4}) mask.Set(x, 0);
    mask.Set(1, 1);
    const std::vector<CRect> expected = {{-1, 0, 1, 1}, {2, 0, 5, 1}, {1, 1, 2, 2}};
    EXPECT_EQ(mask.Runs(), expected);
    EXPECT_TRUE(CPixelMask(CRect{0, 0, 3, 3}).Runs().empty());
}

// What a system cannot do, the framework does without, the same way everywhere:
// a pointer that cannot be warped stays put, and a system that shows no other
// windows has no shell windows and no foreground window but the program's own
// active one (none here: another program's window is in front).
TEST(Capabilities, WhatTheSystemLacksTheFrameworkDoesWithout) {
    const CRect bar{0, 738, 1024, 768};
    for (const bool bWarp : {true, false}) {
        for (const bool bSee : {true, false}) {
            SimEyes eyes([&](sim::World& w) {
                if (!bWarp) w.Lack(Capability::WarpPointer);
                if (!bSee) w.Lack(Capability::SeeOtherWindows);
                w.AddWindow("taskbar", "Shell_TrayWnd", "", bar);
                w.AddWindow("editor", "Editor", "Notes", {100, 100, 500, 400});
            });
            const HWND editor = eyes.world.FindByName("editor");
            eyes.world.SetForegroundFromTest(editor);
            eyes.world.CallInProcess(eyes.pid, [&] {
                SetCursorPos(7, 9);
                EXPECT_EQ(FindShellWindow(ShellWindow::Taskbar) != nullptr, bSee);
                EXPECT_EQ(GetForegroundWindow(), bSee ? editor : nullptr);
            });
            EXPECT_EQ(eyes.world.Cursor() == (CPoint{7, 9}), bWarp) << bWarp << bSee;
        }
    }
}

TEST(RasterOperations, ActBitByBitOnEveryChannel) {
    // A lid mask: near-black on the lid, near-white elsewhere.
    CSurface mask(3, 1);
    mask.SetPixel(0, 0, PixelFromColor({4, 4, 4}));
    mask.SetPixel(1, 0, PixelFromColor({4, 4, 4}));
    mask.SetPixel(2, 0, PixelFromColor({252, 252, 252}));
    CSurface dst(3, 1);
    dst.SetPixel(0, 0, PixelFromColor({0, 0, 128}));
    dst.SetPixel(1, 0, PixelFromColor({252, 252, 252}));
    dst.SetPixel(2, 0, PixelFromColor({0, 0, 128}));
    BitBlt(dst, 0, 0, 3, 1, mask, 0, 0, MERGEPAINT);
    EXPECT_EQ(dst.Color(0, 0), (CColor{251, 251, 251}));
    EXPECT_EQ(dst.Color(1, 0), (CColor{255, 255, 255}));
    EXPECT_EQ(dst.Color(2, 0), (CColor{3, 3, 131}));
    // An overlay stores the complement of the lid's colour: white shows as the colour.
    CSurface lid(3, 1);
    lid.SetPixel(1, 0, PixelFromColor({255, 255, 0}));
    BitBlt(dst, 0, 0, 3, 1, lid, 0, 0, SRCINVERT);
    EXPECT_EQ(dst.Color(0, 0), (CColor{251, 251, 251}));
    EXPECT_EQ(dst.Color(1, 0), (CColor{0, 0, 255}));
    EXPECT_EQ(dst.Color(2, 0), (CColor{3, 3, 131}));
}

TEST(RasterOperations, ClipToBothSurfaces) {
    CSurface src(5, 5, 0x00112233), dst(35, 17, 0);
    EXPECT_TRUE(BitBlt(dst, 32, 14, 5, 5, src, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.Pixel(34, 16), 0x00112233u);
    EXPECT_EQ(dst.Pixel(31, 16), 0u);
    EXPECT_TRUE(BitBlt(dst, -3, -3, 5, 5, src, 0, 0, SRCCOPY));
    EXPECT_EQ(dst.Pixel(1, 1), 0x00112233u);
    EXPECT_EQ(dst.Pixel(2, 2), 0u);
    EXPECT_TRUE(
        BitBlt(dst, INT32_MAX, INT32_MIN, 5, 5, src, 0, 0, SRCCOPY));  // far away: nothing, no overflow
    EXPECT_FALSE(BitBlt(dst, 0, 0, 5, 5, src, 0, 0, 0x12345678));
}

// A drawing that finds a surface's stamp unchanged takes it to hold what it
// left there: every way of writing on a surface must change the stamp, and a
// copy must never share its original's.
TEST(SurfaceStamp, EveryWriteChangesItAndACopyHasItsOwn) {
    const CSurface other(35, 17, 0x00FF0000);
    struct Write {
        const char* how;
        void (*write)(CSurface& s, const CSurface& other);
    };
    const Write writes[] = {
        {"a pixel", [](CSurface& s, const CSurface&) { s.SetPixel(3, 4, 1); }},
        {"a row given out", [](CSurface& s, const CSurface&) { s.Row(2)[0] = 1; }},
        {"a copy", [](CSurface& s, const CSurface& o) { BitBlt(s, 0, 0, 35, 17, o, 0, 0, SRCCOPY); }},
        {"a small copy", [](CSurface& s, const CSurface& o) { BitBlt(s, 2, 2, 5, 5, o, 0, 0, SRCCOPY); }},
        {"an inversion", [](CSurface& s, const CSurface& o) { BitBlt(s, 0, 0, 35, 17, o, 0, 0, SRCINVERT); }},
        {"an assignment", [](CSurface& s, const CSurface& o) { s = o; }},
        {"an assignment of an equal one", [](CSurface& s, const CSurface&) { s = CSurface(s); }},
        {"a move in", [](CSurface& s, const CSurface&) { s = CSurface(35, 17); }},
        {"a move out", [](CSurface& s, const CSurface&) { CSurface t = std::move(s); }},
    };
    for (const Write& w : writes) {
        SCOPED_TRACE(w.how);
        CSurface s(35, 17);
        const CSurfaceStamp before = s.Stamp();
        w.write(s, other);
        EXPECT_NE(s.Stamp(), before);
    }
    CSurface s(35, 17);
    const CSurfaceStamp before = s.Stamp();
    const CSurface copy(s);
    EXPECT_NE(copy.Stamp(), before);
    EXPECT_EQ(copy, s) << "pixels compare, stamps do not";
    const CSurface taken(std::move(s));
    EXPECT_NE(s.Stamp(), before) << "moved out of";
    EXPECT_NE(taken.Stamp(), before);
}

struct PathCase {
    const char* module;
    bool japanese;
    const char* expected;
};

TEST(PathBesideModule, KeepsTheFolderDropsUpToAQuoteAndSkipsTrailBytes) {
    const PathCase cases[] = {
        {"C:\\Peepkin\\peepkin.exe", false, "C:\\Peepkin\\peepkin.ini"},
        {"peepkin.exe", false, "peepkin.ini"},
        {"\"C:\\Program Files\\Peepkin\\peepkin.exe", false, "C:\\Program Files\\Peepkin\\peepkin.ini"},
        // 0x95 0x5C is one Japanese character whose second byte is a backslash.
        {"C:\\\x95\x5C\\peepkin.exe", true, "C:\\\x95\x5C\\peepkin.ini"},
        {"C:\\\x95\x5Cpeepkin.exe", true, "C:\\peepkin.ini"},
        {"C:\\\x95\x5Cpeepkin.exe", false, "C:\\\x95\\peepkin.ini"},
        // 0x81 0x22: a trail byte that looks like a quote is no quote.
        {"C:\\\x81\x22x\\p.exe", true, "C:\\\x81\x22x\\peepkin.ini"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PathBesideModule(c.module, "peepkin.ini", c.japanese ? &IsLeadByte932 : nullptr),
                  c.expected)
            << c.module;
    }
}

}  // namespace

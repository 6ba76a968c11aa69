// Where a pupil lands for a target, and what LookAt draws.
#include "eyes/pupil.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "eyes/eyesconst.h"
#include "tests/support/pictures.h"
#include "tests/support/sim_eyes.h"

namespace {

constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

std::string Str(CPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

void Poison(CEyesDlg& d) { d.Picture() = CSurface(kEyesWidth, kEyesHeight, kPoison); }

// The centre of the one whole pupil image drawn over a poisoned picture; nullopt
// when what changed is not exactly the pupil image.
std::optional<CPoint> DrawnPupil(const CEyesDlg& d, const CSurface& picture) {
    int32_t left = kEyesWidth, top = kEyesHeight, right = -1, bottom = -1;
    for (int32_t y = 0; y < kEyesHeight; ++y) {
        for (int32_t x = 0; x < kEyesWidth; ++x) {
            if (picture.Pixel(x, y) == kPoison) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right - left != kPupilSize - 1 || bottom - top != kPupilSize - 1) return std::nullopt;
    const CSurface& pupil = d.Images().m_bmPupil.Surface();
    for (int32_t y = 0; y < kPupilSize; ++y) {
        for (int32_t x = 0; x < kPupilSize; ++x) {
            if (picture.Pixel(left + x, top + y) != pupil.Pixel(x, y)) return std::nullopt;
        }
    }
    return CPoint{left + kPupilSize / 2, top + kPupilSize / 2};
}

// The open eyes with pupil images whose centres are at left and right.
CSurface OpenWithPupils(const CEyesDlg& d, CPoint left, CPoint right) {
    CSurface s = d.Images().m_bmOpen.Surface();
    for (CPoint at : {left, right})
        BitBlt(s, at.x - kPupilSize / 2, at.y - kPupilSize / 2, kPupilSize, kPupilSize,
               d.Images().m_bmPupil.Surface(), 0, 0, SRCCOPY);
    return s;
}

// Where the pupil goes, and that the drawing puts it there: the same pure
// function places the pupils of the drawing and of the end-to-end probe.
TEST(DrawPupilToward, PlacesThePupilCentre) {
    struct Case {
        const char* why;
        int32_t bx;  // 0: left eye (centre (8, 8)); kRightEyeX: right eye (centre (26, 8))
        CPoint target;
        CPoint pupil;
    };
    const Case cases[] = {
        {"on the centre", 0, {8, 8}, {8, 8}},
        {"length 5, factor 0.8", 0, {13, 8}, {12, 8}},
        {"offset (4, 3) truncates to (3, 2)", 0, {12, 11}, {11, 10}},
        {"offset (-4, -3) truncates toward zero", 0, {4, 5}, {5, 6}},
        {"offset (3, 3): truncated length 4, not scaled", 0, {11, 11}, {11, 11}},
        {"offset (4, 2): truncated length 4", 0, {12, 10}, {12, 10}},
        {"offset (4, 1): truncated length 4", 0, {12, 9}, {12, 9}},
        {"49 to the right: 3.9999999999999996 truncates to 3", 0, {57, 8}, {11, 8}},
        {"48 to the right", 0, {56, 8}, {12, 8}},
        {"50 to the right", 0, {58, 8}, {12, 8}},
        {"49 to the left", 0, {-41, 8}, {5, 8}},
        {"far below", 0, {8, 1000}, {8, 12}},
        {"far above", 0, {8, -1000}, {8, 4}},
        {"the middle, left eye", 0, {17, 9}, {12, 8}},
        {"the middle, right eye", kRightEyeX, {17, 9}, {22, 8}},
        {"down right, left eye", 0, {108, 108}, {10, 10}},
        {"down right, right eye", kRightEyeX, {108, 108}, {28, 11}},
        // Offsets beyond 32 bits and squared lengths beyond 64 bits.
        {"largest target, left eye", 0, {kMax, kMax}, {10, 10}},
        {"largest target, right eye", kRightEyeX, {kMax, kMax}, {28, 10}},
        {"smallest target, left eye", 0, {kMin, kMin}, {6, 6}},
        {"smallest target, right eye", kRightEyeX, {kMin, kMin}, {24, 6}},
        {"smallest x", 0, {kMin, 8}, {4, 8}},
        {"largest x", 0, {kMax, 8}, {12, 8}},
        {"smallest y", 0, {8, kMin}, {8, 4}},
        {"largest y", kRightEyeX, {26, kMax}, {26, 12}},
        {"smallest x, largest y", kRightEyeX, {kMin, kMax}, {24, 10}},
        {"largest x, smallest y", 0, {kMax, kMin}, {10, 6}},
    };
    SimEyes eyes;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.why) + ": target " + Str(c.target));
        const CPoint centre = c.bx == 0 ? kLeftEyeCentre : kRightEyeCentre;
        EXPECT_EQ(PupilCentre(centre, c.target), c.pupil);
        CSurface drawn;
        eyes.InEyes([&](CEyesDlg& d) {
            Poison(d);
            d.DrawPupilToward(c.bx, 0, c.target);
            drawn = d.Picture();
            const auto pupil = DrawnPupil(d, drawn);
            ASSERT_TRUE(pupil) << "not one whole pupil image";
            EXPECT_EQ(*pupil, c.pupil) << "pupil at " << Str(*pupil);
        });
        EXPECT_EQ(eyes.Picture(), drawn) << "not shown at once";
    }
}

// Every pupil lies wholly inside the window, never more than 4 pixels from its
// eye's centre on either axis, and on the target's side of it.
TEST(DrawPupilToward, StaysInsideTheEye) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        for (int32_t bx : {0, kRightEyeX}) {
            const int32_t cx = bx + kEyeCentreOffset, cy = kEyeCentreOffset;
            for (int32_t ty = -300; ty <= 300; ty += 7) {
                for (int32_t tx = -300; tx <= 300; tx += 11) {
                    Poison(d);
                    d.DrawPupilToward(bx, 0, {tx, ty});
                    const auto p = DrawnPupil(d, d.Picture());
                    ASSERT_TRUE(p) << "target " << Str({tx, ty});
                    EXPECT_LE(std::abs(p->x - cx), kPupilReach) << "target " << Str({tx, ty});
                    EXPECT_LE(std::abs(p->y - cy), kPupilReach) << "target " << Str({tx, ty});
                    EXPECT_GE((p->x - cx) * (tx - cx), 0) << "target " << Str({tx, ty});
                    EXPECT_GE((p->y - cy) * (ty - cy), 0) << "target " << Str({tx, ty});
                }
            }
        }
    });
}

TEST(DrawPupil, DrawsTowardTheTargetItIsGiven) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        Poison(d);
        d.DrawPupilToward(kRightEyeX, 0, {108, 108});
        EXPECT_EQ(DrawnPupil(d, d.Picture()), (CPoint{28, 11}));
    });
}

TEST(LookAt, TheFirstLookTowardTheOriginDrawsNothing) {
    SimEyes eyes;
    const int shown = eyes.Window().presents;
    eyes.InEyes([](CEyesDlg& d) {
        Poison(d);
        d.LookAt({0, 0});
        EXPECT_EQ(d.Picture(), CSurface(kEyesWidth, kEyesHeight, kPoison));
        EXPECT_EQ(EyesApp().s_ptLastLook, (CPoint{0, 0}));
    });
    EXPECT_EQ(eyes.Window().presents, shown);
}

TEST(LookAt, ANewPointRedrawsTheOpenEyesFirst) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        // Whatever the window showed before (here, the shut eyes) is covered.
        d.DrawCloseFrame(4, 0, 0, kStraightAhead);
        d.LookAt({37, 8});
        EXPECT_EQ(d.Picture(), OpenWithPupils(d, {12, 8}, {30, 8}));
        EXPECT_EQ(EyesApp().s_ptLastLook, (CPoint{37, 8}));

        // No pupil of the previous look stays behind.
        d.LookAt({-6, 8});
        EXPECT_EQ(d.Picture(), OpenWithPupils(d, {4, 8}, {22, 8}));
        EXPECT_EQ(EyesApp().s_ptLastLook, (CPoint{-6, 8}));
    });
}

// The last look point belongs to LookAt alone: a blink frame in between neither
// resets it nor makes the same point draw again.
TEST(LookAt, TheSamePointAgainDrawsNothingEvenAfterOtherDrawing) {
    SimEyes eyes;
    int shown = 0;
    CSurface shut;
    eyes.InEyes([&](CEyesDlg& d) {
        d.LookAt({17, 8});
        d.DrawCloseFrame(4, 0, 0, kStraightAhead);
        shut = d.Picture();
        EXPECT_EQ(EyesApp().s_ptLastLook, (CPoint{17, 8}));
    });
    shown = eyes.Window().presents;
    eyes.InEyes([](CEyesDlg& d) {
        d.LookAt({17, 8});
        d.LookAt({17, 8});
    });
    EXPECT_EQ(eyes.Window().presents, shown);
    EXPECT_EQ(eyes.Picture(), shut);

    // The same x with another y is a new point.
    eyes.InEyes([](CEyesDlg& d) {
        d.LookAt({17, 9});
        EXPECT_EQ(d.Picture(), OpenWithPupils(d, {12, 8}, {22, 8}));
    });
    EXPECT_EQ(eyes.Window().presents, shown + 1);
}

}  // namespace

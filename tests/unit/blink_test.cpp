// The lid frames as composed in the window, the looks' image slots, and the blink
// cycle step by step.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "eyes/eyesconst.h"
#include "eyes/looks.h"
#include "tests/support/pictures.h"
#include "tests/support/sim_eyes.h"

namespace {

// A step that draws nothing leaves the poison everywhere.
const CSurface kUntouched(kEyesWidth, kEyesHeight, kPoison);

// Cursor points and where they put the pupil centres (see pupil_test.cpp).
struct Gaze {
    const char* name;
    CPoint cursor, left, right;
};
const Gaze kMiddle{"middle", {17, 9}, {12, 8}, {22, 8}};
const Gaze kUp{"up", {8, -1000}, {8, 4}, {26, 4}};
const Gaze kDown{"down", {8, 1000}, {8, 12}, {26, 12}};

std::string Str(CPoint p) { return "(" + std::to_string(p.x) + ", " + std::to_string(p.y) + ")"; }

// Closing frame n (DrawCloseFrame) or opening frame n (DrawOpenFrame) toward a
// cursor point, drawn over a poisoned picture.
CSurface Closing(CEyesDlg& d, int32_t n, CPoint cursor) {
    d.Picture() = kUntouched;
    d.DrawCloseFrame(n, 0, 0, cursor);
    return d.Picture();
}
CSurface Opening(CEyesDlg& d, int32_t n, CPoint cursor) {
    d.Picture() = kUntouched;
    d.DrawOpenFrame(n, 0, 0, cursor);
    return d.Picture();
}

// Closing frame k worked out pixel by pixel: D is the frame's pixel, or the
// pupil's where a pupil lies (frames 0 to 3); in frames 1 to 3 each channel is
// (D OR 251) XOR L in the lid area (where the mask is near-black) and D OR 3
// elsewhere; the shut frame is D XOR L.
CSurface Worked(const CLookImages& look, int k, const Gaze& gaze) {
    const int frameId = k == 0 ? look.open : k == 4 ? look.shut : look.frames[k - 1];
    const CSurface frame = ProgramImage(frameId), pupil = ProgramImage(look.pupil);
    CSurface picture(kEyesWidth, kEyesHeight);  // the window's rows: image 199 has one more
    for (int32_t y = 0; y < kEyesHeight; ++y)
        for (int32_t x = 0; x < kEyesWidth; ++x) picture.SetPixel(x, y, frame.Pixel(x, y));
    if (k == 4) {
        const CSurface lid = ProgramImage(look.lidShut);
        for (int32_t y = 0; y < kEyesHeight; ++y)
            for (int32_t x = 0; x < kEyesWidth; ++x)
                picture.SetPixel(x, y, picture.Pixel(x, y) ^ lid.Pixel(x, y));
        return picture;
    }
    for (CPoint c : {gaze.left, gaze.right}) {
        for (int32_t y = 0; y < kPupilSize; ++y)
            for (int32_t x = 0; x < kPupilSize; ++x)
                picture.SetPixel(c.x - kPupilSize / 2 + x, c.y - kPupilSize / 2 + y, pupil.Pixel(x, y));
    }
    if (k == 0) return picture;
    const CSurface mask = ProgramImage(kLidMasks[k - 1]), lid = ProgramImage(look.lids[k - 1]);
    for (int32_t y = 0; y < kEyesHeight; ++y) {
        for (int32_t x = 0; x < kEyesWidth; ++x) {
            const uint32_t dv = picture.Pixel(x, y);
            const bool inLid = mask.Pixel(x, y) == 0x040404;
            picture.SetPixel(x, y, inLid ? (dv | 0xFBFBFB) ^ lid.Pixel(x, y) : dv | 0x030303);
        }
    }
    return picture;
}

TEST(LidFrames, EveryPixelFollowsTheFrameMaskAndOverlay) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        for (const CLook& look : kLooks) {
            d.ApplyAppearance(look.look);
            for (const Gaze& gaze : {kMiddle, kUp, kDown}) {
                for (int k = 0; k <= 4; ++k) {
                    SCOPED_TRACE(std::string(look.name) + ", frame " + std::to_string(k) + ", looking " +
                                 gaze.name);
                    const CSurface want = Worked(look.images, k, gaze);
                    EXPECT_EQ(Closing(d, k, gaze.cursor), want) << "closing frame";
                    // The opening frames are the closing ones backwards, without the shut frame.
                    if (k <= 3) {
                        EXPECT_EQ(Opening(d, 3 - k, gaze.cursor), want) << "opening frame " << 3 - k;
                    }
                }
            }
        }
    });
}

// Drawn one after another as the ticks draw them, on the picture the last one
// left: an open frame is composed from what changed since the one before, and
// must still be the whole open frame, also after a lid frame or a new look.
TEST(LidFrames, OpenFramesInARowAreEachTheWholeFrame) {
    struct Step {
        const char* why;
        Appearance look;
        int closing;  // the closing frame drawn, 0 the open one
        const Gaze& gaze;
    };
    const Step steps[] = {
        {"the first open frame", PinkSnow, 0, kMiddle},
        {"the pupils moved", PinkSnow, 0, kUp},
        {"the pupils stayed", PinkSnow, 0, kUp},
        {"a lid frame between", PinkSnow, 1, kDown},
        {"open again after the lid", PinkSnow, 0, kDown},
        {"a new look, the pupils where they were", StarryNight, 0, kDown},
        {"the new look's pupils moved", StarryNight, 0, kMiddle},
    };
    SimEyes eyes;
    eyes.InEyes([&](CEyesDlg& d) {
        int look = -1;
        for (const Step& step : steps) {
            SCOPED_TRACE(step.why);
            if (step.look != look) d.ApplyAppearance(step.look);
            look = step.look;
            d.DrawCloseFrame(step.closing, 0, 0, step.gaze.cursor);
            EXPECT_EQ(d.Picture(), Worked(kLooks[step.look].images, step.closing, step.gaze));
        }
    });
}

TEST(LidFrames, PupilsBelowAndUnderTheLid) {
    struct Spot {
        const char* why;
        Appearance look;
        int frame;  // closing frame 1 to 3
        const Gaze& gaze;
        CPoint at;
        CColor colour;
    };
    const Spot spots[] = {
        // Below the lid each channel is D OR 3.
        {"black pupil below the lid", Monochrome, 1, kMiddle, {11, 7}, {3, 3, 3}},
        {"black pupil below the lid", Monochrome, 2, kMiddle, {11, 7}, {3, 3, 3}},
        {"black pupil below the lid", SalmonPink, 1, kMiddle, {13, 9}, {3, 3, 3}},
        {"black pupil below the lid", Monochrome, 3, kMiddle, {13, 10}, {3, 3, 3}},
        {"navy pupil below the lid", StarryNight, 1, kMiddle, {13, 7}, {3, 3, 131}},
        {"navy pupil below the lid, right eye", StarryNight, 2, kMiddle, {23, 9}, {3, 3, 131}},
        {"navy pupil over the lid edge", StarryNight, 2, kUp, {8, 5}, {3, 3, 131}},
        {"highlight below the lid", StarryNight, 1, kMiddle, {11, 7}, {195, 195, 195}},
        {"pupil's white corner", StarryNight, 1, kMiddle, {10, 6}, {255, 255, 255}},
        {"magenta below the lid", PinkSnow, 1, kUp, {9, 3}, {255, 3, 255}},
        // Frame set A's near-white (252, 252, 252) turns pure white, below the lid and in it.
        {"near-white eye white below the lid", StarryNight, 1, kMiddle, {5, 8}, {255, 255, 255}},
        {"near-white eye white below the lid", Star, 3, kMiddle, {8, 13}, {255, 255, 255}},
        {"near-white ground beside the eyes", Star, 2, kMiddle, {17, 8}, {255, 255, 255}},
        {"near-white eye white in the lid area", PinkSnow, 1, kMiddle, {8, 1}, {255, 255, 255}},
        {"near-white eye white in the lid area", PinkSnow, 3, kDown, {8, 7}, {255, 255, 255}},
        {"lid edge below the lid", PinkSnow, 3, kUp, {8, 11}, {191, 191, 191}},
        // In the lid area the mask makes each channel D OR 251; the black overlays of
        // Monochrome and Pink & Snow keep that: white over the eye white, 251 over a pupil.
        {"Monochrome lid over the eye white", Monochrome, 2, kUp, {8, 1}, {255, 255, 255}},
        {"Monochrome lid over the black pupil", Monochrome, 2, kUp, {7, 4}, {251, 251, 251}},
        {"Monochrome lid over the black pupil", Monochrome, 3, kMiddle, {11, 7}, {251, 251, 251}},
        {"Monochrome lid over the black pupil, right eye", Monochrome, 3, kMiddle, {22, 10}, {251, 251, 251}},
        {"Pink & Snow lid over the purple pupil", PinkSnow, 1, kUp, {7, 2}, {251, 251, 251}},
        {"Pink & Snow lid over the purple pupil", PinkSnow, 3, kMiddle, {10, 7}, {251, 251, 251}},
        {"Pink & Snow lid over the pupil's white", PinkSnow, 3, kMiddle, {11, 7}, {255, 255, 255}},
        // A coloured lid over a pupil: 251 where the eye white had 255, so the lid's
        // colour shows with the bit of value 4 flipped.
        {"dark grey rim (63) over navy", StarryNight, 1, kUp, {7, 2}, {59, 59, 59}},
        {"dark grey rim over the pupil's white corner", StarryNight, 1, kUp, {6, 2}, {63, 63, 63}},
        {"blue lid over the grey highlight", StarryNight, 2, kUp, {7, 4}, {4, 4, 251}},
        {"blue lid away from the pupils", StarryNight, 2, kMiddle, {5, 4}, {0, 0, 255}},
        {"Star's yellow point away from the pupils", Star, 2, kMiddle, {8, 4}, {255, 255, 0}},
    };
    SimEyes eyes;
    eyes.InEyes([&](CEyesDlg& d) {
        for (const Spot& s : spots) {
            d.ApplyAppearance(s.look);
            const CColor got = Closing(d, s.frame, s.gaze.cursor).Color(s.at.x, s.at.y);
            EXPECT_EQ(got, s.colour) << s.why << ": look " << s.look << ", frame " << s.frame << ", looking "
                                     << s.gaze.name << ", at " << Str(s.at) << " got (" << int{got.r} << ", "
                                     << int{got.g} << ", " << int{got.b} << ")";
        }
    });
}

// The mask alone, with the lid overlay made black: a navy pupil pixel in the lid
// area becomes (251, 251, 251).
TEST(LidFrames, TheMaskMakesANavyPupilPixel251InTheLidArea) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        // Starry Night's first lid frame, composed as the window does, with the
        // black overlay of the plain looks in place of its own.
        (void)d;
        CSurface picture = ProgramImage(kLooks[StarryNight].images.frames[0]);
        const CSurface pupil = ProgramImage(kLooks[StarryNight].images.pupil);
        for (const CPoint at : {kUp.left, kUp.right})
            BitBlt(picture, at.x - kPupilSize / 2, at.y - kPupilSize / 2, kPupilSize, kPupilSize, pupil, 0, 0,
                   SRCCOPY);
        BitBlt(picture, 0, 0, kEyesWidth, kEyesHeight, ProgramImage(kLidMasks[0]), 0, 0, MERGEPAINT);
        BitBlt(picture, 0, 0, kEyesWidth, kEyesHeight, ProgramImage(IDB_PLAIN_LID), 0, 0, SRCINVERT);
        EXPECT_EQ(picture.Color(7, 2), (CColor{251, 251, 251}));  // navy, row 2 in the lid
        EXPECT_EQ(picture.Color(7, 3), (CColor{195, 195, 195}));  // the highlight, row 3 below it
        EXPECT_EQ(picture.Color(6, 2), (CColor{255, 255, 255}));  // the pupil's white corner
    });
}

TEST(LidFrames, TheShutFrameHasNoPupils) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        for (const CLook& look : kLooks) {
            SCOPED_TRACE(look.name);
            d.ApplyAppearance(look.look);
            const CSurface shut = Closing(d, 4, kMiddle.cursor);
            for (const Gaze& gaze : {kUp, kDown}) EXPECT_EQ(Closing(d, 4, gaze.cursor), shut) << gaze.name;
            // Black overlays: the shut eyes are the shut frame unchanged.
            if (look.images.lidShut == 172) {
                EXPECT_EQ(shut, ProgramImage(look.images.shut));
            }
            // Every other frame shows the pupils, which follow the cursor.
            for (int k = 0; k <= 3; ++k)
                EXPECT_NE(Closing(d, k, kUp.cursor), Closing(d, k, kDown.cursor)) << "frame " << k;
        }
    });
}

TEST(LidFrames, CountersOutOfRangeDrawNothing) {
    SimEyes eyes;
    const int shown = eyes.Window().presents;
    eyes.InEyes([](CEyesDlg& d) {
        for (int32_t n : {-1, kClosingFrames, 80, INT32_MIN})
            EXPECT_EQ(Closing(d, n, kMiddle.cursor), kUntouched) << n;
        for (int32_t n : {-1, kOpeningFrames, 80, INT32_MAX})
            EXPECT_EQ(Opening(d, n, kMiddle.cursor), kUntouched) << n;
    });
    EXPECT_EQ(eyes.Window().presents, shown);
}

// A frame placed wholly outside the window, however far, leaves it as it was;
// near the largest x the right eye's box has no 32-bit column at all.
TEST(LidFrames, PlacedOutsideTheWindowDrawNothing) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        const CPoint cursor = kMiddle.cursor;
        const CPoint places[] = {{35, 0},        {-35, 0},
                                 {0, 17},        {0, -17},
                                 {INT32_MAX, 0}, {INT32_MAX - 17, 0},
                                 {INT32_MIN, 0}, {0, INT32_MAX},
                                 {0, INT32_MIN}, {INT32_MAX, INT32_MIN}};
        for (const CPoint at : places) {
            for (int32_t n = 0; n <= 4; ++n) {
                d.Picture() = kUntouched;
                d.DrawCloseFrame(n, at.x, at.y, cursor);
                if (n <= 3) d.DrawOpenFrame(n, at.x, at.y, cursor);
                EXPECT_EQ(d.Picture(), kUntouched) << "frame " << n << " at " << Str(at);
            }
        }
    });
}

TEST(Looks, EachLookFillsItsSlotsAndDrawsNothing) {
    SimEyes eyes;
    const int shown = eyes.Window().presents;
    eyes.InEyes([](CEyesDlg& d) {
        d.Picture() = kUntouched;
        // Applied twice in a row, and after each of the others.
        for (const CLook& look : {kLooks[0], kLooks[0], kLooks[1], kLooks[2], kLooks[3], kLooks[4]}) {
            SCOPED_TRACE(look.name);
            d.ApplyAppearance(look.look);
            EXPECT_EQ(d.State().m_nAppearance, look.look);
            const CLookImages& images = look.images;
            const std::pair<const CBitmap&, int> slots[] = {
                {d.Images().m_bmOpen, images.open},        {d.Images().m_bmFrame1, images.frames[0]},
                {d.Images().m_bmFrame2, images.frames[1]}, {d.Images().m_bmFrame3, images.frames[2]},
                {d.Images().m_bmShut, images.shut},        {d.Images().m_bmLid1, images.lids[0]},
                {d.Images().m_bmLid2, images.lids[1]},     {d.Images().m_bmLid3, images.lids[2]},
                {d.Images().m_bmLidShut, images.lidShut},  {d.Images().m_bmPupil, images.pupil},
                {d.Images().m_bmMask1, kLidMasks[0]},      {d.Images().m_bmMask2, kLidMasks[1]},
                {d.Images().m_bmMask3, kLidMasks[2]},
            };
            for (const auto& [slot, id] : slots) EXPECT_EQ(slot.ResourceId(), id);
        }
        EXPECT_EQ(d.Picture(), kUntouched);
    });
    EXPECT_EQ(eyes.Window().presents, shown);
}

// The raster operations work on whole words and, for whole rows, on the picture
// as one run; each must still act on every 8-bit channel alone, for any rectangle
// and any clipping.
TEST(RasterOperations, ActOnEachChannelForWholeRowsPartsAndClippedRectangles) {
    uint32_t seed = 12345;
    auto random = [&] {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 4) & 0x00FFFFFFu;
    };
    auto filled = [&](int32_t w, int32_t h) {
        CSurface s(w, h);
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) s.SetPixel(x, y, random());
        return s;
    };
    auto channelwise = [](uint32_t rop, uint32_t s, uint32_t d) {
        uint32_t out = 0;
        for (int shift : {0, 8, 16}) {
            const uint32_t sc = (s >> shift) & 0xFF, dc = (d >> shift) & 0xFF;
            const uint32_t c = rop == SRCCOPY ? sc : rop == MERGEPAINT ? (~sc | dc) & 0xFF : sc ^ dc;
            out |= c << shift;
        }
        return out;
    };
    struct Case {
        int32_t dw, dh, sw, sh;  // surface sizes
        int32_t x, y, w, h, sx, sy;
    };
    const Case cases[] = {
        {35, 17, 35, 17, 0, 0, 35, 17, 0, 0},  // a whole frame: one run
        {35, 17, 5, 5, 9, 4, 5, 5, 0, 0},      // a pupil
        {35, 17, 5, 5, 32, 14, 5, 5, 0, 0},    // a pupil cut by the corner
        {35, 17, 5, 5, -3, -2, 5, 5, 0, 0},    // and by the other corner
        {35, 17, 35, 18, 0, 0, 35, 17, 0, 0},  // image 199's extra row stays out
        {35, 17, 35, 17, 0, 3, 35, 17, 0, 0},  // whole rows, shifted down
        {35, 17, 35, 17, 1, 0, 34, 17, 0, 0},  // rows of 34 from column 1
        {35, 17, 35, 17, 0, 0, 35, 17, 2, 1},  // from inside the source
        {35, 17, 40, 17, 0, 0, 35, 17, 0, 0},  // whole rows here, not in the wider source
        {40, 17, 35, 17, 0, 0, 35, 17, 0, 0},  // and the other way round
        {70, 9, 70, 9, 0, 0, 70, 9, 0, 0},     // long rows
        {70, 9, 70, 9, 3, 2, 67, 5, 1, 1},     // long parts of rows
        {8, 3, 8, 3, 0, 0, 1, 3, 0, 0},        // one column
        {8, 3, 8, 3, 0, 0, 7, 2, 0, 0},        {8, 3, 8, 3, 0, 0, 9, 4, 0, 0},  // larger than both
        {35, 17, 35, 17, 40, 0, 35, 17, 0, 0},                                  // wholly outside
    };
    for (uint32_t rop : {SRCCOPY, MERGEPAINT, SRCINVERT}) {
        for (const Case& c : cases) {
            SCOPED_TRACE("rop " + std::to_string(rop) + ", rectangle " + std::to_string(c.x) + "," +
                         std::to_string(c.y) + " " + std::to_string(c.w) + "x" + std::to_string(c.h) +
                         " on " + std::to_string(c.dw) + "x" + std::to_string(c.dh));
            const CSurface src = filled(c.sw, c.sh), before = filled(c.dw, c.dh);
            CSurface dst = before;
            EXPECT_TRUE(BitBlt(dst, c.x, c.y, c.w, c.h, src, c.sx, c.sy, rop));
            for (int32_t y = 0; y < c.dh; ++y) {
                for (int32_t x = 0; x < c.dw; ++x) {
                    const int32_t fx = x - c.x + c.sx, fy = y - c.y + c.sy;
                    const bool covered = x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h && fx >= 0 &&
                                         fx < c.sw && fy >= 0 && fy < c.sh;
                    const uint32_t want = covered ? channelwise(rop, src.Pixel(fx, fy), before.Pixel(x, y))
                                                  : before.Pixel(x, y);
                    ASSERT_EQ(dst.Pixel(x, y), want) << "at " << x << ", " << y;
                }
            }
        }
    }
}

// --- The cycle ---------------------------------------------------------------

// animate, moved, tick, close, open, count
using Anim = CBlinkState;
std::ostream& operator<<(std::ostream& os, const Anim& a) {
    return os << "{animate " << a.m_bAnimate << ", moved " << a.m_bMoved << ", tick " << a.m_nBlinkTick
              << ", close " << a.m_nCloseFrame << ", open " << a.m_nOpenFrame << ", count " << a.m_nBlinkCount
              << "}";
}
Anim Of(const CEyesDlg& d) {
    const CEyesState s = d.State();
    return {s.m_bAnimate, s.m_bMoved, s.m_nBlinkTick, s.m_nCloseFrame, s.m_nOpenFrame, s.m_nBlinkCount};
}
// The pictures of one look toward one point, by name, and "-" for nothing drawn.
class Pictures {
public:
    Pictures(CEyesDlg& d, CPoint cursor) : m_cursor(cursor) {
        m_named = {{"open", Closing(d, 0, cursor)},    {"frame 1", Closing(d, 1, cursor)},
                   {"frame 2", Closing(d, 2, cursor)}, {"frame 3", Closing(d, 3, cursor)},
                   {"shut", Closing(d, 4, cursor)},    {"-", kUntouched}};
    }
    std::string Name(const CSurface& s) const {
        for (const auto& [name, picture] : m_named)
            if (picture == s) return name;
        return "something else";
    }

    CPoint Cursor() const { return m_cursor; }

private:
    CPoint m_cursor;
    std::vector<std::pair<std::string, CSurface>> m_named;
};

// One step of the cycle from the state a, which it advances, with the frame it
// asks for drawn toward the cursor over a poisoned picture: the name of what
// was drawn.
std::string Step(CEyesDlg& d, const Pictures& pictures, Anim& a) {
    const CBlinkStep step = BlinkStep(a);
    a = step.next;
    d.Picture() = kUntouched;
    d.DrawFrame(step.draw, pictures.Cursor());
    return pictures.Name(d.Picture());
}

TEST(AnimateTick, AFreshWindowDrawsNothingUntilWoken) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        Anim a;
        const Pictures pictures(d, kUp.cursor);
        // As constructed: every counter 0, the animation off.
        a = {0, 0, 0, 0, 0, 0};
        for (int i = 0; i < 3; ++i) EXPECT_EQ(Step(d, pictures, a), "-");
        EXPECT_EQ(a, (Anim{0, 0, 0, 0, 0, 0}));
        // Off in the middle of a blink, with a movement recorded: still nothing.
        a = {0, 1, 6, 0, 1, 2};
        EXPECT_EQ(Step(d, pictures, a), "-");
        EXPECT_EQ(a, (Anim{0, 1, 6, 0, 1, 2}));
    });
}

TEST(AnimateTick, OneCycleIsOneBlinkThenDrawsOnlyOnMovement) {
    struct Row {
        const char* picture;
        Anim after;  // animate, moved, tick, close, open, count
    };
    const Row blink[] = {
        {"open", {1, 0, 1, 1, 0, 0}},    {"frame 1", {1, 0, 2, 2, 0, 0}}, {"frame 2", {1, 0, 3, 3, 0, 0}},
        {"frame 3", {1, 0, 4, 4, 0, 0}}, {"shut", {1, 0, 5, 0, 0, 1}},    {"frame 3", {1, 0, 6, 0, 1, 1}},
        {"frame 2", {1, 0, 7, 0, 2, 1}}, {"frame 1", {1, 0, 8, 0, 3, 1}}, {"open", {1, 0, 9, 0, 0, 1}},
    };
    SimEyes eyes;
    eyes.InEyes([&](CEyesDlg& d) {
        Anim a;
        const Pictures pictures(d, kUp.cursor);
        a = {1, 0, 0, 0, 0, 0};  // just woken, the cursor still
        for (size_t i = 0; i < std::size(blink); ++i) {
            SCOPED_TRACE("position " + std::to_string(i));
            EXPECT_EQ(Step(d, pictures, a), blink[i].picture);
            EXPECT_EQ(a, blink[i].after);
        }
        for (int32_t position = kLastOpeningTick + 1; position < kBlinkPeriod; ++position) {
            ASSERT_EQ(Step(d, pictures, a), "-") << "position " << position;
            ASSERT_EQ(a.m_nBlinkTick, position == kBlinkPeriod - 1 ? 0 : position + 1);
        }
        EXPECT_EQ(a, (Anim{1, 0, 0, 0, 0, 1}));
        EXPECT_EQ(Step(d, pictures, a), "open");  // the next cycle
    });
}

TEST(AnimateTick, AnOpenPositionRedrawsOnlyWhenTheCursorMoved) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        Anim a;
        const Pictures pictures(d, kDown.cursor);
        a = {1, 0, 30, 0, 0, 0};
        EXPECT_EQ(Step(d, pictures, a), "-");
        EXPECT_EQ(a, (Anim{1, 0, 31, 0, 0, 0}));
        a = {1, 1, 30, 0, 0, 0};
        EXPECT_EQ(Step(d, pictures, a), "open");
        EXPECT_EQ(a, (Anim{1, 1, 31, 0, 0, 0}));
        // The last position wraps to the first.
        a = {1, 1, kBlinkPeriod - 1, 0, 0, 0};
        EXPECT_EQ(Step(d, pictures, a), "open");
        EXPECT_EQ(a.m_nBlinkTick, 0);
    });
}

TEST(AnimateTick, AStillCursorSleepsOnTheClosingThatCountsThree) {
    struct Case {
        int32_t count;  // closings already counted at the start of a cycle
        int closings;   // closings until the eyes sleep
    };
    const Case cases[] = {{0, 3}, {1, 2}, {2, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE("count " + std::to_string(c.count));
        SimEyes eyes;
        eyes.InEyes([&](CEyesDlg& d) {
            Anim a;
            const Pictures pictures(d, kMiddle.cursor);
            a = {1, 0, 0, 0, 0, c.count};
            std::vector<int> shutSteps;
            for (int step = 1; step <= kBlinkPeriod * 4 && a.m_bAnimate; ++step) {
                if (Step(d, pictures, a) == "shut") shutSteps.push_back(step);
            }
            // One shut frame per cycle, the last of them drawn on the step that sleeps.
            std::vector<int> want;
            for (int i = 0; i < c.closings; ++i) want.push_back(kLastClosingTick + 1 + kBlinkPeriod * i);
            EXPECT_EQ(shutSteps, want);
            EXPECT_EQ(a, (Anim{0, 0, 5, 0, 0, 0}));
            EXPECT_EQ(pictures.Name(d.Picture()), "shut");
            // Asleep, the steps do nothing at all.
            EXPECT_EQ(Step(d, pictures, a), "-");
            EXPECT_EQ(a, (Anim{0, 0, 5, 0, 0, 0}));
        });
    }
}

TEST(AnimateTick, WakingOpensTheLidsFirst) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        Anim a;
        const Pictures pictures(d, kUp.cursor);
        a = {1, 0, 5, 0, 0, 0};  // asleep, then woken
        for (const char* want : {"frame 3", "frame 2", "frame 1", "open"})
            EXPECT_EQ(Step(d, pictures, a), want);
        EXPECT_EQ(a, (Anim{1, 0, 9, 0, 0, 0}));
        EXPECT_EQ(Step(d, pictures, a), "-");  // position 9, the cursor still
    });
}

// Positions set from outside (the idle behaviour does) leave the frame counters
// to their own count.
TEST(AnimateTick, FrameCountersKeepTheirOwnCount) {
    SimEyes eyes;
    eyes.InEyes([](CEyesDlg& d) {
        Anim a;
        const Pictures pictures(d, kUp.cursor);
        a = {1, 0, 0, 2, 3, 0};
        EXPECT_EQ(Step(d, pictures, a), "frame 2");
        EXPECT_EQ(a, (Anim{1, 0, 1, 3, 3, 0}));
        a = {1, 0, 7, 0, 3, 0};
        EXPECT_EQ(Step(d, pictures, a), "open");
        EXPECT_EQ(a, (Anim{1, 0, 8, 0, 0, 0}));
    });
}

// A paint sets both flags and takes one step: asleep eyes start to open, open
// eyes are redrawn.
TEST(OnPaint, WakesTheEyesAndStepsTheCycle) {
    SimEyes eyes;
    const CRect r = eyes.Window().rect;
    // Far below the eyes: the pupils look down (kDown).
    eyes.world.MoveCursor(r.left + kDown.cursor.x, r.top + 500);
    CSurface frame3, open;
    eyes.InEyes([&](CEyesDlg& d) {
        frame3 = Closing(d, 3, kDown.cursor);
        open = Closing(d, 0, kDown.cursor);
    });
    // With the cursor still, three closings put the eyes to sleep, the cycle
    // standing at position 5.
    eyes.world.Advance(uint64_t{TICK_PERIOD_MS} * 4 * kBlinkPeriod);
    eyes.InEyes([](CEyesDlg& d) {
        ASSERT_EQ(Of(d), (Anim{0, 0, 5, 0, 0, 0}));
        d.Invalidate();
    });
    eyes.InEyes([](CEyesDlg& d) { EXPECT_EQ(Of(d), (Anim{1, 1, 6, 0, 1, 0})); });
    EXPECT_EQ(eyes.Picture(), frame3);

    // Awake, the lids open over the next ticks; at position 30 nothing is drawn
    // until a paint redraws the open eyes.
    eyes.world.Advance(uint64_t{TICK_PERIOD_MS} * 24);
    eyes.InEyes([](CEyesDlg& d) {
        ASSERT_EQ(Of(d), (Anim{1, 0, 30, 0, 0, 0}));
        d.Picture() = kUntouched;
        d.Invalidate();
    });
    eyes.InEyes([](CEyesDlg& d) { EXPECT_EQ(Of(d), (Anim{1, 1, 31, 0, 0, 0})); });
    EXPECT_EQ(eyes.Picture(), open);
}

}  // namespace

// The built-in eye images: sizes, palettes, the geometry every look shares, and
// what the lid composition (copy, mask with MERGEPAINT, overlay with SRCINVERT)
// makes of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/resources.h"
#include "eyes/eyesconst.h"
#include "eyes/looks.h"
#include "platform/framework/messages.h"
#include "tests/support/pictures.h"

namespace {

// The pixel tables below are written for an eye of 17 x 17 pixels, columns 0 to 16, with the right
// eye starting at column 18. Column 17 belongs to neither eye. If the program's constants change,
// the tables have to be redrawn with them.
constexpr int32_t kWidth = kEyesWidth;
constexpr int32_t kHeight = kEyesHeight;
constexpr int32_t kRightEye = kRightEyeX;  // the right eye is the left eye this many columns on

// Rows top..bottom, columns left..right, inclusive, in the left eye.
struct Block {
    // Both ends count, so {3, 3, 4, 12} is nine pixels of row 3. Blocks of one shape, or of
    // several shapes put together, may overlap, because they only switch pixels on.
    int32_t top, bottom, left, right;
};
using Shape = std::vector<Block>;
using PointSet = std::set<std::pair<int32_t, int32_t>>;  // (x, y)

// The eye's one-pixel ring, symmetrical about column 8 and row 8. The edges below meet it at both
// sides, and the lid shapes stay inside it.
const Shape kOutline = {{0, 0, 6, 10},    {1, 1, 4, 5},   {1, 1, 11, 12},   {2, 2, 3, 3},
                        {2, 2, 13, 13},   {3, 3, 2, 2},   {3, 3, 14, 14},   {4, 5, 1, 1},
                        {4, 5, 15, 15},   {6, 10, 0, 0},  {6, 10, 16, 16},  {11, 12, 1, 1},
                        {11, 12, 15, 15}, {13, 13, 2, 2}, {13, 13, 14, 14}, {14, 14, 3, 3},
                        {14, 14, 13, 13}, {15, 15, 4, 5}, {15, 15, 11, 12}, {16, 16, 6, 10}};
// A closing lid's lower edge is flat over columns 4 to 12 and shifts by one row at the sides. In
// edges 1 and 2 the sides hang a row lower; in edge 3 they sit a row higher, as the lid has passed
// the middle of the eye.
const Shape kEdge1 = {{3, 3, 4, 12}, {4, 4, 1, 3}, {4, 4, 13, 15}};
const Shape kEdge2 = {{5, 5, 4, 12}, {6, 6, 0, 3}, {6, 6, 13, 16}};
const Shape kEdge3 = {{11, 11, 4, 12}, {10, 10, 0, 3}, {10, 10, 13, 16}};
// The shut lid's lower rim: it follows the inside of the ring from row 11 downwards, and its last
// block lies on the ring's own bottom row.
const Shape kCrease = {{11, 11, 1, 1},  {11, 11, 15, 15}, {12, 12, 1, 2}, {12, 12, 14, 15},
                       {13, 13, 2, 3},  {13, 13, 13, 14}, {14, 14, 3, 5}, {14, 14, 11, 13},
                       {15, 15, 4, 12}, {16, 16, 6, 10}};
// A lid fills what lies between the ring and its edge without touching either. In row 3, kEdge1
// holds columns 4 to 12 and the ring 2 and 14, which leaves 3 and 13 to the lid. Change a lid and
// its edge together.
const Shape kLid1 = {{1, 1, 6, 10}, {2, 2, 4, 12}, {3, 3, 3, 3}, {3, 3, 13, 13}};
const Shape kLid2 = {{1, 1, 6, 10}, {2, 2, 4, 12}, {3, 3, 3, 13},
                     {4, 4, 2, 14}, {5, 5, 2, 3},  {5, 5, 13, 14}};
const Shape kLid3 = {{1, 1, 6, 10}, {2, 2, 4, 12}, {3, 3, 3, 13},
                     {4, 5, 2, 14}, {6, 9, 1, 15}, {10, 10, 4, 12}};
// The shut lid stops where the crease begins: in row 12 the crease takes columns 1 to 2 and 14 to
// 15, so the lid keeps 3 to 13. Each closing lid above is a part of this area.
const Shape kShutLid = {{1, 1, 6, 10},   {2, 2, 4, 12},   {3, 3, 3, 13},   {4, 5, 2, 14},  {6, 10, 1, 15},
                        {11, 11, 2, 14}, {12, 12, 3, 13}, {13, 13, 4, 12}, {14, 14, 6, 10}};

// Lid areas of frames 1, 2, 3 and the shut frame.
const std::array<const Shape*, 4> kLids = {&kLid1, &kLid2, &kLid3, &kShutLid};

// A set of window pixels: the given shapes in both eyes.
class CPixelSet {
public:
    // There is no range check here: a block must lie in rows 0 to kHeight - 1, and its columns
    // must still fit in the window after kRightEye is added. An empty list gives a set without
    // pixels.
    CPixelSet(std::initializer_list<const Shape*> shapes) {
        for (const Shape* shape : shapes) {
            for (const Block& b : *shape) {
                for (int32_t y = b.top; y <= b.bottom; ++y) {
                    for (int32_t x = b.left; x <= b.right; ++x) {
                        m_in[y][x] = true;
                        m_in[y][x + kRightEye] = true;
                    }
                }
            }
        }
    }
    // The range check lets callers ask about neighbours beyond the window, such as (x, y + 1)
    // below the bottom row, or about the extra row of a taller image. Such places are simply not
    // in the set.
    bool Has(int32_t x, int32_t y) const {
        return y >= 0 && y < kHeight && x >= 0 && x < kWidth && m_in[y][x];
    }

private:
    // The braces clear the grid, so a pixel no block covers reads as false.
    std::array<std::array<bool, kWidth>, kHeight> m_in{};
};

constexpr uint32_t Rgb(uint8_t r, uint8_t g, uint8_t b) { return PixelFromColor({r, g, b}); }
constexpr uint32_t Grey(uint8_t v) { return Rgb(v, v, v); }
// An overlay holds the complement of the colour to be seen, since inverting it into white gives
// 255 - v per channel: yellow (255, 255, 0) shows as blue (0, 0, 255). The mask keeps the unused
// top byte 0, so results compare equal to Rgb values. Applied twice it gives the first value back,
// so it serves in both directions.
constexpr uint32_t Complement(uint32_t p) { return ~p & 0x00FFFFFFu; }

constexpr uint32_t kWhite = Grey(255);
constexpr uint32_t kBlack = Grey(0);
constexpr uint32_t kDarkGrey = Grey(63);
constexpr uint32_t kBlue = Rgb(0, 0, 255);
constexpr uint32_t kYellow = Rgb(255, 255, 0);
constexpr uint32_t kGreen = Rgb(0, 255, 0);
constexpr uint32_t kMagenta = Rgb(255, 0, 255);
constexpr uint32_t kCyan = Rgb(0, 255, 255);
constexpr uint32_t kRed = Rgb(255, 0, 0);
constexpr uint32_t kLavender = Rgb(127, 127, 255);
constexpr uint32_t kSalmon = Rgb(255, 204, 204);
constexpr uint32_t kDarkSalmon = Rgb(255, 153, 153);

std::string Where(int id, int32_t x, int32_t y) {
    return "image " + std::to_string(id) + " at (" + std::to_string(x) + ", " + std::to_string(y) + ")";
}

// Colours the lid shows: the complement of each pixel inside the lid, by position.
std::map<std::pair<int32_t, int32_t>, uint32_t> ShownColours(int id, const CPixelSet& lid) {
    // Keys are window coordinates, so the right eye's pixels keep their offset. Places outside the
    // lid have no entry, and at() on one of them would throw.
    std::map<std::pair<int32_t, int32_t>, uint32_t> shown;
    const CSurface overlay = ProgramImage(id);
    for (int32_t y = 0; y < kHeight; ++y) {
        for (int32_t x = 0; x < kWidth; ++x) {
            if (lid.Has(x, y)) shown[{x, y}] = Complement(overlay.Pixel(x, y));
        }
    }
    return shown;
}

// Pixels of one colour, each eye in its own left-eye coordinates.
std::array<PointSet, 2> PixelsOf(const CSurface& image, uint32_t pixel) {
    std::array<PointSet, 2> eyes;
    for (int32_t y = 0; y < image.Height(); ++y) {
        for (int32_t x = 0; x < image.Width(); ++x) {
            // Column 17, the gap, is skipped; otherwise it would be counted as an eighteenth
            // column of the left eye.
            if (image.Pixel(x, y) != pixel || x == kRightEye - 1) continue;
            const bool right = x >= kRightEye;
            // The shift makes the two eyes comparable: window column 26 becomes column 8 of the
            // right eye.
            eyes[right ? 1 : 0].insert({right ? x - kRightEye : x, y});
        }
    }
    return eyes;
}

// The 4-connected groups of a set of pixels.
std::vector<PointSet> Groups(PointSet pixels) {
    // A flood fill that uses up its own copy of the set: each round starts at the first pixel left
    // and takes away everything reachable from it, so the groups are never empty and share no
    // pixel.
    std::vector<PointSet> groups;
    while (!pixels.empty()) {
        PointSet group;
        std::vector<std::pair<int32_t, int32_t>> todo = {*pixels.begin()};
        while (!todo.empty()) {
            const auto p = todo.back();
            todo.pop_back();
            // The list may hold places outside the set and the same place twice. Erasing tells
            // both from a new pixel, and this is also what ends the search.
            if (!pixels.erase(p)) continue;
            group.insert(p);
            for (const auto& [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
                todo.push_back({p.first + dx, p.second + dy});
        }
        groups.push_back(group);
    }
    return groups;
}

// A plus of five pixels or a part of one: some pixel has all the others next to it.
bool IsPlusShaped(const PointSet& group) {
    // Tries each pixel as the centre, with distance counted in steps along rows and columns. Three
    // in a row pass with the middle one as centre; a 2 x 2 square fails, as its opposite corners
    // are two steps apart. An empty group gives false.
    for (const auto& [cx, cy] : group) {
        bool all = true;
        for (const auto& [x, y] : group) all = all && std::abs(x - cx) + std::abs(y - cy) <= 1;
        if (all) return true;
    }
    return false;
}

// Every image a look draws from is there, decodes, and has its size: the window's,
// 5x5 for the pupils, a row more for Salmon Pink's first lid frame; each uses no
// more colours than the palette it is drawn for, and no image is left unused.
TEST(ImageTable, EveryLooksImagesAreThereWithTheirSizes) {
    // The masks are shared by the looks and are not listed in CLookImages, so they are put in
    // first; without them the comparison at the end would report them as unused.
    std::set<int> used(kLidMasks.begin(), kLidMasks.end()), pupils;
    for (const CLook& look : kLooks) {
        const CLookImages& i = look.images;
        used.insert({i.open, i.shut, i.lidShut, i.pupil});
        used.insert(i.frames.begin(), i.frames.end());
        used.insert(i.lids.begin(), i.lids.end());
        pupils.insert(i.pupil);
    }
    const int tallFrame = kLooks[SalmonPink].images.frames[0];
    std::set<int> listed;
    for (const CImageResource& res : ProgramResources().images) {
        SCOPED_TRACE("image " + std::to_string(res.id));
        listed.insert(res.id);
        EXPECT_TRUE(res.nDepth == 16 || res.nDepth == 256);
        CSurface image;
        ASSERT_TRUE(DecodeXpm(res.xpm, image));
        // The pupil test comes first, then the one tall frame; an image that is neither must have
        // the window's size.
        const CSize want = pupils.count(res.id)  ? CSize{kPupilSize, kPupilSize}
                           : res.id == tallFrame ? CSize{kWidth, kHeight + 1}
                                                 : CSize{kWidth, kHeight};
        EXPECT_EQ(image.Width(), want.cx);
        EXPECT_EQ(image.Height(), want.cy);
        int w = 0, h = 0, colours = 0, chars = 0;
        // The first string is the XPM header: width, height, number of colours, characters per
        // pixel.
        ASSERT_EQ(std::sscanf(res.xpm[0], "%d %d %d %d", &w, &h, &colours, &chars), 4);
        EXPECT_LE(colours, res.nDepth);
        // Fewer distinct pixel values than declared colours are accepted, since a palette entry
        // may go undrawn; more are not.
        EXPECT_LE(std::set<uint32_t>(image.Pixels().begin(), image.Pixels().end()).size(),
                  static_cast<size_t>(colours));
    }
    // Set equality checks both directions: an image a look names but the table lacks, and one in
    // the table that no look uses.
    EXPECT_EQ(listed, used);
    // 128 and 200 lie just outside the ids these tests name, 129 to 199, and 131 is a hole among
    // them, so a lookup by range or by nearest id would be caught.
    for (int unknown : {0, -1, 128, 131, 200, 32822})
        EXPECT_EQ(ProgramResources().Image(unknown), nullptr) << unknown;
}

// Every pixel of a frame is decided here: in the ink set it must have the ink colour for its row,
// elsewhere the paper colour. For 138 the ring is (128, 128, 128) down to row 4 and (192, 192,
// 192) from row 5. A lastTopRow of 16 means one ink for the whole eye.
TEST(FrameImages, InkFollowsTheOutlineLidEdgesAndCrease) {
    struct Case {
        int id;
        CPixelSet ink;
        uint32_t paper;   // ground and eye white
        uint32_t inkTop;  // ink colour in rows 0 to lastTopRow
        int32_t lastTopRow;
        uint32_t inkBottom;   // ink colour below
        int32_t greySideRow;  // first of two rows whose side ink may be (180, 180, 180); 0 for none
    };
    const Case cases[] = {
        {138, {&kOutline}, kWhite, Grey(128), 4, Grey(192), 0},
        {130, {&kOutline, &kEdge1}, Grey(252), Grey(188), 16, Grey(188), 5},
        {133, {&kOutline, &kEdge2}, Grey(252), Grey(188), 16, Grey(188), 5},
        {135, {&kOutline, &kEdge3}, Grey(252), Grey(188), 16, Grey(188), 10},
        {137, {&kOutline, &kCrease}, kWhite, Grey(187), 10, Grey(119), 0},
        {150, {&kOutline}, kWhite, kBlack, 16, kBlack, 0},
        {145, {&kOutline, &kEdge1}, kWhite, kBlack, 16, kBlack, 0},
        {146, {&kOutline, &kEdge2}, kWhite, kBlack, 16, kBlack, 0},
        {148, {&kOutline, &kEdge3}, kWhite, kBlack, 16, kBlack, 0},
        {149, {&kOutline, &kCrease}, kWhite, kBlack, 16, kBlack, 0},
        {166, {&kOutline}, kWhite, kBlack, 4, Grey(128), 0},
        // Black down to the lid edge's rows, which takes the edge in.
        {199, {&kOutline, &kEdge1}, kWhite, kBlack, 4, Grey(128), 0},
        {198, {&kOutline, &kEdge2}, kWhite, kBlack, 6, Grey(128), 0},
        {197, {&kOutline, &kEdge3}, kWhite, kBlack, 11, Grey(128), 0},
        {196, {&kOutline, &kCrease}, kWhite, kBlack, 16, kBlack, 0},
    };
    for (const Case& c : cases) {
        const CSurface image = ProgramImage(c.id);
        // One count for each eye of the ink pixels that hold the darker side grey.
        int sideGreys[2] = {0, 0};
        for (int32_t y = 0; y < image.Height(); ++y) {
            for (int32_t x = 0; x < image.Width(); ++x) {
                const uint32_t p = image.Pixel(x, y);
                if (!c.ink.Has(x, y)) {
                    EXPECT_EQ(p, c.paper) << Where(c.id, x, y);  // also the hidden bottom row of 199
                    continue;
                }
                const int32_t ex = x < kRightEye ? x : x - kRightEye;
                // Columns 0 to 3 and 13 to 16, the parts where the lid edges are shifted by a row.
                const bool side = ex <= 3 || ex >= 13;
                // The darker grey is allowed, not demanded, at a given pixel; the counts after the
                // loops demand that it turns up.
                if (c.greySideRow != 0 && p == Grey(180) && side &&
                    (y == c.greySideRow || y == c.greySideRow + 1)) {
                    ++sideGreys[x < kRightEye ? 0 : 1];
                    continue;
                }
                EXPECT_EQ(p, y <= c.lastTopRow ? c.inkTop : c.inkBottom) << Where(c.id, x, y);
            }
        }
        if (c.greySideRow == 0) continue;
        for (int eye : {0, 1}) {
            // In image 130 the ring offers four such places per eye, columns 1 and 15 of row 5 and
            // 0 and 16 of row 6, so at most one of them may keep the normal ink.
            EXPECT_GE(sideGreys[eye], 3) << "image " << c.id << " eye " << eye;
            EXPECT_LE(sideGreys[eye], 4) << "image " << c.id << " eye " << eye;
        }
    }
}

// MERGEPAINT ORs the inverted mask into the picture. On the lid, ~4 gives 251, which turns paper
// of 252 or 255 into 255, ready for the overlay. Elsewhere ~252 gives 3, which sets just the two
// low bits. There is no mask for the shut lid.
TEST(LidMasks, NearBlackExactlyOnTheirLid) {
    const std::pair<int, CPixelSet> cases[] = {{129, {&kLid1}}, {132, {&kLid2}}, {134, {&kLid3}}};
    for (const auto& [id, lid] : cases) {
        const CSurface mask = ProgramImage(id);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                EXPECT_EQ(mask.Pixel(x, y), lid.Has(x, y) ? Grey(4) : Grey(252)) << Where(id, x, y);
            }
        }
    }
}

TEST(LidOverlays, BlackOutsideTheirLidAndTheLookColoursInside) {
    struct Case {
        int id;
        // Outside this area the overlay must be black, because inverting with 0 changes nothing.
        // An empty list therefore asks for an overlay that is black throughout, as for 172.
        CPixelSet lid;
        // The colours as seen, not as stored. A pixel outside the list fails, but a listed colour
        // that is not used goes unnoticed here; the tests of the single lids look at where the
        // colours are.
        std::set<uint32_t> shown;
    };
    const std::set<uint32_t> sky = {kDarkGrey, kBlue, kYellow};
    const std::set<uint32_t> starrySky = {kDarkGrey, kBlue, kYellow, kGreen, kMagenta, kCyan, kRed};
    const Case cases[] = {
        {178, {&kLid1}, {kDarkGrey}},  // the top rim only
        {179, {&kLid2}, sky},
        {180, {&kLid3}, starrySky},
        {181, {&kShutLid}, starrySky},
        {186, {&kLid1}, {kLavender}},
        {187, {&kLid2}, {kLavender, kYellow}},
        {185, {&kLid3}, {kLavender, kYellow}},
        {184, {&kShutLid}, {kLavender, kYellow}},
        {169, {&kLid1}, {kSalmon, kDarkSalmon}},
        {170, {&kLid2}, {kSalmon, kDarkSalmon}},
        {171, {&kLid3}, {kSalmon, kDarkSalmon}},
        {173, {&kShutLid}, {kSalmon, kDarkSalmon}},
        {172, {}, {}},
    };
    for (const Case& c : cases) {
        const CSurface overlay = ProgramImage(c.id);
        for (int32_t y = 0; y < kHeight; ++y) {
            for (int32_t x = 0; x < kWidth; ++x) {
                const uint32_t p = overlay.Pixel(x, y);
                if (c.lid.Has(x, y)) {
                    EXPECT_TRUE(c.shown.count(Complement(p))) << Where(c.id, x, y) << " holds " << p;
                } else {
                    EXPECT_EQ(p, kBlack) << Where(c.id, x, y);
                }
            }
        }
    }
}

// Each closing frame of the starry looks shows as much of the shut lid as its lid
// area covers.
TEST(LidOverlays, FramesShowTheirPartOfTheShutLid) {
    for (Appearance look : {StarryNight, Star}) {
        const std::array<int, 3>& frameIds = kLooks[look].images.lids;
        const CSurface shut = ProgramImage(kLooks[look].images.lidShut);
        for (size_t k = 0; k < frameIds.size(); ++k) {
            // The frame ids and kLids run in the same order. The loop has three rounds, so the
            // shut shape at index 3 is not reached.
            const CPixelSet lid{kLids[k]};
            const CSurface overlay = ProgramImage(frameIds[k]);
            for (int32_t y = 0; y < kHeight; ++y) {
                for (int32_t x = 0; x < kWidth; ++x) {
                    if (!lid.Has(x, y)) continue;
                    // Stored pixels are compared directly; equal complements show equal colours.
                    // What is tested on the shut lid thus also holds for the part a closing frame
                    // shows.
                    EXPECT_EQ(overlay.Pixel(x, y), shut.Pixel(x, y)) << Where(frameIds[k], x, y);
                }
            }
        }
    }
}

TEST(StarryNightLid, DarkRimYellowStarAndSmallColouredStars) {
    const auto shown = ShownColours(181, CPixelSet{&kShutLid});
    for (const auto& [at, colour] : shown) {
        const auto [x, y] = at;
        const int32_t ex = x < kRightEye ? x : x - kRightEye;
        // Rows 1 to 3 of this rim are exactly kLid1, which is why overlay 178 shows dark grey
        // alone. The two pixels in row 4 first appear with kLid2.
        const bool rim = y <= 2 || (y == 3 && (ex == 3 || ex == 13)) || (y == 4 && (ex == 2 || ex == 14));
        // A plus of five pixels centred on (10, 4), in both eyes.
        const bool star = (ex == 10 && y >= 3 && y <= 5) || (y == 4 && ex >= 9 && ex <= 11);
        if (rim) {
            EXPECT_EQ(colour, kDarkGrey) << Where(181, x, y);
        } else if (star) {
            EXPECT_EQ(colour, kYellow) << Where(181, x, y);
        } else {
            EXPECT_NE(colour, kDarkGrey) << Where(181, x, y);
            EXPECT_NE(colour, kYellow) << Where(181, x, y);
        }
    }

    // The small stars: plus-shaped groups of up to five pixels, every colour used,
    // not in the same places in the two eyes, and some of them in frame 3 already.
    const CSurface shut = ProgramImage(181);
    const CSurface frame3 = ProgramImage(180);
    int inFrame3 = 0;
    PointSet left, right;
    for (uint32_t colour : {kGreen, kMagenta, kCyan, kRed}) {
        // Scanning the whole image is enough without asking for the lid: outside it the overlay is
        // black, which stands for white and so matches none of the four colours.
        const auto eyes = PixelsOf(shut, Complement(colour));
        // A colour may be missing from one eye, but not from both.
        EXPECT_FALSE(eyes[0].empty() && eyes[1].empty()) << "no star of colour " << colour;
        for (const auto& pixels : eyes) {
            for (const auto& group : Groups(pixels)) {
                EXPECT_TRUE(IsPlusShaped(group)) << "colour " << colour << " near " << group.begin()->first
                                                 << ", " << group.begin()->second;
            }
        }
        for (const auto& pixels : PixelsOf(frame3, Complement(colour)))
            inFrame3 += static_cast<int>(pixels.size());
        left.insert(eyes[0].begin(), eyes[0].end());
        right.insert(eyes[1].begin(), eyes[1].end());
    }
    EXPECT_GT(inFrame3, 0);
    // Positions are compared without their colours, so eyes with stars in the same places would
    // fail even if the colours differed.
    EXPECT_NE(left, right);
}

TEST(StarLid, BigStarRisesAsTheLidComesDown) {
    const auto star = PixelsOf(ProgramImage(184), Complement(kYellow));
    EXPECT_EQ(star[0], star[1]);
    ASSERT_FALSE(star[0].empty());
    // Both start outside the image, so the first pixel replaces them.
    int32_t top = kHeight, bottom = -1;
    for (const auto& [x, y] : star[0]) {
        top = std::min(top, y);
        bottom = std::max(bottom, y);
        // The mirror axis is column 8, the middle of columns 0 to 16: 7 pairs with 9, and 8 with
        // itself.
        EXPECT_TRUE(star[0].count({16 - x, y})) << "not symmetric at " << x << ", " << y;
    }
    EXPECT_EQ(top, 4);
    EXPECT_EQ(bottom, 12);
    EXPECT_TRUE(star[0].count({8, 8}));  // it fills the middle of the eye

    // The second lid covers row 4 from side to side but row 5 only at columns 2 to 3 and 13 to 14,
    // so of a star that begins at row 4 just its tip is out.
    const PointSet topPoint = {{8, 4}};
    const auto frame2 = PixelsOf(ProgramImage(187), Complement(kYellow));
    EXPECT_EQ(frame2[0], topPoint);
    EXPECT_EQ(frame2[1], topPoint);
    for (const auto& eye : PixelsOf(ProgramImage(185), Complement(kYellow))) {
        int32_t lowest = -1;
        for (const auto& p : eye) lowest = std::max(lowest, p.second);
        // The third lid ends at row 10 in the middle, which cuts off the star's last two rows, 11
        // and 12. An eye without any star would leave -1 and fail as well.
        EXPECT_EQ(lowest, 10);
    }
}

TEST(SalmonPinkLid, DarkerAlongTheLowerEdgeAndTheRightSide) {
    const int ids[] = {169, 170, 171, 173};
    for (size_t k = 0; k < kLids.size(); ++k) {
        const CPixelSet lid{kLids[k]};
        const auto shown = ShownColours(ids[k], lid);
        for (const auto& [at, colour] : shown) {
            const auto [x, y] = at;
            // A pixel with lid both below it and to its right is inside and may have either
            // salmon; the rest form the shaded border. In row 1, column 10 has lid below but none
            // at column 11, so it must be dark.
            if (lid.Has(x, y + 1) && lid.Has(x + 1, y)) continue;
            EXPECT_EQ(colour, kDarkSalmon) << Where(ids[k], x, y);
        }
        // (6, 1) has lid below and to the right in all four shapes. Asking for the light colour
        // there keeps a lid that is dark all over from passing.
        EXPECT_EQ(shown.at({6, 1}), kSalmon) << ids[k];
        EXPECT_EQ(shown.at({6 + kRightEye, 1}), kSalmon) << ids[k];
    }
}

TEST(Pupils, WhiteCornersAroundTheirDisc) {
    struct Case {
        int id;
        // The pupil drawn as text, one letter per pixel, top row first. Each letter used needs an
        // entry in the map below, since at() throws for an unknown one.
        std::array<const char*, 5> rows;
        std::map<char, uint32_t> colours;
    };
    const Case cases[] = {
        {151,
         {".nnn.", "nhhnn", "nhhnn", "nnnnn", ".nnn."},
         {{'.', kWhite}, {'n', Rgb(0, 0, 128)}, {'h', Grey(192)}}},
        {140,
         {".bbb.", "b..gb", "b..gb", "bgggb", ".bbb."},
         {{'.', kWhite}, {'b', kBlue}, {'g', Rgb(0, 128, 0)}}},
        {175,
         {".kkk.", "khhkk", "khhkk", "kkkkk", ".kkk."},
         {{'.', kWhite}, {'k', kBlack}, {'h', Grey(192)}}},
        {139, {".kkk.", "kkkkk", "kkkkk", "kkkkk", ".kkk."}, {{'.', kWhite}, {'k', kBlack}}},
        {141,
         {".ppp.", "p..mp", "p..mp", "pmmmp", ".ppp."},
         {{'.', kWhite}, {'p', Rgb(128, 0, 128)}, {'m', kMagenta}}},
    };
    for (const Case& c : cases) {
        const CSurface pupil = ProgramImage(c.id);
        for (int32_t y = 0; y < 5; ++y) {
            for (int32_t x = 0; x < 5; ++x)
                EXPECT_EQ(pupil.Pixel(x, y), c.colours.at(c.rows[y][x])) << Where(c.id, x, y);
        }
    }
}

// Frame k copied, mask k merged, overlay k inverted in: the lid shows the overlay's
// colours and the rest of the picture keeps its colour with the two low bits set.
// The shut frame takes its overlay without a mask.
TEST(LidComposition, EachLookShowsItsLidOverTheFrame) {
    // Filled by look name, with index 0 to 2 for the closing frames and 3 for the shut one; the
    // spot checks at the end read it.
    std::map<std::string, std::array<CSurface, 4>> pictures;
    for (const CLook& look : kLooks) {
        SCOPED_TRACE(look.name);
        // Frames 1 to 3 and the shut frame, each with its overlay.
        const CLookImages& i = look.images;
        const std::array<int, 4> frames = {i.frames[0], i.frames[1], i.frames[2], i.shut};
        const std::array<int, 4> lids = {i.lids[0], i.lids[1], i.lids[2], i.lidShut};
        // These two looks have white lids; the others show their overlays' colours.
        const bool whiteLid = look.look == Monochrome || look.look == PinkSnow;
        for (size_t k = 0; k < 4; ++k) {
            const CSurface frame = ProgramImage(frames[k]);
            const CSurface overlay = ProgramImage(lids[k]);
            CSurface picture(kWidth, kHeight);
            // The copy goes first because both later steps work on what is already in the picture.
            // It takes kHeight rows, so the extra row of Salmon Pink's first frame stays out.
            BitBlt(picture, 0, 0, kWidth, kHeight, frame, 0, 0, SRCCOPY);
            // The mask has to come before the overlay: it makes the lid area pure white, and only
            // from 255 does the inversion give the overlay's exact complement. The shut frame
            // skips this step, so its own paper must already be 255 under the lid.
            if (k < 3) BitBlt(picture, 0, 0, kWidth, kHeight, ProgramImage(kLidMasks[k]), 0, 0, MERGEPAINT);
            BitBlt(picture, 0, 0, kWidth, kHeight, overlay, 0, 0, SRCINVERT);
            const CPixelSet lid{kLids[k]};
            for (int32_t y = 0; y < kHeight; ++y) {
                for (int32_t x = 0; x < kWidth; ++x) {
                    const uint32_t p = picture.Pixel(x, y);
                    if (lid.Has(x, y)) {
                        // A white lid needs an overlay that is black there as well, as 255
                        // inverted with 0 stays 255.
                        EXPECT_EQ(p, whiteLid ? kWhite : Complement(overlay.Pixel(x, y)))
                            << Where(lids[k], x, y);
                    } else {
                        // The mask's ~252 = 3 raises near-white 252 to 255 and black to 3. The
                        // shut picture had no mask and must match its frame exactly.
                        EXPECT_EQ(p, k < 3 ? frame.Pixel(x, y) | Grey(3) : frame.Pixel(x, y))
                            << Where(frames[k], x, y);
                    }
                }
            }
            pictures[look.name][k] = picture;
        }
    }

    struct Spot {
        const char* look;
        int frame;  // 1 to 3, or 4 for shut
        int32_t x, y;
        uint32_t colour;
    };
    // Fixed colours, worked out apart from the images read above. Grey(3) is black edge ink with
    // its low bits set, and Grey(191) is 188 | 3; the shut frame's Grey(119) is the crease as
    // drawn.
    const Spot spots[] = {
        {"StarryNight", 1, 8, 1, kDarkGrey},
        {"StarryNight", 2, 8, 4, kBlue},
        {"StarryNight", 2, 28, 3, kYellow},
        {"StarryNight", 4, 8, 9, kBlue},
        {"StarryNight", 4, 8, 16, Grey(119)},
        {"StarryNight", 1, 8, 8, kWhite},  // near-white eye white below the lid
        {"Star", 2, 8, 4, kYellow},
        {"Star", 3, 2, 6, kLavender},
        {"Star", 4, 26, 8, kYellow},
        {"SalmonPink", 3, 7, 6, kSalmon},
        {"SalmonPink", 1, 8, 3, Grey(3)},
        {"Monochrome", 3, 8, 9, kWhite},
        {"PinkSnow", 4, 8, 8, kWhite},
        {"PinkSnow", 2, 2, 6, Grey(191)},
    };
    for (const Spot& s : spots) {
        // Frames count from 1 here and from 0 in the array. A name that is not a look's would
        // silently add an entry of empty surfaces, so the spellings must match.
        EXPECT_EQ(pictures[s.look][s.frame - 1].Pixel(s.x, s.y), s.colour)
            << s.look << " frame " << s.frame << " at " << s.x << ", " << s.y;
    }
}

TEST(DecodeXpm, ReadsColoursAndPixels) {
    // Three wide, two high, two colours, one character per pixel. The list has no nullptr at its
    // end, so the decoder has to stop after the 1 + 2 + 2 strings its header announces. The
    // mixed-case digits check that both cases are read.
    const char* const xpm[] = {"3 2 2 1", "a c #0a0B0c", "b c #FFFFFF", "aba", "bba"};
    CSurface image;
    ASSERT_TRUE(DecodeXpm(xpm, image));
    ASSERT_EQ(image.Width(), 3);
    ASSERT_EQ(image.Height(), 2);
    const uint32_t a = Rgb(10, 11, 12), b = kWhite;
    // Pixels are stored row by row from the top, "aba" and then "bba".
    EXPECT_EQ(image.Pixels(), (std::vector<uint32_t>{a, b, a, b, b, a}));
}

TEST(DecodeXpm, RejectsMalformedDataAndLeavesTheSurface) {
    // Each list ends with nullptr, which the decoder takes as the end of the data.
    const std::vector<std::vector<const char*>> cases = {
        {nullptr},
        {"", nullptr},
        {"2 1 1", ". c #FFFFFF", "..", nullptr},
        {"2 1 1 1 0", ". c #FFFFFF", "..", nullptr},
        {"2 1 1 1 ", ". c #FFFFFF", "..", nullptr},
        {" 2 1 1 1", ". c #FFFFFF", "..", nullptr},
        {"2 x 1 1", ". c #FFFFFF", "..", nullptr},
        {"-2 1 1 1", ". c #FFFFFF", "..", nullptr},
        {"0 1 1 1", ". c #FFFFFF", nullptr},
        {"2 0 1 1", ". c #FFFFFF", nullptr},
        {"2 1 0 1", "..", nullptr},
        {"2 1 1 2", ". c #FFFFFF", "....", nullptr},
        {"5000 1 1 1", ". c #FFFFFF", nullptr},
        {"99999999999999999999 1 1 1", ". c #FFFFFF", nullptr},
        {"2 1 300 1", ". c #FFFFFF", nullptr},
        {"2 1 1 1", ". c FFFFFF", "..", nullptr},
        {"2 1 1 1", ". c #FFFFF", "..", nullptr},
        {"2 1 1 1", ". c #FFFFFFF", "..", nullptr},
        {"2 1 1 1", ". c #GGFFFF", "..", nullptr},
        {"2 1 1 1", ". c white", "..", nullptr},
        {"2 1 1 1", ". m #FFFFFF", "..", nullptr},
        {"2 1 1 1", "", "..", nullptr},
        {"2 1 1 1", ".", "..", nullptr},
        {"2 1 2 1", ". c #FFFFFF", ". c #000000", "..", nullptr},
        {"2 1 2 1", ". c #FFFFFF", nullptr},
        {"2 1 1 1", ". c #FFFFFF", ".", nullptr},
        {"2 1 1 1", ". c #FFFFFF", "...", nullptr},
        {"2 1 1 1", ". c #FFFFFF", ".x", nullptr},
        {"2 2 1 1", ". c #FFFFFF", "..", nullptr},
    };
    for (const auto& xpm : cases) {
        // A surface with known content, so that a decoder that resizes or writes before it has
        // checked everything is noticed.
        CSurface image(1, 1, 0x123456);
        // The message guards against the first list, which has a nullptr as its single entry:
        // there is no second string to print, and a null one must not be streamed.
        EXPECT_FALSE(DecodeXpm(xpm.data(), image))
            << (xpm[0] ? xpm[0] : "(null)") << " / " << (xpm.size() > 1 && xpm[1] ? xpm[1] : "(null)");
        EXPECT_EQ(image, CSurface(1, 1, 0x123456));
    }
    CSurface image;
    // Here the list itself is missing, unlike the first case above, which is a list that ends at
    // once.
    EXPECT_FALSE(DecodeXpm(nullptr, image));
}

}  // namespace

// The display scale: where it comes from and how screen pixels and the
// program's pixels turn into each other.
#include "platform/framework/scale.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

// The scale is dpi over 96, rounded with halves going up and held to 1 through 8: 239 / 96 is
// about 2.49 and gives 2, while 240 / 96 is exactly 2.5 and gives 3. Zero, negative and NaN inputs
// fall back to 1.
TEST(DisplayScale, FromDpiRoundsToTheNearestWholeScale) {
    const struct {
        double dpi;
        int32_t scale;
    } cases[] = {
        {96, 1},  {72, 1},  {0, 1},   {-96, 1}, {NAN, 1}, {119.9, 1}, {144, 2},
        {192, 2}, {239, 2}, {240, 3}, {288, 3}, {768, 8}, {1e9, 8},   {INFINITY, 8},
    };
    for (const auto& c : cases) EXPECT_EQ(ScaleFromDpi(c.dpi), c.scale) << c.dpi;
}

// Zero marks refused text; it cannot be mistaken for a scale, since accepted ones run from 1 to 8.
// Out-of-range numbers are refused here, not clamped as a dpi is.
TEST(DisplayScale, ParsesOnlyAWholeNumberInRange) {
    const struct {
        const char* text;
        int32_t scale;
    } cases[] = {
        {"1", 1},
        {"2", 2},
        {"8", 8},
        {"0", 0},
        {"9", 0},
        {"-2", 0},
        {"2x", 0},
        {"", 0},
        {"x", 0},
        {"1.5", 0},
        {"99999999999999999999", 0},
        {nullptr, 0},
        // Digits alone: what strtol would let through is refused too.
        {" 2", 0},
        {"2 ", 0},
        {"+3", 0},
        {"\t4", 0},
        {"02", 2},
    };
    for (const auto& c : cases) EXPECT_EQ(ParseDisplayScale(c.text), c.scale) << (c.text ? c.text : "null");
}

// Here 0 means the text is no number, so "0" itself must give 1. Blanks around the number are
// accepted, unlike in ParseDisplayScale.
TEST(DisplayScale, ReadsDotsPerInchOnlyAsADecimalNumber) {
    // Too large for a double, yet still a plain decimal, so it clamps to 8; "1e400" is refused for
    // its exponent.
    const std::string longNumber(400, '9');
    const std::string tinyNumber = "0." + std::string(400, '0') + "1";
    const struct {
        const char* text;
        int32_t scale;
    } cases[] = {
        {"96", 1},
        {"192", 2},
        {"143.99", 1},
        {"144.0", 2},
        {" 240\t", 3},
        {"0", 1},
        {"100000", 8},
        {longNumber.c_str(), 8},
        {tinyNumber.c_str(), 1},
        // Not numbers of dots: ignored, the caller's to say so.
        {"1e400", 0},
        {"1e2", 0},
        {"-96", 0},
        {"+192", 0},
        {"192dpi", 0},
        {"192.", 0},
        {".5", 0},
        {"inf", 0},
        {"nan", 0},
        {"", 0},
        {nullptr, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ScaleFromDpiText(c.text), c.scale) << (c.text ? std::string(c.text).substr(0, 20) : "null");
}

// ToUnits rounds down and ToUnitsUp rounds up, below zero too: -3 / 2 is -1.5, giving -2 and -1.
// Plain integer division would put -1 in block 0.
TEST(DisplayScale, ScreenPixelsFallInTheBlockTheyBelongTo) {
    const CDisplayScale two{2};
    const struct {
        int32_t device, units, unitsUp;
    } cases[] = {{0, 0, 0},
                 {1, 0, 1},
                 {2, 1, 1},
                 {3, 1, 2},
                 {-1, -1, 0},
                 {-2, -1, -1},
                 {-3, -2, -1},
                 {INT32_MIN, INT32_MIN / 2, INT32_MIN / 2},
                 {INT32_MAX, INT32_MAX / 2, INT32_MAX / 2 + 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(two.ToUnits(c.device), c.units) << c.device;
        EXPECT_EQ(two.ToUnitsUp(c.device), c.unitsUp) << c.device;
    }
    // A window's rectangle covers every screen pixel it has.
    EXPECT_EQ(two.RectToUnits({101, 51, 501, 350}), (CRect{50, 25, 251, 175}));
    // An area keeps only the blocks wholly inside it.
    EXPECT_EQ(CDisplayScale{3}.AreaToUnits({0, 0, 1024, 768}), (CRect{0, 0, 341, 256}));
    // Left and top round up, right and bottom round down: 1025 / 2 becomes 513, 2945 / 2 becomes
    // 1472.
    EXPECT_EQ(two.AreaToUnits({1025, -3, 2945, 1081}), (CRect{513, -1, 1472, 540}));
}

TEST(DisplayScale, ProgramPixelsGoBackWhereTheyCameFromAndStayWithin32Bits) {
    const CDisplayScale three{3};
    // Only this direction is exact; screen pixels inside a block lose their offset.
    for (int32_t u : {0, 1, -1, 341, -700}) EXPECT_EQ(three.ToUnits(three.ToDevice(u)), u) << u;
    EXPECT_EQ(three.RectToDevice({1, 2, 36, 19}), (CRect{3, 6, 108, 57}));
    // Three times either limit overflows 32 bits, so the result stops at that limit.
    EXPECT_EQ(three.ToDevice(INT32_MAX), INT32_MAX);
    EXPECT_EQ(three.ToDevice(INT32_MIN), INT32_MIN);
    const CDisplayScale one{};
    for (int32_t v : {0, 7, -7, INT32_MAX, INT32_MIN}) {
        EXPECT_EQ(one.ToUnits(v), v);
        EXPECT_EQ(one.ToUnitsUp(v), v);
        EXPECT_EQ(one.ToDevice(v), v);
    }
}

}  // namespace

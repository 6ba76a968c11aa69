// The five looks in one table: the name tests and tools call each by, the menu
// commands that pick it in either language, and the images its eyes are drawn
// from, by resource number.
#pragma once

#include <array>
#include <cstdint>

#include "platform/framework/types.h"
#include "res/resource.h"

enum Appearance : int32_t {
    StarryNight = 0,
    Star = 1,
    SalmonPink = 2,
    Monochrome = 3,
    PinkSnow = 4,
};
inline constexpr int32_t kLookCount = 5;

struct CLookImages {
    int open;
    std::array<int, 3> frames;  // lid frames 1 to 3
    int shut;
    std::array<int, 3> lids;  // the overlays of lid frames 1 to 3
    int lidShut;
    int pupil;
};

struct CLook {
    Appearance look;
    const char* name;
    UINT idEnglish;  // the commands of the Appearance menu
    UINT idJapanese;
    CLookImages images;
};

// By Appearance value.
inline constexpr CLook kLooks[kLookCount] = {
    {StarryNight,
     "StarryNight",
     ID_LOOK_STARRYNIGHT,
     ID_LOOK_STARRYNIGHT_JP,
     {138, {130, 133, 135}, 137, {178, 179, 180}, 181, 151}},
    {Star, "Star", ID_LOOK_STAR, ID_LOOK_STAR_JP, {138, {130, 133, 135}, 137, {186, 187, 185}, 184, 140}},
    {SalmonPink,
     "SalmonPink",
     ID_LOOK_SALMONPINK,
     ID_LOOK_SALMONPINK_JP,
     {166, {199, 198, 197}, 196, {169, 170, 171}, 173, 175}},
    {Monochrome,
     "Monochrome",
     ID_LOOK_MONOCHROME,
     ID_LOOK_MONOCHROME_JP,
     {150, {145, 146, 148}, 149, {172, 172, 172}, 172, 139}},
    {PinkSnow,
     "PinkSnow",
     ID_LOOK_PINKSNOW,
     ID_LOOK_PINKSNOW_JP,
     {138, {130, 133, 135}, 137, {172, 172, 172}, 172, 141}},
};

// The masks of lid frames 1 to 3, which every look shares.
inline constexpr std::array<int, 3> kLidMasks = {129, 132, 134};

// Whether n is the number of a look (as a settings file or a member may hold any).
constexpr bool IsLook(int32_t n) { return n >= 0 && n < kLookCount; }

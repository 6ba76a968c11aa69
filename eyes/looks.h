// The looks in one table: the name tests and tools call each by, the menu
// commands and texts that pick it in either language, and the images its eyes
// are drawn from.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "platform/framework/types.h"
#include "res/resource.h"

enum Appearance : int32_t {
    StarryNight = 0,
    Star = 1,
    SalmonPink = 2,
    Monochrome = 3,
    PinkSnow = 4,
};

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
    const char* english;  // the menu's texts, "&&" for an ampersand
    const char* japanese;
    int32_t menuRow;  // the row of the Appearance menu, which lists the looks by name
    CLookImages images;
};

// By Appearance value. A new look is a row here (and its images in res/).
inline constexpr CLook kLooks[] = {
    {StarryNight,
     "StarryNight",
     ID_LOOK_STARRYNIGHT,
     ID_LOOK_STARRYNIGHT_JP,
     "Starry Night",
     "星空",
     4,
     {IDB_EYES_OPEN,
      {IDB_EYES_FRAME1, IDB_EYES_FRAME2, IDB_EYES_FRAME3},
      IDB_EYES_SHUT,
      {IDB_STARRY_LID1, IDB_STARRY_LID2, IDB_STARRY_LID3},
      IDB_STARRY_LIDSHUT,
      IDB_PUPIL_STARRYNIGHT}},
    {Star,
     "Star",
     ID_LOOK_STAR,
     ID_LOOK_STAR_JP,
     "Star",
     "星",
     3,
     {IDB_EYES_OPEN,
      {IDB_EYES_FRAME1, IDB_EYES_FRAME2, IDB_EYES_FRAME3},
      IDB_EYES_SHUT,
      {IDB_STAR_LID1, IDB_STAR_LID2, IDB_STAR_LID3},
      IDB_STAR_LIDSHUT,
      IDB_PUPIL_STAR}},
    {SalmonPink,
     "SalmonPink",
     ID_LOOK_SALMONPINK,
     ID_LOOK_SALMONPINK_JP,
     "Salmon Pink",
     "サーモンピンク",
     2,
     {IDB_SALMON_OPEN,
      {IDB_SALMON_FRAME1, IDB_SALMON_FRAME2, IDB_SALMON_FRAME3},
      IDB_SALMON_SHUT,
      {IDB_SALMON_LID1, IDB_SALMON_LID2, IDB_SALMON_LID3},
      IDB_SALMON_LIDSHUT,
      IDB_PUPIL_SALMONPINK}},
    {Monochrome,
     "Monochrome",
     ID_LOOK_MONOCHROME,
     ID_LOOK_MONOCHROME_JP,
     "Monochrome",
     "モノクロ",
     0,
     {IDB_MONO_OPEN,
      {IDB_MONO_FRAME1, IDB_MONO_FRAME2, IDB_MONO_FRAME3},
      IDB_MONO_SHUT,
      {IDB_PLAIN_LID, IDB_PLAIN_LID, IDB_PLAIN_LID},
      IDB_PLAIN_LID,
      IDB_PUPIL_MONOCHROME}},
    {PinkSnow,
     "PinkSnow",
     ID_LOOK_PINKSNOW,
     ID_LOOK_PINKSNOW_JP,
     "Pink && Snow",
     "ピンク && スノー",
     1,
     {IDB_EYES_OPEN,
      {IDB_EYES_FRAME1, IDB_EYES_FRAME2, IDB_EYES_FRAME3},
      IDB_EYES_SHUT,
      {IDB_PLAIN_LID, IDB_PLAIN_LID, IDB_PLAIN_LID},
      IDB_PLAIN_LID,
      IDB_PUPIL_PINKSNOW}},
};
inline constexpr int32_t kLookCount = static_cast<int32_t>(std::size(kLooks));

// The masks of lid frames 1 to 3, which every look shares.
inline constexpr std::array<int, 3> kLidMasks = {IDB_LIDMASK1, IDB_LIDMASK2, IDB_LIDMASK3};

// Whether n is the number of a look (as a settings file or a member may hold any).
constexpr bool IsLook(int32_t n) { return n >= 0 && n < kLookCount; }

// Whether id is a command of the Appearance menu, in either language. Apart from
// LookOfCommand so that constant expressions need no pointer comparison, which
// the sanitizers' checks take out of constant evaluation.
constexpr bool IsLookCommand(UINT id) {
    for (const CLook& look : kLooks)
        if (look.idEnglish == id || look.idJapanese == id) return true;
    return false;
}

// The look a command of the Appearance menu picks, in either language.
constexpr const CLook* LookOfCommand(UINT id) {
    for (const CLook& look : kLooks)
        if (look.idEnglish == id || look.idJapanese == id) return &look;
    return nullptr;
}

// The table is indexed by Appearance value, and every row of the Appearance menu
// names one look.
static_assert([] {
    std::array<int, std::size(kLooks)> rows{};
    for (const CLook& look : kLooks) {
        if (look.look != &look - kLooks) return false;
        if (look.menuRow < 0 || look.menuRow >= kLookCount || rows[static_cast<size_t>(look.menuRow)]++ != 0)
            return false;
    }
    return true;
}());

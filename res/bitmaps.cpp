// The program's images, built in. Each is XPM text so that a change to the artwork
// reads as a picture in a review; nDepth is the palette size the image is drawn for.
// A file is named by its image's number.
#include "res/bitmaps/129.xpm"
#include "res/bitmaps/130.xpm"
#include "res/bitmaps/132.xpm"
#include "res/bitmaps/133.xpm"
#include "res/bitmaps/134.xpm"
#include "res/bitmaps/135.xpm"
#include "res/bitmaps/137.xpm"
#include "res/bitmaps/138.xpm"
#include "res/bitmaps/139.xpm"
#include "res/bitmaps/140.xpm"
#include "res/bitmaps/141.xpm"
#include "res/bitmaps/145.xpm"
#include "res/bitmaps/146.xpm"
#include "res/bitmaps/148.xpm"
#include "res/bitmaps/149.xpm"
#include "res/bitmaps/150.xpm"
#include "res/bitmaps/151.xpm"
#include "res/bitmaps/166.xpm"
#include "res/bitmaps/169.xpm"
#include "res/bitmaps/170.xpm"
#include "res/bitmaps/171.xpm"
#include "res/bitmaps/172.xpm"
#include "res/bitmaps/173.xpm"
#include "res/bitmaps/175.xpm"
#include "res/bitmaps/178.xpm"
#include "res/bitmaps/179.xpm"
#include "res/bitmaps/180.xpm"
#include "res/bitmaps/181.xpm"
#include "res/bitmaps/184.xpm"
#include "res/bitmaps/185.xpm"
#include "res/bitmaps/186.xpm"
#include "res/bitmaps/187.xpm"
#include "res/bitmaps/196.xpm"
#include "res/bitmaps/197.xpm"
#include "res/bitmaps/198.xpm"
#include "res/bitmaps/199.xpm"
#include "res/resource.h"
#include "res/tables.h"

std::span<const CImageResource> ProgramImages() {
    static constexpr CImageResource images[] = {
        // Lid masks 1 to 3, shared by every look.
        {IDB_LIDMASK1, 256, bmp_129},
        {IDB_LIDMASK2, 256, bmp_132},
        {IDB_LIDMASK3, 256, bmp_134},
        // Eyes of Starry Night, Star and Pink & Snow: open, lid frames 1 to 3, shut.
        {IDB_EYES_OPEN, 16, bmp_138},
        {IDB_EYES_FRAME1, 256, bmp_130},
        {IDB_EYES_FRAME2, 256, bmp_133},
        {IDB_EYES_FRAME3, 256, bmp_135},
        {IDB_EYES_SHUT, 256, bmp_137},
        // Monochrome eyes.
        {IDB_MONO_OPEN, 16, bmp_150},
        {IDB_MONO_FRAME1, 16, bmp_145},
        {IDB_MONO_FRAME2, 16, bmp_146},
        {IDB_MONO_FRAME3, 16, bmp_148},
        {IDB_MONO_SHUT, 16, bmp_149},
        // Salmon Pink eyes.
        {IDB_SALMON_OPEN, 16, bmp_166},
        {IDB_SALMON_FRAME1, 16, bmp_199},
        {IDB_SALMON_FRAME2, 16, bmp_198},
        {IDB_SALMON_FRAME3, 16, bmp_197},
        {IDB_SALMON_SHUT, 16, bmp_196},
        // Lid overlays for frames 1 to 3 and shut: Starry Night, Star, Salmon Pink.
        {IDB_STARRY_LID1, 16, bmp_178},
        {IDB_STARRY_LID2, 16, bmp_179},
        {IDB_STARRY_LID3, 16, bmp_180},
        {IDB_STARRY_LIDSHUT, 16, bmp_181},
        {IDB_STAR_LID1, 16, bmp_186},
        {IDB_STAR_LID2, 16, bmp_187},
        {IDB_STAR_LID3, 16, bmp_185},
        {IDB_STAR_LIDSHUT, 16, bmp_184},
        {IDB_SALMON_LID1, 256, bmp_169},
        {IDB_SALMON_LID2, 256, bmp_170},
        {IDB_SALMON_LID3, 256, bmp_171},
        {IDB_SALMON_LIDSHUT, 256, bmp_173},
        // The overlay of Monochrome and Pink & Snow, for every frame.
        {IDB_PLAIN_LID, 16, bmp_172},
        // Pupils: Starry Night, Star, Salmon Pink, Monochrome, Pink & Snow.
        {IDB_PUPIL_STARRYNIGHT, 16, bmp_151},
        {IDB_PUPIL_STAR, 16, bmp_140},
        {IDB_PUPIL_SALMONPINK, 16, bmp_175},
        {IDB_PUPIL_MONOCHROME, 16, bmp_139},
        {IDB_PUPIL_PINKSNOW, 16, bmp_141},
    };
    return images;
}

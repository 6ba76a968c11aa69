// The program's images, built in. Each is XPM text so that a change to the artwork
// reads as a picture in a review; nDepth is the palette size the image is drawn for.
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
#include "res/tables.h"

std::span<const CImageResource> ProgramImages() {
    static constexpr CImageResource images[] = {
        // Lid masks 1 to 3, shared by every look.
        {129, 256, bmp_129},
        {132, 256, bmp_132},
        {134, 256, bmp_134},
        // Eyes of Starry Night, Star and Pink & Snow: open, lid frames 1 to 3, shut.
        {138, 16, bmp_138},
        {130, 256, bmp_130},
        {133, 256, bmp_133},
        {135, 256, bmp_135},
        {137, 256, bmp_137},
        // Monochrome eyes.
        {150, 16, bmp_150},
        {145, 16, bmp_145},
        {146, 16, bmp_146},
        {148, 16, bmp_148},
        {149, 16, bmp_149},
        // Salmon Pink eyes.
        {166, 16, bmp_166},
        {199, 16, bmp_199},
        {198, 16, bmp_198},
        {197, 16, bmp_197},
        {196, 16, bmp_196},
        // Lid overlays for frames 1 to 3 and shut: Starry Night, Star, Salmon Pink.
        {178, 16, bmp_178},
        {179, 16, bmp_179},
        {180, 16, bmp_180},
        {181, 16, bmp_181},
        {186, 16, bmp_186},
        {187, 16, bmp_187},
        {185, 16, bmp_185},
        {184, 16, bmp_184},
        {169, 256, bmp_169},
        {170, 256, bmp_170},
        {171, 256, bmp_171},
        {173, 256, bmp_173},
        // The overlay of Monochrome and Pink & Snow, for every frame.
        {172, 16, bmp_172},
        // Pupils: Starry Night, Star, Salmon Pink, Monochrome, Pink & Snow.
        {151, 16, bmp_151},
        {140, 16, bmp_140},
        {175, 16, bmp_175},
        {139, 16, bmp_139},
        {141, 16, bmp_141},
    };
    return images;
}

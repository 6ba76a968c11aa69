// The program's images as tests, probes and tools compare pictures with them.
#pragma once

#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "app/resources.h"
#include "platform/framework/surface.h"
#include "platform/framework/xpm.h"
#include "res/resource.h"

// A colour no image uses: put into a picture, it shows every pixel a drawing
// leaves alone.
inline constexpr uint32_t kPoison = 0x00123456;

// The program's image resource id, decoded. A test that names an image the
// program does not have is wrong itself, so that ends the run.
inline CSurface ProgramImage(int id) {
    CSurface image;
    const CImageResource* res = ProgramResources().Image(id);
    if (res == nullptr || !DecodeXpm(res->xpm, image)) {
        std::fprintf(stderr, "the program has no image %d\n", id);
        std::abort();
    }
    return image;
}

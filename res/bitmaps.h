#pragma once
#include "platform/framework/surface.h"
struct CImageResource {
    int id;
    int nDepth;
    const char* const* xpm;
};
const CImageResource* FindImageResource(int id);        // nullptr when unknown
bool DecodeXpm(const char* const* xpm, CSurface& out);  // false on malformed data

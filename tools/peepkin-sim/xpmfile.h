#pragma once

#include <string>

#include "platform/framework/region.h"
#include "platform/framework/surface.h"

// Reads a picture from an XPM file written as res/bitmaps/ writes them (a C array
// of strings, one character a pixel), where a colour may also be "None": those
// pixels are left out of the shape, which holds every other pixel. Returns false
// with a reason when the file cannot be read or is not such a picture.
bool ReadXpmFile(const std::string& path, CSurface& picture, CPixelMask& shape, std::string* error);

// The XPM subset the program's images are written in: a header "W H NCOLORS 1",
// one "K c #RRGGBB" line per colour, then H rows of W one-character keys.
#pragma once

#include "platform/framework/surface.h"

// Decodes the strings into out; false, leaving out as it was, on malformed data.
bool DecodeXpm(const char* const* xpm, CSurface& out);

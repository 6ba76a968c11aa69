#pragma once

#include <string>

#include "platform/framework/region.h"
#include "platform/framework/surface.h"

// Writes the surface as a scalable icon: an SVG of square pixel blocks on a
// square canvas as wide as the surface's longer side, the picture centred on it,
// nothing drawn around it or outside the shape (when one is given). Returns false
// with a reason when the file cannot be written.
bool WriteIconSvg(const std::string& path, const CSurface& surface, const CPixelMask* shape,
                  std::string* error);

#pragma once

#include <string>

#include "platform/framework/region.h"
#include "platform/framework/surface.h"

// Writes the surface as an RGB PNG, each pixel drawn as a scale x scale block.
// Returns false with a reason when the file cannot be written.
bool WritePng(const std::string& path, const CSurface& surface, int scale, std::string* error);

// Writes the surface as a size x size RGBA PNG: scaled by the largest whole
// factor that fits, centred, and transparent around it and outside the shape
// (when one is given).
bool WriteIconPng(const std::string& path, const CSurface& surface, const CPixelMask* shape, int size,
                  std::string* error);

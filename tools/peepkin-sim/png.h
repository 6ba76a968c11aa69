#pragma once

#include <string>

#include "platform/framework/surface.h"

// Writes the surface as an RGB PNG, each pixel drawn as a scale x scale block.
// Returns false with a reason when the file cannot be written.
bool WritePng(const std::string& path, const CSurface& surface, int scale, std::string* error);

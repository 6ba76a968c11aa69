// A 5x7 bitmap font for the sheet's labels: capitals, digits and a little
// punctuation, enough for names and coordinates.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/framework/surface.h"

constexpr int32_t kGlyphWidth = 5;
constexpr int32_t kGlyphHeight = 7;

// Draws text with each font pixel a scale x scale block, its top-left corner at
// (x, y); lower-case letters are drawn as capitals, unknown characters as blanks.
// Returns the x just after the text.
int32_t DrawText(CSurface& s, int32_t x, int32_t y, std::string_view text, int32_t scale, uint32_t colour);

// The width DrawText takes for the text.
int32_t TextWidth(std::string_view text, int32_t scale);

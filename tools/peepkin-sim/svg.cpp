/*
 * Turns a surface into SVG text, scanning each row left to right and merging neighbouring pixels
 * of equal colour into one rectangle. An empty surface is refused before the file is opened, so a
 * file already at that path keeps its contents.
 */
#include "tools/peepkin-sim/svg.h"

#include <algorithm>
#include <cstdio>
#include <fstream>

bool WriteIconSvg(const std::string& path, const CSurface& surface, const CPixelMask* shape,
                  std::string* error) {
    if (surface.IsEmpty()) {
        *error = "there is no picture to write to " + path;
        return false;
    }
    // A 5x2 surface gives side 5, left 0 and top 1, with the odd spare row going below the
    // picture.
    const int32_t side = std::max(surface.Width(), surface.Height());
    // Centring by whole pixels keeps every block on the canvas's grid.
    const int32_t left = (side - surface.Width()) / 2, top = (side - surface.Height()) / 2;
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << side << "\" height=\"" << side
        << "\" viewBox=\"0 0 " << side << " " << side << "\" shape-rendering=\"crispEdges\">\n";
    auto inside = [&](int32_t x, int32_t y) { return shape == nullptr || shape->Contains(x, y); };
    // One rectangle for each run of equal pixels in a row.
    for (int32_t y = 0; y < surface.Height(); ++y) {
        for (int32_t x = 0; x < surface.Width();) {
            if (!inside(x, y)) {
                ++x;
                continue;
            }
            const uint32_t pixel = surface.Pixel(x, y);
            // One past the run, so at least x + 1, which keeps the loop moving.
            int32_t end = x + 1;
            while (end < surface.Width() && inside(end, y) && surface.Pixel(end, y) == pixel) ++end;
            char rect[96];
            std::snprintf(rect, sizeof rect,
                          "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"1\" fill=\"#%06X\"/>\n", left + x,
                          top + y, end - x, pixel);
            out << rect;
            x = end;
        }
    }
    out << "</svg>\n";
    out.close();
    // Tested after close, which flushes, so a failed open, write or flush all end up here.
    if (!out) {
        *error = "cannot write " + path;
        return false;
    }
    return true;
}

/*
 * Turns surfaces into PNG files with libpng, either enlarged by a whole factor as RGB or centred
 * on a square RGBA icon. Both writers check the output size first, then give EncodePng a callback
 * that fills one output row at a time, so the enlarged picture is never held in memory as a whole.
 * The callbacks find the surface pixel for each output pixel by whole division. Failures return
 * false with a reason in *error, which must not be null.
 */
#include "tools/peepkin-sim/png.h"

#include <png.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The largest picture written: 16384 pixels a side and 64 Mpixels in all.
constexpr int64_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{1} << 26;

bool FitsPicture(int64_t width, int64_t height, std::string* error) {
    if (width >= 1 && height >= 1 && width <= kMaxSide && height <= kMaxSide && width * height <= kMaxPixels)
        return true;
    *error = "a picture of " + std::to_string(width) + "x" + std::to_string(height) + " pixels is too large";
    return false;
}

// Writes a width x height PNG of 3 (RGB) or 4 (RGBA) bytes a pixel; fillRow
// gives each row's bytes.
bool EncodePng(const std::string& path, int width, int height, int channels,
               const std::function<void(int y, png_byte* row)>& fillRow, std::string* error) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        *error = "cannot write " + path;
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    // An error inside libpng after this point jumps back to setjmp with a non-zero value, so this
    // one branch handles both a failed set-up and a failed write.
    if (png == nullptr || info == nullptr || setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(file);
        *error = "cannot encode " + path;
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    std::vector<png_byte> row(static_cast<size_t>(width) * channels);
    for (int y = 0; y < height; ++y) {
        fillRow(y, row.data());
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // fclose writes out what is still buffered, so a full disk may show up only here.
    const bool closed = std::fclose(file) == 0;
    if (!closed) *error = "cannot finish " + path;
    return closed;
}

}  // namespace

bool WritePng(const std::string& path, const CSurface& surface, int scale, std::string* error) {
    if (scale < 1) scale = 1;
    // The products are taken in 64 bits, so they are checked before the int products below are
    // formed.
    if (!FitsPicture(int64_t{surface.Width()} * scale, int64_t{surface.Height()} * scale, error))
        return false;
    const int width = surface.Width() * scale, height = surface.Height() * scale;
    return EncodePng(
        path, width, height, 3,
        [&](int y, png_byte* row) {
            for (int x = 0; x < width; ++x) {
                const CColor c = surface.Color(x / scale, y / scale);
                row[x * 3] = c.r;
                row[x * 3 + 1] = c.g;
                row[x * 3 + 2] = c.b;
            }
        },
        error);
}

bool WriteIconPng(const std::string& path, const CSurface& surface, const CPixelMask* shape, int size,
                  std::string* error) {
    if (!FitsPicture(size, size, error)) return false;
    const int scale = size / std::max(surface.Width(), surface.Height());
    if (surface.IsEmpty() || scale < 1) {
        *error = "the picture does not fit in " + std::to_string(size) + "x" + std::to_string(size);
        return false;
    }
    // A 10x8 picture at size 32 gets scale 32 / 10 = 3, left (32 - 30) / 2 = 1 and top (32 - 24) /
    // 2 = 4.
    const int left = (size - surface.Width() * scale) / 2, top = (size - surface.Height() * scale) / 2;
    return EncodePng(
        path, size, size, 4,
        [&](int y, png_byte* row) {
            for (int x = 0; x < size; ++x) {
                png_byte* out = &row[x * 4];
                // The sign is tested before dividing because division rounds towards zero: -1 / 3
                // is 0, which would repeat column 0 in the margin.
                const int sx = x - left < 0 ? -1 : (x - left) / scale,
                          sy = y - top < 0 ? -1 : (y - top) / scale;
                const bool inside = sx >= 0 && sy >= 0 && sx < surface.Width() && sy < surface.Height() &&
                                    (shape == nullptr || shape->Contains(sx, sy));
                const CColor c = inside ? surface.Color(sx, sy) : CColor{};
                out[0] = c.r;
                out[1] = c.g;
                out[2] = c.b;
                out[3] = inside ? 255 : 0;
            }
        },
        error);
}

// Pixel surfaces and the three raster operations.
//
// A pixel is one 32-bit word 0x00RRGGBB (in memory B, G, R, 0 on a little-endian
// machine, the layout of a 32-bit X image and of a Win32 DIB section). The raster
// operations act on whole words, so every 8-bit channel is combined bit by bit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/framework/types.h"

struct CColor {
    uint8_t r = 0;
    uint8_t g = 0;
    uint8_t b = 0;

    friend bool operator==(const CColor&, const CColor&) = default;
};

constexpr uint32_t PixelFromColor(CColor c) {
    return (uint32_t{c.r} << 16) | (uint32_t{c.g} << 8) | uint32_t{c.b};
}
constexpr CColor ColorFromPixel(uint32_t p) {
    return {static_cast<uint8_t>(p >> 16), static_cast<uint8_t>(p >> 8), static_cast<uint8_t>(p)};
}

// Which surface, and how many times it has been written: two equal stamps of a
// surface mean it holds the same pixels. Drawing that keeps track of what it
// last left on a surface, or of what it last copied from one, compares them.
struct CSurfaceStamp {
    uint64_t id = 0;
    uint64_t writes = 0;

    friend bool operator==(const CSurfaceStamp&, const CSurfaceStamp&) = default;
};

class CSurface {
public:
    CSurface() : m_id(NewId()) {}
    CSurface(int32_t width, int32_t height, uint32_t fill = 0)
        : m_nWidth(width),
          m_nHeight(height),
          m_pixels(static_cast<size_t>(width) * height, fill),
          m_id(NewId()) {}
    // A copy is another surface; an assignment is a write.
    CSurface(const CSurface& other)
        : m_nWidth(other.m_nWidth), m_nHeight(other.m_nHeight), m_pixels(other.m_pixels), m_id(NewId()) {}
    CSurface(CSurface&& other) noexcept
        : m_nWidth(other.m_nWidth),
          m_nHeight(other.m_nHeight),
          m_pixels(std::move(other.m_pixels)),
          m_id(NewId()) {
        ++other.m_nWrites;
    }
    CSurface& operator=(const CSurface& other) {
        m_nWidth = other.m_nWidth;
        m_nHeight = other.m_nHeight;
        m_pixels = other.m_pixels;
        ++m_nWrites;
        return *this;
    }
    CSurface& operator=(CSurface&& other) noexcept {
        m_nWidth = other.m_nWidth;
        m_nHeight = other.m_nHeight;
        m_pixels = std::move(other.m_pixels);
        ++m_nWrites;
        ++other.m_nWrites;
        return *this;
    }

    int32_t Width() const { return m_nWidth; }
    int32_t Height() const { return m_nHeight; }
    bool IsEmpty() const { return m_pixels.empty(); }

    uint32_t Pixel(int32_t x, int32_t y) const { return m_pixels[Index(x, y)]; }
    CColor Color(int32_t x, int32_t y) const { return ColorFromPixel(Pixel(x, y)); }
    void SetPixel(int32_t x, int32_t y, uint32_t p) {
        ++m_nWrites;
        m_pixels[Index(x, y)] = p;
    }
    const uint32_t* Row(int32_t y) const { return m_pixels.data() + Index(0, y); }
    // A row to write: counts as a write.
    uint32_t* Row(int32_t y) {
        ++m_nWrites;
        return m_pixels.data() + Index(0, y);
    }
    const std::vector<uint32_t>& Pixels() const { return m_pixels; }
    CSurfaceStamp Stamp() const { return {m_id, m_nWrites}; }

    friend bool operator==(const CSurface& a, const CSurface& b) {
        return a.m_nWidth == b.m_nWidth && a.m_nHeight == b.m_nHeight && a.m_pixels == b.m_pixels;
    }

private:
    static uint64_t NewId();
    size_t Index(int32_t x, int32_t y) const { return static_cast<size_t>(y) * m_nWidth + x; }

    int32_t m_nWidth = 0;
    int32_t m_nHeight = 0;
    std::vector<uint32_t> m_pixels;
    uint64_t m_id;
    uint64_t m_nWrites = 0;
};

// Combines the w by h rectangle of src starting at (sx, sy) into dst at (x, y)
// with SRCCOPY, MERGEPAINT or SRCINVERT, clipped to both surfaces. Returns FALSE
// for an unknown operation, which changes nothing.
BOOL BitBlt(CSurface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const CSurface& src, int32_t sx,
            int32_t sy, uint32_t rop);

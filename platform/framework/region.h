// Regions as pixel sets: the window shape is computed once, here, and each back
// end applies the resulting mask its own way.
#pragma once

#include <vector>

#include "platform/framework/types.h"

// A set of pixels within a bounding rectangle.
class CPixelMask {
public:
    CPixelMask() = default;
    explicit CPixelMask(CRect bounds);

    const CRect& Bounds() const { return m_rcBounds; }
    bool Contains(int32_t x, int32_t y) const;
    void Set(int32_t x, int32_t y);
    bool IsEmpty() const;
    // The pixels of this mask that lie in (0, 0, width, height).
    CPixelMask Clipped(int32_t width, int32_t height) const;
    // The mask as runs of set pixels, one pixel high, row by row from the top and
    // left to right: how a window system that takes rectangles is given a shape.
    std::vector<CRect> Runs() const;
    // The union of two masks.
    static CPixelMask Union(const CPixelMask& a, const CPixelMask& b);

    friend bool operator==(const CPixelMask&, const CPixelMask&) = default;

private:
    CRect m_rcBounds;
    std::vector<uint8_t> m_bits;  // one byte a pixel, row by row over the bounds
};

// A region object: empty until one of the Create calls or CombineRgn fills it.
class CRgn {
public:
    // The ellipse inscribed in the box (right and bottom outside it).
    BOOL CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
    BOOL CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom);
    // Sets this region to a combination of a and b (only RGN_OR). Returns the kind
    // of the result, or RGN_ERROR when the region cannot be made.
    int CombineRgn(const CRgn* a, const CRgn* b, int mode);

    bool IsValid() const { return m_bValid; }
    const CPixelMask& Mask() const { return m_mask; }

private:
    bool m_bValid = false;
    CPixelMask m_mask;
};

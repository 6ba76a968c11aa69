/*
 * Builds window shapes as masks with one byte a pixel, which readers take as single pixels, a
 * clipped copy or runs. A create call fills a mask from a box, and CombineRgn merges two regions
 * into one. Coordinates may start anywhere, so both access methods check the bounds first and then
 * index relative to their left top corner. A region call that fails returns before it changes
 * anything, leaving the earlier shape and validity in place.
 */
#include "platform/framework/region.h"

#include <algorithm>

#include "platform/framework/api.h"
#include "platform/framework/desktop.h"
#include "platform/framework/messages.h"

namespace {

// Regions are small (a window's shape), so sizes are bounded well inside 32 bits;
// anything larger is refused rather than allocated.
constexpr int64_t kMaxRegionPixels = int64_t{1} << 24;

// An empty box passes and an inverted one is refused. The limit itself is allowed: 4096 by 4096 is
// exactly 2^24 pixels.
bool SaneBox(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    const int64_t w = int64_t{right} - left, h = int64_t{bottom} - top;
    return w >= 0 && h >= 0 && w * h <= kMaxRegionPixels;
}

}  // namespace

// An inverted rectangle gets no bytes, where a negative width turned unsigned would ask for a huge
// count.
CPixelMask::CPixelMask(CRect bounds)
    : m_rcBounds(bounds),
      m_bits(static_cast<size_t>(std::max(0, bounds.Width())) * std::max(0, bounds.Height()), 0) {}

bool CPixelMask::Contains(int32_t x, int32_t y) const {
    if (!m_rcBounds.Contains({x, y})) return false;
    // With bounds starting at (10, 5) and 4 wide, pixel (12, 6) is byte 1 * 4 + 2 = 6.
    return m_bits[static_cast<size_t>(y - m_rcBounds.top) * m_rcBounds.Width() + (x - m_rcBounds.left)] != 0;
}

void CPixelMask::Set(int32_t x, int32_t y) {
    if (!m_rcBounds.Contains({x, y})) return;
    m_bits[static_cast<size_t>(y - m_rcBounds.top) * m_rcBounds.Width() + (x - m_rcBounds.left)] = 1;
}

bool CPixelMask::IsEmpty() const {
    return std::none_of(m_bits.begin(), m_bits.end(), [](uint8_t b) { return b != 0; });
}

CPixelMask CPixelMask::Clipped(int32_t width, int32_t height) const {
    // The result's bounds are the whole target rectangle, not the shape's own, which matters
    // because equality compares bounds too.
    CPixelMask out(CRect{0, 0, width, height});
    for (int32_t y = 0; y < height; ++y)
        for (int32_t x = 0; x < width; ++x)
            if (Contains(x, y)) out.Set(x, y);
    return out;
}

std::vector<CRect> CPixelMask::Runs() const {
    std::vector<CRect> runs;
    const CRect& b = m_rcBounds;
    for (int32_t y = b.top; y < b.bottom; ++y) {
        // The body advances x itself, by one unset pixel or by a whole run. Pixels 3, 4 and 6 set
        // in row 0 give {3, 0, 5, 1} and {6, 0, 7, 1}.
        for (int32_t x = b.left; x < b.right;) {
            if (!Contains(x, y)) {
                ++x;
                continue;
            }
            const int32_t start = x;
            while (x < b.right && Contains(x, y)) ++x;
            runs.push_back({start, y, x, y + 1});
        }
    }
    return runs;
}

CPixelMask CPixelMask::Union(const CPixelMask& a, const CPixelMask& b) {
    // A mask without pixels to hold is left out, so that its bounds do not stretch the joint box.
    if (a.m_bits.empty()) return b;
    if (b.m_bits.empty()) return a;
    const CRect& ra = a.m_rcBounds;
    const CRect& rb = b.m_rcBounds;
    CPixelMask out(CRect{std::min(ra.left, rb.left), std::min(ra.top, rb.top), std::max(ra.right, rb.right),
                         std::max(ra.bottom, rb.bottom)});
    for (int32_t y = out.m_rcBounds.top; y < out.m_rcBounds.bottom; ++y)
        for (int32_t x = out.m_rcBounds.left; x < out.m_rcBounds.right; ++x)
            if (a.Contains(x, y) || b.Contains(x, y)) out.Set(x, y);
    return out;
}

BOOL CRgn::CreateEllipticRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!SaneBox(left, top, right, bottom) || !Desktop().CanAllocateRegion()) return FALSE;
    m_mask = CPixelMask(CRect{left, top, right, bottom});
    // A pixel belongs to the ellipse when its centre lies inside the ellipse
    // inscribed in the box.
    const double cx = (double{1.0} * left + right) / 2.0, cy = (double{1.0} * top + bottom) / 2.0;
    const double a = (double{1.0} * right - left) / 2.0, b = (double{1.0} * bottom - top) / 2.0;
    for (int32_t y = top; y < bottom; ++y) {
        for (int32_t x = left; x < right; ++x) {
            // In a 4 by 4 box, pixel (0, 0) gives dx = dy = -0.75, sum 1.125, outside; (1, 0)
            // gives 0.625, inside. A box without width or height never gets here, so a and b are
            // not zero.
            const double dx = (x + 0.5 - cx) / a, dy = (y + 0.5 - cy) / b;
            if (dx * dx + dy * dy <= 1.0) m_mask.Set(x, y);
        }
    }
    m_bValid = true;
    return TRUE;
}

BOOL CRgn::CreateRectRgn(int32_t left, int32_t top, int32_t right, int32_t bottom) {
    if (!SaneBox(left, top, right, bottom) || !Desktop().CanAllocateRegion()) return FALSE;
    m_mask = CPixelMask(CRect{left, top, right, bottom});
    for (int32_t y = top; y < bottom; ++y)
        for (int32_t x = left; x < right; ++x) m_mask.Set(x, y);
    m_bValid = true;
    return TRUE;
}

int CRgn::CombineRgn(const CRgn* a, const CRgn* b, int mode) {
    if (mode != RGN_OR || a == nullptr || b == nullptr || !a->m_bValid || !b->m_bValid ||
        !Desktop().CanAllocateRegion())
        return RGN_ERROR;
    // The union is complete before it is assigned, so a or b may be this very region.
    m_mask = CPixelMask::Union(a->m_mask, b->m_mask);
    m_bValid = true;
    // An empty result is still a valid region; any other counts as complex, even a plain
    // rectangle.
    return m_mask.IsEmpty() ? NULLREGION : COMPLEXREGION;
}

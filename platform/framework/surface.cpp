#include "platform/framework/surface.h"

#include <atomic>
#include <cstring>

#include "platform/framework/messages.h"

uint64_t CSurface::NewId() {
    static std::atomic<uint64_t> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

namespace {

// Calls op(d, s) for every pixel of the rectangle, row by row; whole rows of two
// surfaces of the same width lie back to back and go as one.
template <typename Op>
void Combine(CSurface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const CSurface& src, int32_t sx,
             int32_t sy, Op op) {
    size_t n = static_cast<size_t>(w);
    if (x == 0 && sx == 0 && w == dst.Width() && w == src.Width()) {
        n *= static_cast<size_t>(h);
        h = 1;
    }
    for (int32_t row = 0; row < h; ++row) {
        uint32_t* d = dst.Row(y + row) + x;
        const uint32_t* s = src.Row(sy + row) + sx;
        for (size_t i = 0; i < n; ++i) d[i] = op(d[i], s[i]);
    }
}

// SRCCOPY: a row at a time with memcpy, which is many times quicker than the
// word loop for the wide rows of a frame. A surface copied onto itself keeps
// the word loop's front-to-back order, overlap and all.
void Copy(CSurface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const CSurface& src, int32_t sx,
          int32_t sy) {
    if (&dst == &src) {
        Combine(dst, x, y, w, h, src, sx, sy, [](uint32_t, uint32_t s) { return s; });
        return;
    }
    size_t n = static_cast<size_t>(w);
    if (x == 0 && sx == 0 && w == dst.Width() && w == src.Width()) {
        n *= static_cast<size_t>(h);
        h = 1;
    }
    for (int32_t row = 0; row < h; ++row)
        std::memcpy(dst.Row(y + row) + x, src.Row(sy + row) + sx, n * sizeof(uint32_t));
}

}  // namespace

BOOL BitBlt(CSurface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const CSurface& src, int32_t sx,
            int32_t sy, uint32_t rop) {
    if (rop != SRCCOPY && rop != MERGEPAINT && rop != SRCINVERT) return FALSE;
    // Clip against the source, then the destination, moving both origins together.
    // The arithmetic is done in 64 bits so that no offset can overflow.
    int64_t x0 = x, y0 = y, sx0 = sx, sy0 = sy, w0 = w, h0 = h;
    auto clip = [](int64_t& a, int64_t& b, int64_t& len, int64_t limit) {
        if (a < 0) {
            len += a;
            b -= a;
            a = 0;
        }
        if (a + len > limit) len = limit - a;
    };
    clip(sx0, x0, w0, src.Width());
    clip(sy0, y0, h0, src.Height());
    clip(x0, sx0, w0, dst.Width());
    clip(y0, sy0, h0, dst.Height());
    if (w0 <= 0 || h0 <= 0) return TRUE;

    const auto X = static_cast<int32_t>(x0), Y = static_cast<int32_t>(y0);
    const auto SX = static_cast<int32_t>(sx0), SY = static_cast<int32_t>(sy0);
    const auto W = static_cast<int32_t>(w0), H = static_cast<int32_t>(h0);
    // Whole words at once: each 8-bit channel is combined bit by bit.
    if (rop == SRCCOPY)
        Copy(dst, X, Y, W, H, src, SX, SY);
    else if (rop == MERGEPAINT)
        Combine(dst, X, Y, W, H, src, SX, SY, [](uint32_t d, uint32_t s) { return (~s | d) & 0x00FFFFFFu; });
    else
        Combine(dst, X, Y, W, H, src, SX, SY, [](uint32_t d, uint32_t s) { return s ^ d; });
    return TRUE;
}

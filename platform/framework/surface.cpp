#include "platform/framework/surface.h"

#include <cstring>

#include "platform/framework/messages.h"

namespace {

// One run of n pixels, in vectors of four where the compiler has vector types (so
// the work is whole-word bit operations at any optimisation level), two vectors a
// step, then the rest one by one.
template <typename Op>
void CombineRun(uint32_t* d, const uint32_t* s, size_t n, Op op) {
    size_t i = 0;
#if defined(__GNUC__)
    typedef uint32_t Quad __attribute__((vector_size(16)));
    for (; i + 8 <= n; i += 8) {
        Quad a, b, c, e;
        std::memcpy(&a, s + i, sizeof a);
        std::memcpy(&c, s + i + 4, sizeof c);
        std::memcpy(&b, d + i, sizeof b);
        std::memcpy(&e, d + i + 4, sizeof e);
        b = op(a, b);
        e = op(c, e);
        std::memcpy(d + i, &b, sizeof b);
        std::memcpy(d + i + 4, &e, sizeof e);
    }
    for (; i + 4 <= n; i += 4) {
        Quad a, b;
        std::memcpy(&a, s + i, sizeof a);
        std::memcpy(&b, d + i, sizeof b);
        b = op(a, b);
        std::memcpy(d + i, &b, sizeof b);
    }
#endif
    for (; i < n; ++i) d[i] = op(s[i], d[i]);
}

// Calls run(d, s, n) for each row of the rectangle; whole rows of two surfaces of
// the same width lie back to back in memory and make a single run.
template <typename Run>
void ForEachRun(CSurface& dst, int32_t x, int32_t y, int32_t w, int32_t h, const CSurface& src, int32_t sx,
                int32_t sy, Run run) {
    if (x == 0 && sx == 0 && w == dst.Width() && w == src.Width()) {
        run(dst.Row(y), src.Row(sy), static_cast<size_t>(w) * static_cast<size_t>(h));
        return;
    }
    for (int32_t row = 0; row < h; ++row)
        run(dst.Row(y + row) + x, src.Row(sy + row) + sx, static_cast<size_t>(w));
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
    if (rop == SRCCOPY) {
        // Short runs (a pupil's rows) cost less as words than as library calls.
        ForEachRun(dst, X, Y, W, H, src, SX, SY, [](uint32_t* d, const uint32_t* s, size_t n) {
            if (n >= 64) {
                std::memmove(d, s, n * sizeof *d);
            } else {
                CombineRun(d, s, n, [](auto sp, auto) { return sp; });
            }
        });
    } else if (rop == MERGEPAINT) {
        ForEachRun(dst, X, Y, W, H, src, SX, SY, [](uint32_t* d, const uint32_t* s, size_t n) {
            CombineRun(d, s, n, [](auto sp, auto dp) { return (~sp | dp) & 0x00FFFFFFu; });
        });
    } else {
        ForEachRun(dst, X, Y, W, H, src, SX, SY, [](uint32_t* d, const uint32_t* s, size_t n) {
            CombineRun(d, s, n, [](auto sp, auto dp) { return sp ^ dp; });
        });
    }
    return TRUE;
}

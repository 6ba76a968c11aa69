#include <cmath>

#include "eyes/eyesdlg.h"

namespace {

// The integer square root of s, exact for every value two 32-bit offsets can give.
int64_t IntegerSqrt(unsigned __int128 s) {
    // Through 64-bit integers where s fits them (always, for the window's own eye
    // boxes), which spares the library's 128-bit conversions; the root fits anyway.
    const auto low = static_cast<uint64_t>(s);
    const double root = std::sqrt(s == low ? static_cast<double>(low) : static_cast<double>(s));
    auto r = static_cast<unsigned __int128>(static_cast<uint64_t>(root));
    while (r * r > s) --r;
    while ((r + 1) * (r + 1) <= s) ++r;
    return static_cast<int64_t>(r);
}

}  // namespace

void CEyesDlg::DrawPupilToward(int32_t bx, int32_t by, const CPoint& target) {
    // 64-bit offsets and a 128-bit squared length: no target can overflow them.
    const int64_t cx = int64_t{bx} + 8, cy = int64_t{by} + 8;
    const int64_t dx = target.x - cx, dy = target.y - cy;
    const auto ax = static_cast<unsigned __int128>(dx < 0 ? -dx : dx);
    const auto ay = static_cast<unsigned __int128>(dy < 0 ? -dy : dy);
    const int64_t len = IntegerSqrt(ax * ax + ay * ay);
    int64_t px = target.x, py = target.y;
    if (len > 4) {
        const double k = 4.0 / static_cast<double>(len);
        px = cx + static_cast<int64_t>(std::trunc(static_cast<double>(dx) * k));
        py = cy + static_cast<int64_t>(std::trunc(static_cast<double>(dy) * k));
    }
    CClientDC dc(this);
    BitBlt(dc.Surface(), static_cast<int32_t>(px - 2), static_cast<int32_t>(py - 2), 5, 5,
           m_bmPupil.Surface(), 0, 0, SRCCOPY);
}

void CEyesDlg::DrawPupil(int32_t bx, int32_t by) { DrawPupilToward(bx, by, m_ptCursor); }

void CEyesDlg::LookAt(const CPoint& target) {
    if (target.x == s_ptLastLook.x && target.y == s_ptLastLook.y) return;
    CClientDC dc(this);
    BitBlt(dc.Surface(), 0, 0, 35, 17, m_bmOpen.Surface(), 0, 0, SRCCOPY);
    DrawPupilToward(0, 0, target);
    DrawPupilToward(18, 0, target);
    s_ptLastLook = target;
}

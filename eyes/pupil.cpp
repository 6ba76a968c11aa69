#include "eyes/pupil.h"

#include <cmath>
#include <cstdint>

#include "eyes/eyesconst.h"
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

CPoint PupilCentre(CPoint eyeCentre, CPoint target) {
    // 64-bit offsets and a 128-bit squared length: no target can overflow them.
    const int64_t cx = eyeCentre.x, cy = eyeCentre.y;
    const int64_t dx = target.x - cx, dy = target.y - cy;
    const auto ax = static_cast<unsigned __int128>(dx < 0 ? -dx : dx);
    const auto ay = static_cast<unsigned __int128>(dy < 0 ? -dy : dy);
    const int64_t len = IntegerSqrt(ax * ax + ay * ay);
    if (len <= kPupilReach) return target;
    const double k = double{kPupilReach} / static_cast<double>(len);
    return {static_cast<int32_t>(cx + static_cast<int64_t>(std::trunc(static_cast<double>(dx) * k))),
            static_cast<int32_t>(cy + static_cast<int64_t>(std::trunc(static_cast<double>(dy) * k)))};
}

void CEyesDlg::DrawPupilToward(int32_t bx, int32_t by, const CPoint& target) {
    // A box so far right or down that its pupil has no 32-bit place lies far
    // outside the window: there is nothing to draw.
    constexpr int32_t kFarthest = INT32_MAX - kEyeCentreOffset - kPupilReach - kPupilSize / 2;
    if (bx > kFarthest || by > kFarthest) return;
    const CPoint c = PupilCentre({bx + kEyeCentreOffset, by + kEyeCentreOffset}, target);
    CClientDC dc(this);
    BitBlt(dc.Surface(), c.x - kPupilSize / 2, c.y - kPupilSize / 2, kPupilSize, kPupilSize,
           m_bmPupil.Surface(), 0, 0, SRCCOPY);
}

void CEyesDlg::LookAt(const CPoint& target) {
    if (target.x == m_process.s_ptLastLook.x && target.y == m_process.s_ptLastLook.y) return;
    CClientDC dc(this);
    BitBlt(dc.Surface(), 0, 0, kEyesWidth, kEyesHeight, m_bmOpen.Surface(), 0, 0, SRCCOPY);
    DrawPupilToward(0, 0, target);
    DrawPupilToward(kRightEyeX, 0, target);
    m_process.s_ptLastLook = target;
}

#include "eyes/pupil.h"

#include <cmath>
#include <cstdint>

#include "eyes/eyesconst.h"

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

/*
 * Converts between screen pixels and the program's larger blocks, n to a side; rounding down and
 * rounding up both rest on FloorDiv, so negative coordinates follow the same grid as positive
 * ones.
 */
#include "platform/framework/scale.h"

#include <cmath>
#include <cstdlib>

namespace {

constexpr double kBaseDpi = 96.0;

int32_t Saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Rounds toward minus infinity, so that -1 on the screen is block -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    const int64_t q = a / b;
    // Division truncates toward zero: -3 / 2 gives -1 with a remainder and unlike signs, so the
    // result is -2.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

}  // namespace

int32_t ScaleFromDpi(double dpi) {
    if (!(dpi > kBaseDpi)) return 1;  // NaN too
    const double n = std::floor(dpi / kBaseDpi + 0.5);
    return n >= kMaxDisplayScale ? kMaxDisplayScale : static_cast<int32_t>(n);
}

int32_t ParseDisplayScale(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    char* end = nullptr;
    const long n = std::strtol(text, &end, 10);
    if (*end != '\0' || n < 1 || n > kMaxDisplayScale) return 0;
    return static_cast<int32_t>(n);
}

int32_t CDisplayScale::ToUnits(int32_t device) const { return static_cast<int32_t>(FloorDiv(device, n)); }

int32_t CDisplayScale::ToUnitsUp(int32_t device) const {
    // A ceiling made from a negated floor: 5 at n = 2 gives -FloorDiv(-5, 2) = 3. Widened first,
    // because negating INT32_MIN would overflow.
    return static_cast<int32_t>(-FloorDiv(-int64_t{device}, n));
}

int32_t CDisplayScale::ToDevice(int32_t units) const { return Saturate(int64_t{units} * n); }

CRect CDisplayScale::RectToUnits(const CRect& device) const {
    return {ToUnits(device.left), ToUnits(device.top), ToUnitsUp(device.right), ToUnitsUp(device.bottom)};
}

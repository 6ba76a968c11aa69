/*
 * Derives a whole-number display scale from dots per inch or from text, and converts coordinates
 * between the screen and the program with it. The text parsers answer 0 for what they refuse,
 * while ScaleFromDpi gives at least 1. The conversions divide by n, so it must not be 0.
 */
#include "platform/framework/scale.h"

#include <algorithm>
#include <cmath>
#include <string_view>

namespace {

constexpr double kBaseDpi = 96.0;
// More dots per inch than give the largest scale: a longer number counts as this.
constexpr int64_t kDotsEnough = int64_t{kMaxDisplayScale + 1} * static_cast<int64_t>(kBaseDpi);

int32_t Saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

// Rounds toward minus infinity, so that -1 on the screen is block -1, not 0.
int64_t FloorDiv(int64_t a, int64_t b) {
    // Division cuts toward zero, so -1 / 2 gives 0 and is lowered to -1; -4 / 2 leaves no
    // remainder and stays -2.
    const int64_t q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t ScaleFromDpi(double dpi) {
    if (!(dpi > kBaseDpi)) return 1;  // NaN too
    const double n = std::floor(dpi / kBaseDpi + 0.5);
    // Comparing before the cast keeps an infinite or huge value out of the integer conversion.
    return n >= kMaxDisplayScale ? kMaxDisplayScale : static_cast<int32_t>(n);
}

int32_t ParseDisplayScale(const char* text) {
    if (text == nullptr || *text == '\0') return 0;
    int64_t n = 0;
    for (const char* c = text; *c != '\0'; ++c) {
        if (!IsDigit(*c)) return 0;
        n = n * 10 + (*c - '0');
        // Stopping here also keeps n from overflowing on long input. Leading zeros pass: "08"
        // gives 8.
        if (n > kMaxDisplayScale) return 0;
    }
    return n < 1 ? 0 : static_cast<int32_t>(n);
}

int32_t ScaleFromDpiText(const char* text) {
    if (text == nullptr) return 0;
    std::string_view s(text);
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    size_t i = 0;
    // The whole dots alone decide: every scale starts at a whole number of them.
    int64_t dots = 0;
    // The cap, 9 * 96 = 864, keeps a long run of digits from overflowing.
    for (; i < s.size() && IsDigit(s[i]); ++i)
        dots = std::min<int64_t>(dots * 10 + (s[i] - '0'), kDotsEnough);
    if (i == 0) return 0;
    if (i < s.size() && s[i] == '.') {
        const size_t point = i++;
        while (i < s.size() && IsDigit(s[i])) ++i;
        // A point needs digits after it: "144." is refused, "144.5" gives 2.
        if (i == point + 1) return 0;
    }
    return i == s.size() ? ScaleFromDpi(static_cast<double>(dots)) : 0;
}

int32_t CDisplayScale::ToUnits(int32_t device) const { return static_cast<int32_t>(FloorDiv(device, n)); }

int32_t CDisplayScale::ToUnitsUp(int32_t device) const {
    // Rounding up is a negated floor: 3 at n = 2 gives -(-2) = 2. Widening first lets the lowest
    // 32-bit value be negated.
    return static_cast<int32_t>(-FloorDiv(-int64_t{device}, n));
}

int32_t CDisplayScale::ToDevice(int32_t units) const { return Saturate(int64_t{units} * n); }

CRect CDisplayScale::RectToUnits(const CRect& device) const {
    // The edges move outward: at n = 2, left 3 becomes 1 and right 5 becomes 3.
    return {ToUnits(device.left), ToUnits(device.top), ToUnitsUp(device.right), ToUnitsUp(device.bottom)};
}

// A double-click glides the cursor to the Start button and presses it.
#include "commands/startbutton.h"

#include <cmath>

#include "platform/framework/api.h"

namespace {

constexpr int32_t kGlideSpeed = 1800;  // pixels per second

int32_t Saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

void PressStart(HWND tray) {
    if (tray == nullptr) return;
    const HWND button = GetWindow(tray, GW_CHILD);
    if (button == nullptr) return;
    const CRect r = ::GetWindowRect(button);
    const int32_t cx = Saturate(r.left + (int64_t{r.right} - r.left) / 2);
    const int32_t cy = Saturate(r.top + (int64_t{r.bottom} - r.top) / 2);
    GlideCursor(cx, cy, kGlideSpeed, nullptr, 0);
    ::SendMessage(button, WM_LBUTTONDOWN, 0, 0);
    ::SetForegroundWindow(GetDesktopWindow());
}

CGlide PlanGlide(CPoint from, CPoint to, int32_t speed) {
    // Offsets and the squared distance in 64 bits: no pair of points overflows.
    const int64_t dx = int64_t{to.x} - from.x, dy = int64_t{to.y} - from.y;
    const auto d = Saturate(static_cast<int64_t>(
        std::sqrt(static_cast<double>(dx) * static_cast<double>(dx) + static_cast<double>(dy) * dy)));
    return {from, to, MulDiv(1000, d, speed)};
}

CPoint GlidePoint(const CGlide& g, int32_t elapsed) {
    if (elapsed >= g.duration) return g.to;
    const int32_t dx = Saturate(int64_t{g.to.x} - g.from.x), dy = Saturate(int64_t{g.to.y} - g.from.y);
    return {Saturate(int64_t{g.from.x} + MulDiv(dx, elapsed, g.duration)),
            Saturate(int64_t{g.from.y} + MulDiv(dy, elapsed, g.duration))};
}

int32_t GlideCursor(int32_t x, int32_t y, int32_t speed, GlideStepProc step, int32_t user) {
    const CGlide glide = PlanGlide(GetCursorPos(), {x, y}, speed);
    const uint32_t t0 = GetTickCount();
    for (;;) {
        // The 32-bit difference, read as signed, survives the counter's wrap.
        const auto e = static_cast<int32_t>(GetTickCount() - t0);
        const CPoint p = GlidePoint(glide, e);
        SetCursorPos(p.x, p.y);
        if (step != nullptr && step(p.x, p.y, user) == 0) return 0;
        if (e >= glide.duration) return 1;
        // The positions depend only on the elapsed time; no need to burn a core.
        Sleep(1);
    }
}

// A double-click glides the cursor to the Start button and presses it.
#include <cmath>

#include "eyes/eyesdlg.h"
#include "platform/framework/api.h"

namespace {

constexpr int32_t kGlideSpeed = 1800;  // pixels per second

int32_t Saturate(int64_t v) {
    if (v > INT32_MAX) return INT32_MAX;
    if (v < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(v);
}

}  // namespace

void CEyesDlg::OnLButtonDblClk(UINT, CPoint) { PressStartButton(); }

void CEyesDlg::PressStartButton() {
    if (m_pTrayWnd == nullptr) return;
    const HWND button = GetWindow(m_pTrayWnd, GW_CHILD);
    if (button == nullptr) return;
    const CRect r = ::GetWindowRect(button);
    const int32_t cx = Saturate(r.left + (int64_t{r.right} - r.left) / 2);
    const int32_t cy = Saturate(r.top + (int64_t{r.bottom} - r.top) / 2);
    GlideCursorTo(cx, cy, kGlideSpeed, nullptr, 0);
    ::SendMessage(button, WM_LBUTTONDOWN, 0, 0);
    ::SetForegroundWindow(GetDesktopWindow());
}

int32_t CEyesDlg::GlideCursorTo(int32_t x, int32_t y, int32_t speed, GlideStepProc step, int32_t user) {
    const CPoint p0 = GetCursorPos();
    // Offsets and the squared distance in 64 bits: no pair of points overflows.
    const int64_t dx64 = int64_t{x} - p0.x, dy64 = int64_t{y} - p0.y;
    const auto d = Saturate(static_cast<int64_t>(
        std::sqrt(static_cast<double>(dx64) * static_cast<double>(dx64) + static_cast<double>(dy64) * dy64)));
    const int32_t dx = Saturate(dx64), dy = Saturate(dy64);
    const int32_t T = MulDiv(1000, d, speed);
    const uint32_t t0 = GetTickCount();
    for (;;) {
        // The 32-bit difference, read as signed, survives the counter's wrap.
        const auto e = static_cast<int32_t>(GetTickCount() - t0);
        int32_t px = x, py = y;
        if (e < T) {
            px = Saturate(int64_t{p0.x} + MulDiv(dx, e, T));
            py = Saturate(int64_t{p0.y} + MulDiv(dy, e, T));
        }
        SetCursorPos(px, py);
        if (step != nullptr && step(px, py, user) == 0) return 0;
        if (e >= T) return 1;
        // The positions depend only on the elapsed time; no need to burn a core.
        Sleep(1);
    }
}

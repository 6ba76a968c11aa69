// The system's pixels and the program's. The program is declared aware of each
// monitor's DPI (its manifest), so the system never stretches its windows; it
// draws itself at a whole-number scale instead, taken once at the start from
// the system's DPI (96: 1, 192: 2, rounded), on every monitor alike. A move to a
// monitor of another DPI keeps that scale: the eyes stay crisp, only larger or
// smaller there than the system's own texts. Every conversion of this back end
// is here.
#include "platform/win32/units.h"

#include "platform/win32/winapi.h"

namespace {

constexpr LPARAM kKeyboardContextMenu = -1;  // WM_CONTEXTMENU from the keyboard: no point

bool CarriesPoint(UINT message, LPARAM lParam) {
    switch (message) {
        case WM_MOVE:
        case WM_MOUSEMOVE:
        case WM_LBUTTONDOWN:
        case WM_LBUTTONUP:
        case WM_LBUTTONDBLCLK:
        case WM_RBUTTONDOWN:
        case WM_RBUTTONUP: return true;
        case WM_CONTEXTMENU: return lParam != kKeyboardContextMenu;
        default: return false;
    }
}

int32_t SystemScale() {
    const HDC screen = GetDC(nullptr);
    const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSY) : 96;
    if (screen != nullptr) ReleaseDC(nullptr, screen);
    return ScaleFromDpi(dpi);
}

}  // namespace

const CDisplayScale& Win32Scale() {
    static const CDisplayScale scale{SystemScale()};
    return scale;
}

LPARAM MessageToUnits(UINT message, LPARAM lParam) {
    if (!CarriesPoint(message, lParam)) return lParam;
    const CPoint p = Win32Scale().PointToUnits(PointFromParam(lParam));
    return MakePointParam(p.x, p.y);
}

LPARAM MessageToDevice(UINT message, LPARAM lParam) {
    if (!CarriesPoint(message, lParam)) return lParam;
    const CPoint p = Win32Scale().PointToDevice(PointFromParam(lParam));
    return MakePointParam(p.x, p.y);
}

// Basic value types shared by the program, the framework and every back end.
//
// The handle and integer aliases are declared exactly as the Windows headers
// declare them, so a Win32 back end may include both without conflict (include
// this header first). Everything else carries a name of its own.
#pragma once

#include <cstdint>

struct HWND__;
typedef HWND__* HWND;  // a window of any program, or none; compares by identity

typedef int BOOL;
typedef unsigned int UINT;
typedef std::uintptr_t WPARAM;
typedef std::intptr_t LPARAM;
typedef std::intptr_t LRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

struct CPoint {
    int32_t x = 0;
    int32_t y = 0;

    friend bool operator==(const CPoint&, const CPoint&) = default;
};

struct CSize {
    int32_t cx = 0;
    int32_t cy = 0;

    friend bool operator==(const CSize&, const CSize&) = default;
};

// Left, top, right and bottom; right and bottom are outside the rectangle.
struct CRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;

    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
    CPoint TopLeft() const { return {left, top}; }
    bool Contains(CPoint pt) const { return pt.x >= left && pt.x < right && pt.y >= top && pt.y < bottom; }

    friend bool operator==(const CRect&, const CRect&) = default;
};

// One queued or sent window message.
struct CMsg {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// The z-order places a window can be put at.
enum class ZPlace { Unchanged, Top, TopMost, NoTopMost };
inline constexpr ZPlace wndTop = ZPlace::Top;
inline constexpr ZPlace wndTopMost = ZPlace::TopMost;
inline constexpr ZPlace wndNoTopMost = ZPlace::NoTopMost;

// Packing of a point into a message parameter, 16 signed bits per coordinate.
constexpr LPARAM MakePointParam(int32_t x, int32_t y) {
    return static_cast<LPARAM>(static_cast<uint32_t>(static_cast<uint16_t>(x)) |
                               (static_cast<uint32_t>(static_cast<uint16_t>(y)) << 16));
}
constexpr CPoint PointFromParam(LPARAM lp) {
    return {static_cast<int16_t>(static_cast<uint32_t>(lp) & 0xFFFF),
            static_cast<int16_t>((static_cast<uint32_t>(lp) >> 16) & 0xFFFF)};
}

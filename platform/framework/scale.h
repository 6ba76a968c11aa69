// The display's scale: on a high-density screen each of the program's pixels is
// drawn as an n-by-n block of the screen's, and everything the program reads of
// the screen is divided by n. A back end keeps its conversions to these few.
#pragma once

#include <cstdint>

#include "platform/framework/types.h"

// The largest scale taken: a bigger one would leave the eyes wider than most screens.
inline constexpr int32_t kMaxDisplayScale = 8;

// The whole-number scale for a screen of this many dots per inch: 96 and below
// give 1, 144 gives 2, and so on, rounded to the nearest, up to kMaxDisplayScale.
int32_t ScaleFromDpi(double dpi);

// A scale given as text (an environment variable's value): digits alone, a whole
// number from 1 to kMaxDisplayScale; 0 for anything else (blanks, a sign, a
// fraction).
int32_t ParseDisplayScale(const char* text);

// The scale for dots per inch given as text (a resource's value): a decimal
// number, digits perhaps with a point and more digits, blanks around it
// allowed, as ScaleFromDpi gives it; 0 for anything else (a sign, an exponent).
int32_t ScaleFromDpiText(const char* text);

struct CDisplayScale {
    int32_t n = 1;

    // A coordinate on the screen to the program's: the block it falls in.
    int32_t ToUnits(int32_t device) const;
    // Rounded up instead: a right or bottom edge, or a frame one screen pixel thick.
    int32_t ToUnitsUp(int32_t device) const;
    // The program's coordinate or length on the screen, held within 32 bits.
    int32_t ToDevice(int32_t units) const;

    CPoint PointToUnits(CPoint device) const { return {ToUnits(device.x), ToUnits(device.y)}; }
    CPoint PointToDevice(CPoint units) const { return {ToDevice(units.x), ToDevice(units.y)}; }
    // The smallest rectangle of the program's that covers every screen pixel of this one.
    CRect RectToUnits(const CRect& device) const;
    CRect RectToDevice(const CRect& units) const {
        return {ToDevice(units.left), ToDevice(units.top), ToDevice(units.right), ToDevice(units.bottom)};
    }
    // An area the eyes must stay wholly within (the screen, a monitor): the whole
    // blocks that lie inside it.
    CRect AreaToUnits(const CRect& device) const {
        return {ToUnitsUp(device.left), ToUnitsUp(device.top), ToUnits(device.right), ToUnits(device.bottom)};
    }
    CSize SizeToDevice(CSize units) const { return {ToDevice(units.cx), ToDevice(units.cy)}; }
};

// A double-click glides the cursor to the Start button and presses it.
#pragma once

#include <cstdint>

#include "platform/framework/types.h"

// A function the cursor glide calls after every move: nonzero goes on, 0 stops.
using GlideStepProc = int32_t (*)(int32_t x, int32_t y, int32_t user);

// A glide from `from` to `to`: how long it takes at speed pixels per second, and
// where the cursor is after `elapsed` milliseconds (`to` once the time is up).
struct CGlide {
    CPoint from;
    CPoint to;
    int32_t duration = 0;  // milliseconds
};
CGlide PlanGlide(CPoint from, CPoint to, int32_t speed);
CPoint GlidePoint(const CGlide& glide, int32_t elapsed);

// Glides the cursor to (x, y); 1 when it got there, 0 when step stopped it.
int32_t GlideCursor(int32_t x, int32_t y, int32_t speed, GlideStepProc step, int32_t user);

// Presses the first child of the taskbar tray (the Start button), if any.
void PressStart(HWND tray);

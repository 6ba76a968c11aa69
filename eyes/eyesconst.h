// The eyes' numbers, each named once with what it means.
#pragma once

#include <array>
#include <cstdint>

#include "platform/framework/types.h"

// --- The window: two eyes side by side, each in a box 17 pixels square. -------
inline constexpr int32_t kEyesWidth = 35;
inline constexpr int32_t kEyesHeight = 17;
inline constexpr int32_t kRightEyeX = 18;       // the right eye's box starts this many columns in
inline constexpr int32_t kEyeCentreOffset = 8;  // an eye's centre from its box's corner, on both axes
inline constexpr CPoint kLeftEyeCentre{kEyeCentreOffset, kEyeCentreOffset};
inline constexpr CPoint kRightEyeCentre{kRightEyeX + kEyeCentreOffset, kEyeCentreOffset};
inline constexpr int32_t kPupilSize = 5;   // the pupil image, drawn centred on the pupil's point
inline constexpr int32_t kPupilReach = 4;  // how far a pupil moves from its eye's centre

// The client point the eyes look at when they look straight ahead, and where the
// pupils point before the cursor has been read.
inline constexpr CPoint kStraightAhead{17, 9};

// The rows that round off the bottom of each eye around the pupil centres, added
// to the two ellipses of the window's shape: left, top, right, bottom.
inline constexpr CRect kEyeBottomStrips[] = {
    {6, 16, 11, 17}, {24, 16, 29, 17}, {4, 15, 13, 16}, {22, 15, 31, 16}};

// --- The blink: one cycle of 80 ticks, four seconds. ---------------------------
inline constexpr int32_t kBlinkPeriod = 80;
inline constexpr int32_t kLastClosingTick = 4;  // positions 0 to 4 draw the closing frames
inline constexpr int32_t kLastOpeningTick = 8;  // positions 5 to 8 draw the opening frames
inline constexpr int32_t kClosingFrames = 5;    // the open eyes, three lid frames, the shut eyes
inline constexpr int32_t kOpeningFrames = 4;    // three lid frames, the open eyes
inline constexpr int32_t kBlinksToSleep = 3;    // closings with the cursor still until the eyes sleep

// --- The idle ticks: how long the cursor has rested (s_nIdleTicks). ------------
inline constexpr int32_t kWakeTick = 510;             // 25.5 s: the sleeping eyes wake and blink once more
inline constexpr int32_t kLookAroundWakeTick = 1200;  // one minute: they wake to look around
inline constexpr int32_t kLookPathFirstTick = 1205;   // the look-around: one point of the path a tick
inline constexpr int32_t kLookPathLastTick = 1274;
inline constexpr int32_t kLookAroundEndTick = 1275;  // back from looking around, a closing from sleep
inline constexpr int32_t kIdleCycleTicks = 1280;     // 64 s: the count starts over
// From kLookAroundWakeTick until the count starts over the animation draws toward
// the straight-ahead point; only the ticks no case above takes reach it (1201 to
// 1204 and 1276 to 1279).

// --- Resting: still ticks that draw nothing may be left out, up to this many in
// a row, so that a tick still comes at least once a second. The system wakes the
// eyes early when the pointer moves or the desktop changes; a pointer that
// another program warps makes no movement event, and that tick catches it.
inline constexpr int32_t kMaxQuietTicks = 19;

// --- The look-around path: right past the window's edge, back, left past the
// other edge, back to the middle. Every point has y = 8; these are the x values.
inline constexpr int32_t kLookPathLength = kLookPathLastTick - kLookPathFirstTick + 1;
inline constexpr int32_t kLookPathY = 8;
inline constexpr std::array<int32_t, kLookPathLength> kLookPathX = {
    17, 17, 18, 19, 21, 24, 25, 28, 29, 32,  //
    33, 33, 37, 37, 37, 37, 34, 32, 30, 29,  //
    27, 26, 23, 22, 21, 19, 18, 18, 17, 17,  //
    17, 17, 15, 14, 10, 10, 7,  6,  2,  -2,  //
    -3, -5, -6, -6, -6, -6, -6, -3, 3,  4,   //
    5,  6,  7,  10, 12, 12, 13, 13, 13, 14,  //
    14, 14, 15, 15, 16, 16, 16, 17, 17, 17,  //
};

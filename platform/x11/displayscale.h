// The scale the eyes and their task list are drawn at on an X display.
#pragma once

#include <X11/Xlib.h>

#include <cstdint>

// The scale the user asked for (PEEPKIN_SCALE), or else the desktop's: Xft.dpi in
// the resource database, which desktops raise for high-density screens. A value
// that is not what the README allows is said on stderr under the program's name,
// with the scale taken instead.
int32_t ChooseScale(Display* dpy, const char* program);

// One copy of the program per X display: the running copy owns a selection
// named after its executable. The display is the lock, so it goes away with the
// copy, or with the display, and needs no file.
#pragma once

#include <X11/Xlib.h>

#include <string>

// Takes the selection for name on the display, to keep for the process's
// life. Returns false when another client owns it.
bool TakeDisplayLock(Display* dpy, const std::string& name);

// Watches the lock: another client may destroy the window that holds it, when
// it is claimed again, or claim it. False when another client holds it now:
// this copy must end.
bool KeepDisplayLock(const XEvent& ev);

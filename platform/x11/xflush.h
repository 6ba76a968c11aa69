// Sending what Xlib holds for the server.
#pragma once

#include <X11/Xlib.h>

// Flushes Xlib's and XCB's buffers. With nothing to send it makes no system
// call: XFlush alone would still look for input, a read that finds none.
void FlushPending(Display* dpy);

/*
 * Empties Xlib's queue first, then XCB's, on the same connection.
 */
#include "platform/x11/xflush.h"

#include <X11/Xlib-xcb.h>
#include <X11/Xlibint.h>

void FlushPending(Display* dpy) {
    if (dpy->bufptr != dpy->buffer) XFlush(dpy);
    xcb_flush(XGetXCBConnection(dpy));
}

/* Reading one property of an X window: the one reader that the X11 back end,
 * the task-list helper (tools/peepkin-tasklist), the end-to-end probe and the
 * benchmark's driver (bench/x11/drive.c, which is C) share. Header only, in C
 * with C++ helpers, so that each takes it in without a library of its own. */
#pragma once

#include <X11/Xlib.h>

/* At most maxLongs 32-bit units of the property, when it has the type asked for
 * (AnyPropertyType: any). Returns the data, which the caller frees with XFree,
 * with its number of items in *count and their format (8, 16 or 32) in *format
 * (which may be NULL); NULL and a count of 0 when there is no window, no such
 * property or one of another type. Format-32 items come as an array of longs,
 * whatever the width of long. */
static inline unsigned char* ReadXProperty(Display* dpy, Window w, Atom property, Atom type, long maxLongs,
                                           unsigned long* count, int* format) {
    Atom actual = None;
    int actualFormat = 0;
    unsigned long n = 0, after = 0;
    unsigned char* data = NULL;
    *count = 0;
    if (format != NULL) *format = 0;
    if (w == None || XGetWindowProperty(dpy, w, property, 0, maxLongs, False, type, &actual, &actualFormat,
                                        &n, &after, &data) != Success)
        return NULL;
    if (data == NULL) return NULL;
    if (type != AnyPropertyType && actual != type) {
        XFree(data);
        return NULL;
    }
    *count = n;
    if (format != NULL) *format = actualFormat;
    return data;
}

#ifdef __cplusplus
#include <string>
#include <vector>

/* The property's 32-bit items, when it has that type; else none. */
inline std::vector<unsigned long> XPropertyLongs(Display* dpy, Window w, Atom property, Atom type,
                                                 long maxLongs = 4096) {
    std::vector<unsigned long> out;
    unsigned long n = 0;
    int format = 0;
    if (unsigned char* data = ReadXProperty(dpy, w, property, type, maxLongs, &n, &format)) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        if (format == 32) out.assign(values, values + n);
        XFree(data);
    }
    return out;
}

/* The property's 8-bit text, when it has that type; else empty. */
inline std::string XPropertyText(Display* dpy, Window w, Atom property, Atom type, long maxLongs = 1024) {
    std::string out;
    unsigned long n = 0;
    int format = 0;
    if (unsigned char* data = ReadXProperty(dpy, w, property, type, maxLongs, &n, &format)) {
        if (format == 8) out.assign(reinterpret_cast<const char*>(data), n);
        XFree(data);
    }
    return out;
}
#endif

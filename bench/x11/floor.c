/* The floor for any 20 Hz pointer poller on X: a borderless 35x17 window that
 * asks where the pointer is every 50 ms and puts one ready-made 35x17 image
 * when it moved (and on Expose). One blocking poll() per tick, one round trip,
 * one flush after a put: nothing a poller could leave out.
 * usage: floor [X Y]   (the window's place, default 500 300) */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <poll.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

enum { kWidth = 35, kHeight = 17, kPeriodNs = 50 * 1000 * 1000 };

static int64_t NowNs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

/* Two white eyes with black pupils on grey: any picture will do, it is made once. */
static XImage* MakeImage(Display* dpy, int screen) {
    Visual* visual = DefaultVisual(dpy, screen);
    XImage* image = XCreateImage(dpy, visual, (unsigned)DefaultDepth(dpy, screen), ZPixmap, 0, NULL, kWidth,
                                 kHeight, 32, 0);
    if (image == NULL) return NULL;
    image->data = malloc((size_t)image->bytes_per_line * kHeight);
    if (image->data == NULL) return NULL;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const int ex = x < 18 ? 8 : 26, dx = x - ex, dy = y - 8;
            unsigned long pixel = 0x808080;
            if (dx * dx * 64 + dy * dy * 64 <= 64 * 64) pixel = 0xFFFFFF;
            if (dx * dx + dy * dy <= 4) pixel = 0x000000;
            XPutPixel(image, x, y, pixel);
        }
    }
    return image;
}

int main(int argc, char** argv) {
    const int wx = argc > 2 ? atoi(argv[1]) : 500, wy = argc > 2 ? atoi(argv[2]) : 300;
    Display* dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "floor: cannot open display\n");
        return 1;
    }
    const int screen = DefaultScreen(dpy);
    const Window root = RootWindow(dpy, screen);
    XSetWindowAttributes attrs;
    attrs.background_pixmap = None;
    attrs.event_mask = ExposureMask;
    const Window win = XCreateWindow(dpy, root, wx, wy, kWidth, kHeight, 0, CopyFromParent, InputOutput,
                                     CopyFromParent, CWBackPixmap | CWEventMask, &attrs);
    XStoreName(dpy, win, "peepkin-floor");
    XSizeHints* size = XAllocSizeHints();
    size->flags = USPosition | PMinSize | PMaxSize;
    size->min_width = size->max_width = kWidth;
    size->min_height = size->max_height = kHeight;
    XSetWMNormalHints(dpy, win, size);
    XFree(size);
    /* No frame, like the eyes. */
    const Atom motif = XInternAtom(dpy, "_MOTIF_WM_HINTS", False);
    const long hints[5] = {2 /* decorations */, 0, 0, 0, 0};
    XChangeProperty(dpy, win, motif, motif, 32, PropModeReplace, (const unsigned char*)hints, 5);
    GC gc = XCreateGC(dpy, win, 0, NULL);
    XImage* image = MakeImage(dpy, screen);
    if (image == NULL) return 1;
    XMapWindow(dpy, win);
    XFlush(dpy);

    /* The benchmark's count of requests, as the eyes keep theirs: when and how many, once a second. */
    const char* logPath = getenv("PEEPKIN_REQUEST_LOG");
    FILE* log = logPath != NULL && *logPath != '\0' ? fopen(logPath, "w") : NULL;
    int64_t nextLog = 0;

    const int fd = ConnectionNumber(dpy);
    int lastX = -100000, lastY = -100000;
    int64_t next = NowNs() + kPeriodNs;
    for (;;) {
        int put = 0;
        /* Events already read with a reply cost no system call. */
        while (XEventsQueued(dpy, QueuedAlready) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            if (ev.type == Expose && ev.xexpose.count == 0) put = 1;
        }
        const int64_t left = next - NowNs();
        if (left > 0 && !put) {
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, (int)((left + 999999) / 1000000)) > 0) {
                XEventsQueued(dpy, QueuedAfterReading); /* reads them; a lost server ends us there */
                continue;
            }
        }
        if (log != NULL && NowNs() >= nextLog) {
            nextLog = NowNs() + 1000 * 1000 * 1000;
            rewind(log);
            fprintf(log, "%20lld %20llu\n", (long long)(NowNs() / 1000000), (unsigned long long)NextRequest(dpy) - 1);
            fflush(log);
        }
        if (NowNs() >= next) {
            next += kPeriodNs;
            if (next < NowNs()) next = NowNs() + kPeriodNs; /* fell behind: no burst of ticks */
            Window r, child;
            int rx, ry, cx, cy;
            unsigned mask;
            XQueryPointer(dpy, root, &r, &child, &rx, &ry, &cx, &cy, &mask);
            if (rx != lastX || ry != lastY) put = 1;
            lastX = rx;
            lastY = ry;
        }
        if (put) {
            XPutImage(dpy, win, gc, image, 0, 0, 0, 0, kWidth, kHeight);
            XFlush(dpy);
        }
    }
}

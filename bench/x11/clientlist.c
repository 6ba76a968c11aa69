/* A stand-in window manager with a very long client list, for
 * bench/x11/client_list.sh: what the eyes pay for each move of another window
 * when the desktop lists N clients (no real manager keeps 200,000 windows).
 *
 *   clientlist N
 *
 * Says it is an EWMH manager (_NET_SUPPORTING_WM_CHECK, _NET_SUPPORTED), maps
 * two windows, "active" (the active window, which the eyes perch on) and
 * "mover", makes N-2 more that are never mapped, lists all N in
 * _NET_CLIENT_LIST and _NET_CLIENT_LIST_STACKING, prints "ready" and waits.
 * SIGUSR1 starts moving "mover" a pixel every 50 ms (to and fro), SIGUSR2 stops
 * it; at each SIGUSR2 it prints the moves made so far and where the last
 * window of another client that it saw mapped or moved lies ("MOVES X Y": the
 * eyes, as they are the only other client; a search of the tree is no use
 * with so many windows). Runs until killed. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static volatile sig_atomic_t s_moving = 0, s_report = 0;

static void OnStart(int sig) {
    (void)sig;
    s_moving = 1;
}

static void OnStop(int sig) {
    (void)sig;
    s_moving = 0;
    s_report = 1;
}

static int Quiet(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

static void Name(Display* dpy, Window w, const char* name) {
    XStoreName(dpy, w, name);
    XClassHint hint = {(char*)name, (char*)"Bench"};
    XSetClassHint(dpy, w, &hint);
}

int main(int argc, char** argv) {
    const long n = argc == 2 ? atol(argv[1]) : 0;
    if (n < 2) {
        fprintf(stderr, "usage: clientlist N   (N >= 2)\n");
        return 2;
    }
    Display* dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "clientlist: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(Quiet);
    const Window root = DefaultRootWindow(dpy);
    Atom a[6];
    char* names[6] = {"_NET_SUPPORTING_WM_CHECK", "_NET_SUPPORTED", "_NET_CLIENT_LIST",
                      "_NET_CLIENT_LIST_STACKING", "_NET_ACTIVE_WINDOW", "_NET_WM_NAME"};
    XInternAtoms(dpy, names, 6, False, a);

    const Window check = XCreateSimpleWindow(dpy, root, -10, -10, 1, 1, 0, 0, 0);
    XChangeProperty(dpy, check, a[0], XA_WINDOW, 32, PropModeReplace, (const unsigned char*)&check, 1);
    XChangeProperty(dpy, root, a[0], XA_WINDOW, 32, PropModeReplace, (const unsigned char*)&check, 1);
    XChangeProperty(dpy, root, a[1], XA_ATOM, 32, PropModeReplace, (const unsigned char*)&a[2], 4);

    Window* list = malloc((size_t)n * sizeof(Window));
    if (list == NULL) return 1;
    list[0] = XCreateSimpleWindow(dpy, root, 100, 200, 400, 200, 0, 0, 0x808080);
    Name(dpy, list[0], "active");
    list[1] = XCreateSimpleWindow(dpy, root, 600, 500, 200, 100, 0, 0, 0x606060);
    Name(dpy, list[1], "mover");
    XSetWindowAttributes attrs;
    memset(&attrs, 0, sizeof attrs);
    for (long i = 2; i < n; ++i) {
        list[i] = XCreateWindow(dpy, root, (int)(i % 900), (int)(i % 700), 10, 10, 0, 0, InputOnly,
                                CopyFromParent, 0, &attrs);
        if (i % 4096 == 0) XFlush(dpy);
    }
    XMapWindow(dpy, list[0]);
    XMapWindow(dpy, list[1]);
    /* A property request is limited in size: the list goes in pieces. */
    const long piece = 65536;
    for (long at = 0; at < n; at += piece) {
        const int count = (int)(n - at < piece ? n - at : piece);
        for (int p = 2; p <= 3; ++p)
            XChangeProperty(dpy, root, a[p], XA_WINDOW, 32, at == 0 ? PropModeReplace : PropModeAppend,
                            (const unsigned char*)(list + at), count);
    }
    XChangeProperty(dpy, root, a[4], XA_WINDOW, 32, PropModeReplace, (const unsigned char*)&list[0], 1);
    XSelectInput(dpy, root, SubstructureNotifyMask);
    XSync(dpy, False);

    struct sigaction start, stop;
    memset(&start, 0, sizeof start);
    memset(&stop, 0, sizeof stop);
    start.sa_handler = OnStart;
    stop.sa_handler = OnStop;
    sigaction(SIGUSR1, &start, NULL);
    sigaction(SIGUSR2, &stop, NULL);
    printf("ready\n");
    fflush(stdout);

    long moves = 0;
    int otherX = -100000, otherY = -100000;
    const struct timespec period = {0, 50 * 1000 * 1000};
    for (;;) {
        nanosleep(&period, NULL);
        while (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
            /* Ids of one client share their high bits. */
            if (ev.type == ConfigureNotify && (ev.xconfigure.window >> 21) != (check >> 21)) {
                otherX = ev.xconfigure.x;
                otherY = ev.xconfigure.y;
            } else if (ev.type == MapNotify && (ev.xmap.window >> 21) != (check >> 21)) {
                Window r;
                unsigned w, h, b, d;
                XGetGeometry(dpy, ev.xmap.window, &r, &otherX, &otherY, &w, &h, &b, &d);
            }
        }
        if (s_report) {
            s_report = 0;
            printf("%ld %d %d\n", moves, otherX, otherY);
            fflush(stdout);
        }
        if (!s_moving) continue;
        XMoveWindow(dpy, list[1], 600 + (int)(moves % 2), 500);
        XFlush(dpy);
        ++moves;
    }
}

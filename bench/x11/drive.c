/* What the benchmark does on the X server besides running the programs.
 *   drive move CX CY R
 *       moves the pointer through XTest every 20 ms, round a circle of radius R
 *       about (CX, CY), until it is killed
 *   drive wait TITLE TIMEOUT_MS
 *       waits for a window named TITLE to be viewable
 *   drive capture TITLE FILE TIMEOUT_MS
 *       waits for the window named TITLE and keeps in FILE every picture it
 *       shows (inside its shape) during its first 2 seconds: the frames of the
 *       program's start
 *   drive launch TITLE FILE RESULT TIMEOUT_MS -- COMMAND [ARG...]
 *       becomes COMMAND (the caller's process id stays the program's) and
 *       writes to RESULT the milliseconds from the exec until the window named
 *       TITLE shows one of the frames kept in FILE, or "timeout"
 *   drive windows N
 *       maps N managed windows of one client, as a busy desktop holds them
 *       (titles, classes, some tool windows, some owned by another), waits
 *       until the window manager lists them all, prints "ready" and keeps them
 *       until it is killed
 *   drive churn
 *       creates a mapped managed window every 50 ms and destroys the oldest
 *       once 10 are up (20 windows created and 20 destroyed a second), until it
 *       is killed
 *   drive shake WINDOW
 *       moves the window (an id) 20 pixels back and forth and raises it every
 *       50 ms, until it is killed
 *   drive menu up|gone TIMEOUT_MS
 *       waits until a popup menu is open, or until none is
 * Exits 0 when done, 1 on a timeout or failure, 2 on bad arguments. */
#define _POSIX_C_SOURCE 200809L
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/shape.h>
#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "platform/x11/xproperty.h"

static int64_t NowNs(void) {
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (int64_t)ts.tv_sec * 1000000000 + ts.tv_nsec;
}

static void SleepUntil(int64_t ns) {
    const struct timespec ts = {(time_t)(ns / 1000000000), (long)(ns % 1000000000)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, NULL) != 0) {
    }
}

static int Quiet(Display* d, XErrorEvent* e) {
    (void)d;
    (void)e;
    return 0;
}

/* --- Finding the window ------------------------------------------------------ */

static int NameIs(Display* dpy, Window w, const char* title) {
    static Atom netWmName = None, utf8 = None;
    if (netWmName == None) {
        netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
        utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    }
    unsigned long n = 0;
    int match = 0;
    unsigned char* data = ReadXProperty(dpy, w, netWmName, utf8, 256, &n, NULL);
    if (data != NULL) {
        match = n == strlen(title) && memcmp(data, title, n) == 0;
        XFree(data);
        if (n > 0) return match;
    }
    char* name = NULL;
    if (XFetchName(dpy, w, &name) && name != NULL) {
        match = strcmp(name, title) == 0;
        XFree(name);
    }
    return match;
}

/* The manager's client list (its first 1024 entries), to be freed with XFree;
 * NULL when there is none. One request. */
static unsigned long* ClientList(Display* dpy, unsigned long* n) {
    static Atom clientList = None;
    if (clientList == None) clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
    return (unsigned long*)ReadXProperty(dpy, DefaultRootWindow(dpy), clientList, XA_WINDOW, 1024, n, NULL);
}

/* The managed windows come from the manager's client list. */
static Window FindClient(Display* dpy, const char* title) {
    unsigned long n = 0;
    unsigned long* list = ClientList(dpy, &n);
    if (list == NULL) return None;
    Window found = None;
    for (unsigned long i = 0; i < n && found == None; ++i)
        if (NameIs(dpy, (Window)list[i], title)) found = (Window)list[i];
    XFree(list);
    return found;
}

/* The watcher's search, which runs every millisecond while the program it times
 * starts: each listed client's name is read once, and again only when the client
 * tells of a new one, so that a look costs one request however many windows the
 * desktop holds. Reading every client's name at every look took two round trips
 * a client, and the server served those before the requests of the program and
 * of the window manager: the busier the desktop, the later the first frame. */
typedef struct {
    Window* seen;
    unsigned long n, cap;
} Finder;

static int Seen(const Finder* f, Window w) {
    for (unsigned long i = 0; i < f->n; ++i)
        if (f->seen[i] == w) return 1;
    return 0;
}

/* A destroyed window's id may come back for a new window: a program started
 * again makes its windows with the same ids. */
static void Forget(Finder* f, Window w) {
    for (unsigned long i = 0; i < f->n;) {
        if (f->seen[i] == w)
            f->seen[i] = f->seen[--f->n];
        else
            ++i;
    }
}

static Window FindNewClient(Display* dpy, Finder* f, const char* title) {
    static Atom netWmName = None;
    if (netWmName == None) netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    XEvent ev;
    while (XCheckMaskEvent(dpy, StructureNotifyMask, &ev))
        if (ev.type == DestroyNotify) Forget(f, ev.xdestroywindow.window);
    while (XCheckMaskEvent(dpy, PropertyChangeMask, &ev))
        if ((ev.xproperty.atom == netWmName || ev.xproperty.atom == XA_WM_NAME) &&
            Seen(f, ev.xproperty.window) && NameIs(dpy, ev.xproperty.window, title))
            return ev.xproperty.window;
    unsigned long n = 0;
    unsigned long* list = ClientList(dpy, &n);
    if (list == NULL) return None;
    Window found = None;
    for (unsigned long i = 0; i < n && found == None; ++i) {
        const Window w = (Window)list[i];
        if (Seen(f, w)) continue;
        if (f->n == f->cap) {
            const unsigned long cap = f->cap ? 2 * f->cap : 256;
            Window* more = realloc(f->seen, cap * sizeof(Window));
            if (more == NULL) break;
            f->seen = more;
            f->cap = cap;
        }
        f->seen[f->n++] = w;
        /* Told of a new name (or its end) from here on, then the name it has now. */
        XSelectInput(dpy, w, PropertyChangeMask | StructureNotifyMask);
        if (NameIs(dpy, w, title)) found = w;
    }
    XFree(list);
    return found;
}

/* --- Pictures ------------------------------------------------------------------ */

/* A window's pixels as 0xRRGGBB, with 0xFF000000 marking pixels outside its shape. */
typedef struct {
    int w, h;
    uint32_t* px;
} Picture;

static int Grab(Display* dpy, Window win, Picture* out) {
    XWindowAttributes a;
    if (!XGetWindowAttributes(dpy, win, &a) || a.map_state != IsViewable) return 0;
    XImage* img = XGetImage(dpy, win, 0, 0, (unsigned)a.width, (unsigned)a.height, AllPlanes, ZPixmap);
    if (img == NULL) return 0;
    out->w = a.width;
    out->h = a.height;
    out->px = malloc((size_t)a.width * (size_t)a.height * sizeof(uint32_t));
    if (out->px == NULL) {
        XDestroyImage(img);
        return 0;
    }
    for (size_t i = 0; i < (size_t)a.width * (size_t)a.height; ++i)
        out->px[i] = 0xFF000000u; /* outside until a shape rectangle says not */
    int count = 0, order = 0;
    XRectangle* r = XShapeGetRectangles(dpy, win, ShapeBounding, &count, &order);
    for (int i = 0; i < count; ++i)
        for (int y = r[i].y; y < r[i].y + r[i].height && y < a.height; ++y)
            for (int x = r[i].x; x < r[i].x + r[i].width && x < a.width; ++x)
                if (x >= 0 && y >= 0)
                    out->px[(size_t)y * a.width + x] = (uint32_t)XGetPixel(img, x, y) & 0xFFFFFFu;
    if (r != NULL) XFree(r);
    XDestroyImage(img);
    return 1;
}

static int Same(const Picture* a, const Picture* b) {
    return a->w == b->w && a->h == b->h && memcmp(a->px, b->px, (size_t)a->w * a->h * sizeof(uint32_t)) == 0;
}

/* Inside the reference's shape the pixels must agree; outside it anything goes. */
static int Shows(const Picture* now, const Picture* ref) {
    if (now->w != ref->w || now->h != ref->h) return 0;
    for (size_t i = 0; i < (size_t)ref->w * ref->h; ++i)
        if (!(ref->px[i] & 0xFF000000u) && now->px[i] != ref->px[i]) return 0;
    return 1;
}

/* A picture of one colour is no frame: the window before its first put. */
static int Uniform(const Picture* p) {
    uint32_t first = 0xFF000000u;
    for (size_t i = 0; i < (size_t)p->w * p->h; ++i) {
        if (p->px[i] & 0xFF000000u) continue;
        if (first == 0xFF000000u) first = p->px[i];
        if (p->px[i] != first) return 0;
    }
    return 1;
}

/* The frames of a program's start, in a file: count, then each one's size and pixels. */
enum { kMaxFrames = 64 };
typedef struct {
    int n;
    Picture frame[kMaxFrames];
} Frames;

static int Save(const char* file, const Frames* f) {
    FILE* out = fopen(file, "wb");
    if (out == NULL) return 0;
    int ok = fwrite(&f->n, sizeof f->n, 1, out) == 1;
    for (int i = 0; ok && i < f->n; ++i) {
        const Picture* p = &f->frame[i];
        ok = fwrite(&p->w, sizeof p->w, 1, out) == 1 && fwrite(&p->h, sizeof p->h, 1, out) == 1 &&
             fwrite(p->px, sizeof(uint32_t), (size_t)p->w * p->h, out) == (size_t)p->w * p->h;
    }
    return fclose(out) == 0 && ok;
}

static int Load(const char* file, Frames* f) {
    FILE* in = fopen(file, "rb");
    if (in == NULL) return 0;
    int ok = fread(&f->n, sizeof f->n, 1, in) == 1 && f->n > 0 && f->n <= kMaxFrames;
    for (int i = 0; ok && i < f->n; ++i) {
        Picture* p = &f->frame[i];
        ok = fread(&p->w, sizeof p->w, 1, in) == 1 && fread(&p->h, sizeof p->h, 1, in) == 1 && p->w > 0 &&
             p->h > 0 && p->w < 4096 && p->h < 4096;
        if (ok) {
            p->px = malloc((size_t)p->w * p->h * sizeof(uint32_t));
            ok = p->px != NULL &&
                 fread(p->px, sizeof(uint32_t), (size_t)p->w * p->h, in) == (size_t)p->w * p->h;
        }
    }
    fclose(in);
    return ok;
}

static int ShowsAny(const Picture* now, const Frames* f) {
    for (int i = 0; i < f->n; ++i)
        if (Shows(now, &f->frame[i])) return 1;
    return 0;
}

/* --- Commands ------------------------------------------------------------------ */

static _Noreturn void Move(Display* dpy, int cx, int cy, int radius) {
    const int64_t period = 20 * 1000 * 1000;
    int64_t next = NowNs();
    for (long step = 0;; ++step) {
        /* 150 steps a turn: every step lands on another pixel. */
        const double angle = (double)(step % 150) * (6.283185307179586 / 150.0);
        XTestFakeMotionEvent(dpy, DefaultScreen(dpy), cx + (int)lround(radius * cos(angle)),
                             cy + (int)lround(radius * sin(angle)), CurrentTime);
        XFlush(dpy);
        next += period;
        SleepUntil(next);
    }
}

static unsigned long ListedClients(Display* dpy) {
    const Atom clientList = XInternAtom(dpy, "_NET_CLIENT_LIST", False);
    unsigned long n = 0;
    unsigned char* data = ReadXProperty(dpy, DefaultRootWindow(dpy), clientList, XA_WINDOW, 65536, &n, NULL);
    if (data != NULL) XFree(data);
    return n;
}

static _Noreturn void Windows(Display* dpy, int count) {
    const Atom netWmName = XInternAtom(dpy, "_NET_WM_NAME", False);
    const Atom utf8 = XInternAtom(dpy, "UTF8_STRING", False);
    const Atom type = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE", False);
    const Atom utility = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_UTILITY", False);
    const Atom normal = XInternAtom(dpy, "_NET_WM_WINDOW_TYPE_NORMAL", False);
    const unsigned long before = ListedClients(dpy);
    const Window root = DefaultRootWindow(dpy);
    Window first = None;
    Window* windows = calloc((size_t)count + 1, sizeof(Window));
    if (windows == NULL) exit(1);
    for (int i = 0; i < count; ++i) {
        /* Spread over the screen's upper part, away from the eyes and the cursor's circle. */
        const int x = (i * 37) % 700, y = (i * 23) % 150;
        const Window w = XCreateSimpleWindow(dpy, root, x, y, 160 + i % 40, 90 + i % 30, 0, 0, 0xC0C0C0);
        windows[i] = w;
        char title[64];
        snprintf(title, sizeof title, "busy window %d", i);
        XStoreName(dpy, w, title);
        XChangeProperty(dpy, w, netWmName, utf8, 8, PropModeReplace, (const unsigned char*)title,
                        (int)strlen(title));
        XClassHint hint = {"busy", "Busy"};
        XSetClassHint(dpy, w, &hint);
        const Atom kind = i % 5 == 4 ? utility : normal;
        XChangeProperty(dpy, w, type, XA_ATOM, 32, PropModeReplace, (const unsigned char*)&kind, 1);
        if (first == None)
            first = w;
        else if (i % 7 == 6)
            XSetTransientForHint(dpy, w, first);
        XMapWindow(dpy, w);
    }
    XFlush(dpy);
    /* Every one on the screen and listed by the window manager. A manager that is
     * still starting up may miss a map request: it is asked again. */
    for (const int64_t deadline = NowNs() + 30000 * 1000000LL;;) {
        int shown = 0;
        for (int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy, windows[i], &a) && a.map_state == IsViewable) ++shown;
        }
        if (shown == count && ListedClients(dpy) >= before + (unsigned long)count) break;
        if (NowNs() > deadline) {
            fprintf(stderr, "drive: %d of %d windows on the screen\n", shown, count);
            exit(1);
        }
        SleepUntil(NowNs() + 200 * 1000000);
        for (int i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(dpy, windows[i], &a) && a.map_state == IsUnmapped)
                XMapWindow(dpy, windows[i]);
        }
        XFlush(dpy);
    }
    printf("ready\n");
    fflush(stdout);
    for (;;) {
        XEvent ev;
        XNextEvent(dpy, &ev);
    }
}

static int Wait(Display* dpy, const char* title, int timeoutMs) {
    const int64_t deadline = NowNs() + (int64_t)timeoutMs * 1000000;
    for (;;) {
        const Window win = FindClient(dpy, title);
        XWindowAttributes a;
        if (win != None && XGetWindowAttributes(dpy, win, &a) && a.map_state == IsViewable) return 0;
        if (NowNs() > deadline) return 1;
        SleepUntil(NowNs() + 5 * 1000000);
    }
}

/* A popup menu is open: a viewable override-redirect child of the root on the
 * screen, larger than the 1x1 window a window manager may keep off it. */
static int MenuOpen(Display* dpy) {
    Window root, parent, *children = NULL;
    unsigned n = 0;
    int open = 0;
    if (!XQueryTree(dpy, DefaultRootWindow(dpy), &root, &parent, &children, &n)) return 0;
    for (unsigned i = 0; i < n && !open; ++i) {
        XWindowAttributes a;
        open = XGetWindowAttributes(dpy, children[i], &a) && a.override_redirect && a.map_state == IsViewable &&
               a.width > 2 && a.height > 2 && a.x + a.width > 0 && a.y + a.height > 0;
    }
    if (children != NULL) XFree(children);
    return open;
}

static int WaitMenu(Display* dpy, int open, int timeoutMs) {
    const int64_t deadline = NowNs() + (int64_t)timeoutMs * 1000000;
    while (MenuOpen(dpy) != open) {
        if (NowNs() > deadline) return 1;
        SleepUntil(NowNs() + 5 * 1000000);
    }
    return 0;
}

/* Every picture the window holds for two looks in a row during its first
 * seconds: the frames a program shows as it starts (a blink, say). A picture
 * that lasts under 5 ms may be missed; the next frame then counts instead. */
static int Capture(Display* dpy, const char* title, const char* file, int timeoutMs) {
    const int64_t deadline = NowNs() + (int64_t)timeoutMs * 1000000;
    Window win = None;
    while ((win = FindClient(dpy, title)) == None) {
        if (NowNs() > deadline) return 1;
        SleepUntil(NowNs() + 5 * 1000000);
    }
    static Frames frames;
    Picture prev = {0, 0, NULL};
    for (const int64_t end = NowNs() + 2000 * 1000000LL; NowNs() < end;) {
        Picture now = {0, 0, NULL};
        if (Grab(dpy, win, &now)) {
            if (prev.px != NULL && Same(&prev, &now) && !Uniform(&now) && !ShowsAny(&now, &frames) &&
                frames.n < kMaxFrames) {
                Picture* keep = &frames.frame[frames.n++];
                *keep = now;
                keep->px = malloc((size_t)now.w * now.h * sizeof(uint32_t));
                memcpy(keep->px, now.px, (size_t)now.w * now.h * sizeof(uint32_t));
            }
            free(prev.px);
            prev = now;
        }
        SleepUntil(NowNs() + 5 * 1000000);
    }
    if (frames.n == 0) {
        fprintf(stderr, "drive: %s showed no picture\n", title);
        return 1;
    }
    return Save(file, &frames) ? 0 : 1;
}

/* The watcher: a grandchild, so the program never has a child of ours to reap. */
static void Watch(const char* title, const Frames* ref, const char* result, int timeoutMs, int ready) {
    Display* dpy = XOpenDisplay(NULL);
    Finder finder = {NULL, 0, 0};
    if (dpy != NULL) {
        XSetErrorHandler(Quiet);
        /* The windows already there are looked at before the program starts, not
         * while it does; one of them with the title is a window of an earlier run
         * that the manager has yet to forget. */
        FindNewClient(dpy, &finder, title);
    }
    const char go = dpy != NULL ? 1 : 0;
    if (write(ready, &go, 1) != 1 || dpy == NULL) _exit(1);
    const int64_t start = NowNs(), deadline = start + (int64_t)timeoutMs * 1000000;
    close(ready);
    Window win = None;
    char text[64] = "timeout\n";
    while (NowNs() < deadline) {
        if (win == None) win = FindNewClient(dpy, &finder, title);
        Picture now = {0, 0, NULL};
        if (win != None && Grab(dpy, win, &now)) {
            const int shown = ShowsAny(&now, ref);
            free(now.px);
            if (shown) {
                snprintf(text, sizeof text, "%.1f\n", (double)(NowNs() - start) / 1e6);
                break;
            }
        }
        SleepUntil(NowNs() + 1000000);
    }
    FILE* f = fopen(result, "w");
    if (f != NULL) {
        fputs(text, f);
        fclose(f);
    }
    _exit(0);
}

static int Launch(const char* title, const char* file, const char* result, int timeoutMs, char** command) {
    static Frames ref;
    if (!Load(file, &ref)) {
        fprintf(stderr, "drive: cannot read %s\n", file);
        return 1;
    }
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return 1;
    const pid_t child = fork();
    if (child < 0) return 1;
    if (child == 0) {
        close(pipeFds[0]);
        if (fork() == 0) Watch(title, &ref, result, timeoutMs, pipeFds[1]);
        _exit(0);
    }
    close(pipeFds[1]);
    waitpid(child, NULL, 0);
    char go = 0;
    if (read(pipeFds[0], &go, 1) != 1 || !go) {
        fprintf(stderr, "drive: the watcher could not open the display\n");
        return 1;
    }
    close(pipeFds[0]);
    execvp(command[0], command);
    perror(command[0]);
    return 1;
}

static _Noreturn void Churn(Display* dpy) {
    enum { kLive = 10 };
    const Window root = DefaultRootWindow(dpy);
    Window live[kLive] = {0};
    const int64_t period = 50 * 1000 * 1000;
    int64_t next = NowNs();
    for (long i = 0;; ++i) {
        Window* slot = &live[i % kLive];
        if (*slot != None) XDestroyWindow(dpy, *slot);
        /* Above the busy windows, away from the eyes and the cursor's circle. */
        *slot = XCreateSimpleWindow(dpy, root, 20 + (int)(i % 13) * 40, 20 + (int)(i % 7) * 15, 120, 60, 0, 0,
                                    0xA0A0A0);
        char title[64];
        snprintf(title, sizeof title, "churn window %ld", i);
        XStoreName(dpy, *slot, title);
        XMapWindow(dpy, *slot);
        XFlush(dpy);
        next += period;
        SleepUntil(next);
        while (XPending(dpy) > 0) {
            XEvent ev;
            XNextEvent(dpy, &ev);
        }
    }
}

static _Noreturn void Shake(Display* dpy, Window w) {
    /* About where the window is: the window manager places it from there. */
    int x = 0, y = 0;
    Window child;
    if (!XTranslateCoordinates(dpy, w, DefaultRootWindow(dpy), 0, 0, &x, &y, &child)) exit(1);
    const int64_t period = 50 * 1000 * 1000;
    int64_t next = NowNs();
    for (long i = 0;; ++i) {
        XMoveWindow(dpy, w, x + (i % 2 ? 20 : 0), y + (i % 2 ? 10 : 0));
        XRaiseWindow(dpy, w);
        XFlush(dpy);
        next += period;
        SleepUntil(next);
    }
}

int main(int argc, char** argv) {
    if (argc >= 8 && strcmp(argv[1], "launch") == 0 && strcmp(argv[6], "--") == 0)
        return Launch(argv[2], argv[3], argv[4], atoi(argv[5]), argv + 7);
    Display* dpy = XOpenDisplay(NULL);
    if (dpy == NULL) {
        fprintf(stderr, "drive: cannot open display\n");
        return 1;
    }
    XSetErrorHandler(Quiet);
    if (argc == 5 && strcmp(argv[1], "move") == 0) Move(dpy, atoi(argv[2]), atoi(argv[3]), atoi(argv[4]));
    if (argc == 4 && strcmp(argv[1], "wait") == 0) return Wait(dpy, argv[2], atoi(argv[3]));
    if (argc == 5 && strcmp(argv[1], "capture") == 0) return Capture(dpy, argv[2], argv[3], atoi(argv[4]));
    if (argc == 3 && strcmp(argv[1], "windows") == 0 && atoi(argv[2]) >= 0) Windows(dpy, atoi(argv[2]));
    if (argc == 2 && strcmp(argv[1], "churn") == 0) Churn(dpy);
    if (argc == 3 && strcmp(argv[1], "shake") == 0) Shake(dpy, (Window)strtoul(argv[2], NULL, 0));
    if (argc == 4 && strcmp(argv[1], "menu") == 0 && (!strcmp(argv[2], "up") || !strcmp(argv[2], "gone")))
        return WaitMenu(dpy, !strcmp(argv[2], "up"), atoi(argv[3]));
    fprintf(stderr,
            "usage: drive move CX CY R | wait TITLE TIMEOUT_MS | capture TITLE FILE TIMEOUT_MS |\n"
            "       launch TITLE FILE RESULT TIMEOUT_MS -- COMMAND [ARG...] | windows N | churn | shake "
            "WINDOW |\n       menu up|gone TIMEOUT_MS\n");
    return 2;
}

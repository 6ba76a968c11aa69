/* peepkin-wl-pointer: moves the compositor's own pointer and takes its
 * screenshots, for the Wayland suite and benchmark. XWayland's pointer (what
 * xdotool moves) is only its own idea; this goes through the compositor.
 *
 *   peepkin-wl-pointer gnome|kwin     reads commands from standard input, one a line,
 *                                     and answers each with "ok" or "error ...":
 *     to X Y        the pointer to the global point (logical pixels)
 *     by DX DY      the pointer moved by so much, as a hand moves a mouse
 *     circle X Y R S  the pointer round a circle of radius R about (X, Y) for S
 *                   seconds, a step every 20 ms, a turn every 2 s (for the benchmark)
 *     press | release   the left button
 *     shot X Y W H FILE  a PPM of that part of the screen as the compositor shows it
 *
 * GNOME: org.gnome.Mutter.RemoteDesktop (relative motion lands on the exact
 * pixel, so "to" first pushes the pointer into the top left corner, then moves
 * by the target) and org.gnome.Shell.Screenshot (which wants the shell's unsafe
 * mode, set by the suite's own extension). KWin: the fake-input protocol
 * (KWIN_WAYLAND_NO_PERMISSION_CHECKS=1) and org.kde.KWin.ScreenShot2
 * (KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1). A remote-desktop session lives as
 * long as this program's bus connection, so it runs for the whole test.
 */
#include <errno.h>
#include <fcntl.h>
#include <gio/gio.h>
#include <gio/gunixfdlist.h>
#include <gdk-pixbuf/gdk-pixbuf.h>
#include <linux/input-event-codes.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <wayland-client.h>

#include "fake-input-client-protocol.h"

static GDBusConnection *bus;
static char *rd_session; /* GNOME: the remote-desktop session's object path */
static struct wl_display *wl;
static struct org_kde_kwin_fake_input *fake;
static int kwin;

static void registry_global(void *data, struct wl_registry *reg, uint32_t name, const char *iface,
                            uint32_t version) {
    (void)data;
    if (strcmp(iface, org_kde_kwin_fake_input_interface.name) == 0)
        fake = wl_registry_bind(reg, name, &org_kde_kwin_fake_input_interface, version < 4 ? version : 4);
}
static void registry_remove(void *data, struct wl_registry *reg, uint32_t name) {
    (void)data, (void)reg, (void)name;
}
static const struct wl_registry_listener registry_listener = {registry_global, registry_remove};

static GVariant *call(const char *dest, const char *path, const char *iface, const char *method,
                      GVariant *args, const char *reply, GError **err) {
    return g_dbus_connection_call_sync(bus, dest, path, iface, method, args,
                                       reply ? G_VARIANT_TYPE(reply) : NULL, G_DBUS_CALL_FLAGS_NONE, 10000,
                                       NULL, err);
}

static int start(void) {
    GError *err = NULL;
    bus = g_bus_get_sync(G_BUS_TYPE_SESSION, NULL, &err);
    if (!bus) {
        fprintf(stderr, "peepkin-wl-pointer: no session bus: %s\n", err->message);
        return 0;
    }
    if (kwin) {
        wl = wl_display_connect(NULL);
        if (!wl) {
            fprintf(stderr, "peepkin-wl-pointer: no Wayland display\n");
            return 0;
        }
        struct wl_registry *reg = wl_display_get_registry(wl);
        wl_registry_add_listener(reg, &registry_listener, NULL);
        wl_display_roundtrip(wl);
        if (!fake) {
            fprintf(stderr, "peepkin-wl-pointer: the compositor offers no fake input\n");
            return 0;
        }
        org_kde_kwin_fake_input_authenticate(fake, "peepkin tests", "moves the pointer for a test");
        wl_display_roundtrip(wl);
        return 1;
    }
    GVariant *r = call("org.gnome.Mutter.RemoteDesktop", "/org/gnome/Mutter/RemoteDesktop",
                       "org.gnome.Mutter.RemoteDesktop", "CreateSession", NULL, "(o)", &err);
    if (!r) {
        fprintf(stderr, "peepkin-wl-pointer: no remote-desktop session: %s\n", err->message);
        return 0;
    }
    g_variant_get(r, "(o)", &rd_session);
    g_variant_unref(r);
    r = call("org.gnome.Mutter.RemoteDesktop", rd_session, "org.gnome.Mutter.RemoteDesktop.Session", "Start",
             NULL, NULL, &err);
    if (!r) {
        fprintf(stderr, "peepkin-wl-pointer: the session did not start: %s\n", err->message);
        return 0;
    }
    g_variant_unref(r);
    return 1;
}

/* Where GNOME's pointer went last; while the button is down (a drag) "to" moves
 * from there, as a passage through the corner would drop the window there. */
static int last_x, last_y, pressed_now;

static int gnome_motion(double dx, double dy, GError **err) {
    GVariant *r = call("org.gnome.Mutter.RemoteDesktop", rd_session, "org.gnome.Mutter.RemoteDesktop.Session",
                       "NotifyPointerMotionRelative", g_variant_new("(dd)", dx, dy), NULL, err);
    if (r) g_variant_unref(r);
    return r != NULL;
}

static int pointer_to(int x, int y, GError **err) {
    if (kwin) {
        org_kde_kwin_fake_input_pointer_motion_absolute(fake, wl_fixed_from_int(x), wl_fixed_from_int(y));
        return wl_display_roundtrip(wl) >= 0;
    }
    const int ok = pressed_now ? gnome_motion(x - last_x, y - last_y, err)
                               : gnome_motion(-100000, -100000, err) && gnome_motion(x, y, err);
    last_x = x, last_y = y;
    return ok;
}

static int pointer_by(int dx, int dy, GError **err) {
    if (kwin) {
        org_kde_kwin_fake_input_pointer_motion(fake, wl_fixed_from_int(dx), wl_fixed_from_int(dy));
        return wl_display_roundtrip(wl) >= 0;
    }
    last_x += dx, last_y += dy;
    return gnome_motion(dx, dy, err);
}

static int button(int pressed, GError **err) {
    pressed_now = pressed;
    if (kwin) {
        org_kde_kwin_fake_input_button(fake, BTN_LEFT, pressed ? 1 : 0);
        return wl_display_roundtrip(wl) >= 0;
    }
    GVariant *r = call("org.gnome.Mutter.RemoteDesktop", rd_session, "org.gnome.Mutter.RemoteDesktop.Session",
                       "NotifyPointerButton", g_variant_new("(ib)", BTN_LEFT, pressed), NULL, err);
    if (r) g_variant_unref(r);
    return r != NULL;
}

static int circle(int cx, int cy, int r, int seconds, GError **err) {
    const int steps = seconds * 50;
    if (!pointer_to(cx + r, cy, err)) return 0;
    int x = cx + r, y = cy;
    for (int i = 1; i <= steps; ++i) {
        const double a = 2 * G_PI * (i % 100) / 100.0;
        const int nx = cx + (int)lround(r * cos(a)), ny = cy + (int)lround(r * sin(a));
        if (!(kwin ? pointer_to(nx, ny, err) : pointer_by(nx - x, ny - y, err))) return 0;
        x = nx, y = ny;
        g_usleep(20000);
    }
    return 1;
}

static int write_ppm(const char *file, int w, int h, const unsigned char *rgb) {
    FILE *f = fopen(file, "wb");
    if (!f) return 0;
    fprintf(f, "P6\n%d %d\n255\n", w, h);
    const int ok = fwrite(rgb, 3, (size_t)w * h, f) == (size_t)w * h;
    return fclose(f) == 0 && ok;
}

/* KWin writes the raw picture into a pipe and says its size and layout. */
static int kwin_shot(int x, int y, int w, int h, const char *file, GError **err) {
    int fds[2];
    if (pipe(fds) != 0) return 0;
    GUnixFDList *list = g_unix_fd_list_new_from_array(&fds[1], 1);
    GVariantBuilder opts;
    g_variant_builder_init(&opts, G_VARIANT_TYPE("a{sv}"));
    g_variant_builder_add(&opts, "{sv}", "native-resolution", g_variant_new_boolean(TRUE));
    GVariant *r = g_dbus_connection_call_with_unix_fd_list_sync(
        bus, "org.kde.KWin", "/org/kde/KWin/ScreenShot2", "org.kde.KWin.ScreenShot2", "CaptureArea",
        g_variant_new("(iiuua{sv}h)", x, y, (guint32)w, (guint32)h, &opts, 0), G_VARIANT_TYPE("(a{sv})"),
        G_DBUS_CALL_FLAGS_NONE, 10000, list, NULL, NULL, err);
    g_object_unref(list);
    if (!r) {
        close(fds[0]);
        return 0;
    }
    guint32 width = 0, height = 0, stride = 0, format = 0;
    GVariant *dict = g_variant_get_child_value(r, 0);
    g_variant_lookup(dict, "width", "u", &width);
    g_variant_lookup(dict, "height", "u", &height);
    g_variant_lookup(dict, "stride", "u", &stride);
    g_variant_lookup(dict, "format", "u", &format);
    g_variant_unref(dict);
    g_variant_unref(r);
    const size_t size = (size_t)stride * height;
    unsigned char *raw = malloc(size ? size : 1);
    size_t got = 0;
    while (got < size) {
        const ssize_t n = read(fds[0], raw + got, size - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += (size_t)n;
    }
    close(fds[0]);
    /* 32-bit formats (RGB32, ARGB32, premultiplied) store B, G, R, A in memory. */
    int ok = got == size && width > 0 && (format == 4 || format == 5 || format == 6);
    if (!ok)
        fprintf(stderr, "peepkin-wl-pointer: unexpected picture (%ux%u format %u, %zu of %zu bytes)\n", width,
                height, format, got, size);
    if (ok) {
        unsigned char *rgb = malloc((size_t)width * height * 3);
        for (guint32 j = 0; j < height; ++j)
            for (guint32 i = 0; i < width; ++i) {
                const unsigned char *p = raw + (size_t)j * stride + (size_t)i * 4;
                unsigned char *q = rgb + ((size_t)j * width + i) * 3;
                q[0] = p[2], q[1] = p[1], q[2] = p[0];
            }
        ok = write_ppm(file, (int)width, (int)height, rgb);
        free(rgb);
    }
    free(raw);
    return ok;
}

/* The shell writes a PNG; the PPM is made with gdk-pixbuf. */
static int gnome_shot(int x, int y, int w, int h, const char *file, GError **err) {
    char png[4200];
    snprintf(png, sizeof png, "%s.png", file);
    GVariant *r = call("org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot", "org.gnome.Shell.Screenshot",
                       "ScreenshotArea", g_variant_new("(iiiibs)", x, y, w, h, FALSE, png), "(bs)", err);
    if (!r) return 0;
    gboolean done = FALSE;
    g_variant_get(r, "(bs)", &done, NULL);
    g_variant_unref(r);
    if (!done) return 0;
    GdkPixbuf *pb = gdk_pixbuf_new_from_file(png, err);
    if (!pb) return 0;
    const int pw = gdk_pixbuf_get_width(pb), ph = gdk_pixbuf_get_height(pb);
    const int n = gdk_pixbuf_get_n_channels(pb), stride = gdk_pixbuf_get_rowstride(pb);
    const guchar *px = gdk_pixbuf_get_pixels(pb);
    unsigned char *rgb = malloc((size_t)pw * ph * 3);
    for (int j = 0; j < ph; ++j)
        for (int i = 0; i < pw; ++i) memcpy(rgb + ((size_t)j * pw + i) * 3, px + (size_t)j * stride + i * n, 3);
    const int ok = write_ppm(file, pw, ph, rgb);
    free(rgb);
    g_object_unref(pb);
    unlink(png);
    return ok;
}

int main(int argc, char **argv) {
    if (argc != 2 || (strcmp(argv[1], "gnome") && strcmp(argv[1], "kwin"))) {
        fprintf(stderr, "usage: peepkin-wl-pointer gnome|kwin  (commands on standard input)\n");
        return 2;
    }
    kwin = strcmp(argv[1], "kwin") == 0;
    if (!start()) return 1;
    setvbuf(stdout, NULL, _IOLBF, 0);
    char line[4352];
    while (fgets(line, sizeof line, stdin)) {
        GError *err = NULL;
        int x = 0, y = 0, w = 0, h = 0, ok = 0;
        char file[4096];
        if (sscanf(line, "to %d %d", &x, &y) == 2)
            ok = pointer_to(x, y, &err);
        else if (sscanf(line, "by %d %d", &x, &y) == 2)
            ok = pointer_by(x, y, &err);
        else if (sscanf(line, "circle %d %d %d %d", &x, &y, &w, &h) == 4)
            ok = circle(x, y, w, h, &err);
        else if (strncmp(line, "press", 5) == 0)
            ok = button(1, &err);
        else if (strncmp(line, "release", 7) == 0)
            ok = button(0, &err);
        else if (sscanf(line, "shot %d %d %d %d %4095s", &x, &y, &w, &h, file) == 5)
            ok = kwin ? kwin_shot(x, y, w, h, file, &err) : gnome_shot(x, y, w, h, file, &err);
        else {
            printf("error unknown command\n");
            continue;
        }
        if (ok)
            printf("ok\n");
        else
            printf("error %s\n", err ? err->message : "failed");
        g_clear_error(&err);
    }
    return 0;
}

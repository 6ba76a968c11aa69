#include "platform/x11/displayscale.h"

#include <X11/Xresource.h>

#include <cstdio>
#include <cstdlib>

#include "platform/framework/scale.h"

namespace {

int32_t DesktopScale(Display* dpy, const char* program) {
    const char* resources = XResourceManagerString(dpy);
    if (resources == nullptr) return 1;
    XrmInitialize();
    XrmDatabase db = XrmGetStringDatabase(resources);
    if (db == nullptr) return 1;
    char* type = nullptr;
    XrmValue value{};
    int32_t n = 1;
    if (XrmGetResource(db, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr) {
        n = ScaleFromDpiText(value.addr);
        if (n == 0) {
            std::fprintf(stderr, "%s: Xft.dpi: %s is not a number of dots per inch; using scale 1\n", program,
                         value.addr);
            n = 1;
        }
    }
    XrmDestroyDatabase(db);
    return n;
}

}  // namespace

int32_t ChooseScale(Display* dpy, const char* program) {
    const char* asked = std::getenv("PEEPKIN_SCALE");
    if (asked == nullptr || *asked == '\0') return DesktopScale(dpy, program);
    if (const int32_t n = ParseDisplayScale(asked)) return n;
    const int32_t n = DesktopScale(dpy, program);
    std::fprintf(
        stderr,
        "%s: PEEPKIN_SCALE=\"%s\" is not a whole number from 1 to %d; using the desktop's scale, %d\n",
        program, asked, kMaxDisplayScale, n);
    return n;
}

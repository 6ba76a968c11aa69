// The Linux program: joins the arguments into the command line, opens the
// display and runs the program on it.
#include <FL/x.H>
#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

#include "platform/framework/app.h"
#include "platform/framework/context.h"
#include "platform/x11/x11desktop.h"
#include "platform/x11/xprops.h"

namespace {

// The atoms the toolkit interns one by one as it opens the display and maps its
// first window, a round trip each. Asked for in one batch first, they are in
// Xlib's cache when it asks.
void InternToolkitAtoms(Display* dpy) {
    const char* names[] = {"WM_DELETE_WINDOW",
                           "WM_PROTOCOLS",
                           "_MOTIF_WM_HINTS",
                           "TARGETS",
                           "CLIPBOARD",
                           "TIMESTAMP",
                           "PRIMARY_TIMESTAMP",
                           "CLIPBOARD_TIMESTAMP",
                           "XdndAware",
                           "XdndSelection",
                           "XdndEnter",
                           "XdndTypeList",
                           "XdndPosition",
                           "XdndLeave",
                           "XdndDrop",
                           "XdndStatus",
                           "XdndActionCopy",
                           "XdndFinished",
                           "text/uri-list",
                           "text/plain;charset=UTF-8",
                           "text/plain;charset=utf-8",
                           "text/plain",
                           "TEXT",
                           "COMPOUND_TEXT",
                           "UTF8_STRING",
                           "image/bmp",
                           "image/png",
                           "INCR",
                           "_NET_WM_PID",
                           "_NET_WM_NAME",
                           "_NET_WM_ICON_NAME",
                           "_NET_SUPPORTING_WM_CHECK",
                           "_NET_WM_STATE",
                           "_NET_WM_STATE_FULLSCREEN",
                           "_NET_WM_FULLSCREEN_MONITORS",
                           "_NET_WORKAREA",
                           "_NET_WM_ICON",
                           "_NET_ACTIVE_WINDOW",
                           "WM_LOCALE_NAME"};
    constexpr int n = sizeof names / sizeof names[0];
    Atom atoms[n];
    XInternAtoms(dpy, const_cast<char**>(names), n, False, atoms);
}

// The toolkit opens an input method as it opens the display, and Xlib's own
// reads the locale's compose sequences first: half a millisecond before the
// first picture, for a program that takes no text. It opens with an empty
// table; the user's setting is back in the environment before anything else
// runs (the task list is started with it).
void OpenToolkitDisplay(Display* dpy) {
    constexpr const char* kComposeFile = "XCOMPOSEFILE";
    const char* set = std::getenv(kComposeFile);
    const std::optional<std::string> user = set != nullptr ? std::optional<std::string>(set) : std::nullopt;
    setenv(kComposeFile, "/dev/null", 1);
    fl_open_display(dpy);
    if (user)
        setenv(kComposeFile, user->c_str(), 1);
    else
        unsetenv(kComposeFile);
}

}  // namespace

int AfxPlatformMain(CWinApp& app, int argc, char** argv) {
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    Display* dpy = XOpenDisplay(nullptr);
    if (dpy == nullptr) {
        const char* name = XDisplayName(nullptr);
        std::fprintf(stderr, "peepkin: cannot open display \"%s\"\n", name != nullptr ? name : "");
        return 1;
    }
    InternToolkitAtoms(dpy);
    // The desktop's atoms are answered while the toolkit opens the display,
    // which sends them with its first request. The root's attributes include
    // the events the toolkit selects on it, so they are asked for after it.
    CAtoms::Ask(dpy);
    OpenToolkitDisplay(dpy);
    AskRootAttributes(dpy);
    CX11Desktop desktop(dpy);
    CProcessContext context(desktop, app);
    return AfxWinMain(context, commandLine);
}

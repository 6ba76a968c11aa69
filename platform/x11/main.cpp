// The Linux program: joins the arguments into the command line, opens the
// display and runs the program on it.
#include <FL/x.H>
#include <X11/Xlib.h>

#include <cstdio>
#include <string>

#include "platform/framework/app.h"
#include "platform/x11/x11desktop.h"

int main(int argc, char** argv) {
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
    fl_open_display(dpy);
    CX11Desktop desktop(dpy);
    return AfxWinMain(desktop, commandLine);
}

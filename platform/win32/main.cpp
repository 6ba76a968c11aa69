// The program's start on Windows. The C runtime's split of the command line is
// not used: the window system hands over the whole line.
#include "platform/framework/app.h"
#include "platform/framework/context.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"

int AfxPlatformMain(CWinApp& app, int, char**) {
    CWin32Desktop desktop;
    CProcessContext context(desktop, app);
    return AfxWinMain(context, CommandLineAfterProgramName(Utf8FromWide(GetCommandLineW())));
}

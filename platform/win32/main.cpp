// The program's entry point on Windows.
#include "platform/framework/app.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"

// AfxWinMain gets a stack-held desktop and the UTF-8 command line; what it returns is the exit
// code.
int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    CWin32Desktop desktop;
    return AfxWinMain(desktop, CommandLineAfterProgramName(Utf8FromWide(GetCommandLineW())));
}

// The window-system operations as the program calls them: thin functions over
// the current process's desktop, named as on the program's home platform.
//
// Not for Win32 back-end files: several of these names are macros or functions
// of <windows.h> there.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/desktop.h"
#include "platform/framework/messages.h"
#include "platform/framework/messagesystem.h"
#include "platform/framework/types.h"

// The desktop the current process runs on (see context.h), for the life of its run.
CDesktop& Desktop();
bool HasDesktop();
// Its messages.
CMessageSystem& Messages();
// Whether the system can do that (desktop.h); the calls below do without what
// it cannot.
bool DesktopCan(Capability capability);

HWND FindWindow(const char* className, const char* title);
// The shell's window in a role, or none.
HWND FindShellWindow(ShellWindow role);
// Starts the system's task list program; FALSE when it could not be started.
BOOL StartTaskList();
HWND GetForegroundWindow();
BOOL SetForegroundWindow(HWND hwnd);
HWND GetDesktopWindow();
HWND GetActiveWindow();
HWND GetWindow(HWND hwnd, UINT relation);
BOOL IsWindowVisible(HWND hwnd);
uint32_t GetWindowExStyle(HWND hwnd);
std::string GetWindowText(HWND hwnd);
CRect GetWindowRect(HWND hwnd);
CCaptionMetrics GetCaptionMetrics(HWND hwnd);
BOOL GetWindowPlacement(HWND hwnd, CWindowPlacement* placement);
BOOL SetWindowPlacement(HWND hwnd, const CWindowPlacement* placement);
BOOL ShowWindow(HWND hwnd, int cmd);
// The monitors, the primary first; never empty (the screen when the desktop
// names none).
std::vector<CRect> GetMonitors();

// A message to any window: the program's own are handled at once, inside the
// call; another program's window gets timeoutMs to answer.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
BOOL SendMessageTimeout(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                        LRESULT* result);
void PostMessage(HWND hwnd, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
void PostQuitMessage(int exitCode);
// Takes one message and dispatches it (after PreTranslateMessage). Returns false
// when the message was WM_QUIT, which is put back for the next loop out.
bool PumpMessage();

CPoint GetCursorPos();
void SetCursorPos(int32_t x, int32_t y);
void ReleaseCapture();
uint32_t GetTickCount();
void Sleep(uint32_t ms);
uint32_t GetThreadLocale();

// a * b / c with a 64-bit intermediate, rounded to nearest with halves away from
// zero; -1 when c is 0 or the result does not fit in 32 bits.
int32_t MulDiv(int32_t a, int32_t b, int32_t c);

// The application's message box: OK button, the application's name as caption.
int AfxMessageBox(const std::string& text, UINT type = MB_OK, UINT helpId = 0);

// String resources.
std::string LoadString(int id);

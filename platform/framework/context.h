// What the framework keeps once per process of the program: the desktop it runs
// on, its application object, its windows by handle and its decoded images.
//
// The back end makes one for each program it runs and hands it to AfxWinMain.
// Nothing here is thread-local: a back end that runs several programs in one
// host process (the simulated desktop) makes the right one current whenever it
// hands a program the turn.
#pragma once

#include <map>
#include <memory>
#include <unordered_map>

#include "platform/framework/surface.h"
#include "platform/framework/types.h"

class CDesktop;
class CWinApp;
class CWnd;

class CProcessContext {
public:
    CProcessContext(CDesktop& desktop, CWinApp& app) : m_desktop(desktop), m_app(app) {}
    CProcessContext(const CProcessContext&) = delete;
    CProcessContext& operator=(const CProcessContext&) = delete;
    // Stops being current: nothing reaches a context that is gone.
    ~CProcessContext();

    CDesktop& m_desktop;
    CWinApp& m_app;
    // Window-system calls are allowed: from AfxWinMain's start to its end, and
    // while a back end tidies up after a program it ended.
    bool m_bDesktopOpen = false;
    // The program's own windows, by handle.
    std::unordered_map<HWND, CWnd*> m_windows;
    // Images are decoded once per process and shared by every bitmap that loads them.
    std::map<int, std::unique_ptr<CSurface>> m_images;
};

// The current process's context, or null outside any.
CProcessContext* AfxGetContext();
// Makes a context current (null: none).
void AfxSetContext(CProcessContext* context);

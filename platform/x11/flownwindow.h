// The FLTK window behind each of the program's visible windows: turns FLTK's
// events into the framework's messages and shows the window's picture.
#pragma once

#include <FL/Fl_Window.H>
#include <X11/Xlib.h>

#include "platform/framework/surface.h"
#include "platform/framework/types.h"

class CX11Desktop;

class CFlOwnWindow : public Fl_Window {
public:
    // bPicture: the window shows the program's picture (no FLTK drawing of its own).
    CFlOwnWindow(CX11Desktop& desktop, HWND hwnd, const CRect& rcClient, const char* title, bool bPicture);
    ~CFlOwnWindow() override;

    int handle(int event) override;
    void draw() override;
    void resize(int x, int y, int w, int h) override;

    // Moves and sizes the window as the program asks; never echoed back as a
    // window-manager move.
    void Place(const CRect& rcClient);
    // Puts the picture on the screen at once (a no-op while the window is unmapped).
    void PutPicture(const CSurface& picture);

private:
    void Accept(int x, int y, int w, int h);
    static void Recheck(void* data);

    CX11Desktop& m_desktop;
    HWND m_hwnd;
    bool m_bPicture;
    bool m_bPlacing = false;
    CRect m_rcPlaced;  // where we last put it: a late notice of an older place is ignored
    uint32_t m_placedTick = 0;
    GC m_gc = nullptr;
};

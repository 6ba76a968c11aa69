// The FLTK window behind each of the program's visible windows: turns FLTK's
// events into the framework's messages and shows the window's picture.
#pragma once

#include <FL/Fl.H>
#include <FL/Fl_Window.H>
#include <X11/Xlib.h>

#include <vector>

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

    // A notice of the window's place that needs no question to the server:
    // the window manager's own (synthetic, in root coordinates), or any of a
    // window that sits right on the root. The toolkit asks the server where
    // the window is for every one, two round trips. False when the toolkit is
    // to take the notice as it would.
    bool TakePlaceNotice(const XConfigureEvent& e);
    // The window went into a frame, or back onto the root.
    void Reparented(Window xid, bool bOntoRoot);

    // Moves and sizes the window as the program asks; never echoed back as a
    // window-manager move.
    void Place(const CRect& rcClient);
    // The window has just been mapped where the program placed it. A window
    // manager that puts it elsewhere on its first placement (off a panel's strut,
    // say) is asked once more for the program's place, which it honours for a
    // mapped window.
    void HoldPlaceWhenMapped();
    // The window-manager hints (_MOTIF_WM_HINTS) this window keeps: FLTK writes
    // its own whenever the program resizes a shown window, so they are put back then.
    void SetMotifHints(Atom property, const long hints[5]);

    // Puts the picture on the screen with the next flush of the connection (a
    // no-op while the window is unmapped, or when the screen shows it already).
    void PutPicture(const CSurface& picture);

    // A look at the place after the map is still due; it runs in the toolkit's loop.
    bool CheckPending() { return Fl::has_timeout(Recheck, this) != 0; }

private:
    void Accept(int x, int y, int w, int h);
    // The window system says the window is at (x, y): our own move, a late echo
    // of one, or the window manager's.
    void Noticed(int x, int y, int w, int h);
    // A notice of the window at (x, y), not where we placed it: accepted as the
    // window manager's move, or the first placement after the map put right.
    void Moved(int x, int y, int w, int h);
    static void Recheck(void* data);
    void PutMotifHints();
    bool MakeImage(int32_t width, int32_t height);
    bool ConvertPicture(const CSurface& picture);  // true when the image changed
    bool ConvertRows(const CSurface& picture);     // at scale 1: row for row
    bool PutRow(const uint32_t* src, int32_t width, int32_t y);

    CX11Desktop& m_desktop;
    HWND m_hwnd;
    bool m_bPicture;
    bool m_bPlacing = false;
    CRect m_rcPlaced;  // where we last put it: a late notice of an older place is ignored
    uint32_t m_placedTick = 0;
    bool m_bHoldPlace = false;
    Window m_framedXid = None;  // the X window, while a frame holds it (a notice's place is the frame's then)
    Atom m_motifAtom = None;    // None: FLTK's own hints stand
    long m_motif[5] = {};
    GC m_gc = nullptr;
    // The image the window was last given, kept from put to put: the screen
    // shows it while m_putXid is still the window's X window (None after an expose).
    XImage* m_image = nullptr;
    std::vector<uint32_t> m_row;  // one row of the picture widened to the screen's scale
    Window m_putXid = None;
    CSurfaceStamp m_converted;    // the picture as it was when the image was made from it
    bool m_bPlainVisual = false;  // 32-bit 0x00RRGGBB pixels in this machine's byte order: a copy
    int m_shift[3] = {};          // red, green, blue: where each channel goes otherwise
    unsigned long m_max[3] = {};
};

#include "platform/x11/flownwindow.h"

#include <FL/Fl.H>
#include <FL/x.H>
#include <X11/Xutil.h>

#include <cstdlib>
#include <cstring>

#include "platform/x11/x11desktop.h"

namespace {

// How long after our own move a notice of another place counts as a late echo
// of an earlier move rather than a move by the window manager.
constexpr uint32_t kEchoWindowMs = 300;

int ShiftOf(unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) mask >>= 1, ++shift;
    return shift;
}

bool LittleEndian() {
    constexpr uint32_t probe = 1;
    unsigned char first = 0;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

}  // namespace

CFlOwnWindow::CFlOwnWindow(CX11Desktop& desktop, HWND hwnd, const CRect& rc, const char* title, bool bPicture)
    : Fl_Window(rc.left, rc.top, rc.Width() > 0 ? rc.Width() : 1, rc.Height() > 0 ? rc.Height() : 1, title),
      m_desktop(desktop),
      m_hwnd(hwnd),
      m_bPicture(bPicture),
      m_rcPlaced(rc) {
    if (m_bPicture) {
        box(FL_NO_BOX);
        border(0);
    }
    force_position(1);
    callback(
        [](Fl_Widget*, void* data) {
            auto* self = static_cast<CFlOwnWindow*>(data);
            self->m_desktop.OnCloseRequest(self->m_hwnd);
        },
        this);
}

CFlOwnWindow::~CFlOwnWindow() {
    Fl::remove_timeout(Recheck, this);
    if (m_image != nullptr) XDestroyImage(m_image);  // frees the pixel buffer too
    if (m_gc != nullptr) XFreeGC(fl_display, m_gc);
}

int CFlOwnWindow::handle(int event) {
    switch (event) {
        case FL_PUSH:
        case FL_RELEASE:
        case FL_DRAG:
        case FL_MOVE:
            m_desktop.OnMouse(m_hwnd, event, Fl::event_button(),
                              CPoint{Fl::event_x_root(), Fl::event_y_root()});
            return 1;
        case FL_ENTER:
        case FL_LEAVE:
        case FL_FOCUS:
        case FL_UNFOCUS: return 1;
        case FL_KEYDOWN:
        case FL_KEYUP: m_desktop.OnKey(m_hwnd, event == FL_KEYDOWN, Fl::event_key()); return 1;
        case FL_SHORTCUT: return 1;  // Escape is the program's to handle, not FLTK's close
        default: return Fl_Window::handle(event);
    }
}

void CFlOwnWindow::draw() {
    if (m_bPicture) {
        m_putXid = None;  // an expose: the screen lost what the window showed
        if (const COwnWindow* w = m_desktop.Own(m_hwnd)) PutPicture(w->picture);
    } else {
        Fl_Window::draw();
    }
    m_desktop.OnExposed(m_hwnd);
}

void CFlOwnWindow::resize(int x, int y, int w, int h) {
    if (m_bPlacing) {
        Fl_Window::resize(x, y, w, h);
        return;
    }
    // A notice from the window system (FLTK does not echo it back to the server).
    Fl_Window::resize(x, y, w, h);
    Noticed(x, y, w, h);
}

bool CFlOwnWindow::TakePlaceNotice(const XConfigureEvent& e) {
    const Window xid = fl_xid(this);
    if (!m_bPicture || !shown() || parent() != nullptr || e.window != xid || e.event != xid) return false;
    if (!e.send_event && m_framedXid == xid) return false;  // in the frame's coordinates
    // The picture's size is the program's alone; a change of it is the toolkit's to take in.
    if (e.width != w() || e.height != h()) return false;
    const int x = e.x + e.border_width, y = e.y + e.border_width;
    this->x(x);
    this->y(y);
    Noticed(x, y, e.width, e.height);
    return true;
}

void CFlOwnWindow::Reparented(Window xid, bool bOntoRoot) {
    if (bOntoRoot) {
        if (m_framedXid == xid) m_framedXid = None;
    } else {
        m_framedXid = xid;
    }
}

void CFlOwnWindow::Noticed(int x, int y, int w, int h) {
    if (x == m_rcPlaced.left && y == m_rcPlaced.top) return;
    const uint32_t since = static_cast<uint32_t>(m_desktop.TickCount() - m_placedTick);
    if (since < kEchoWindowMs) {
        // Most likely the echo of a move we made since: keep our own idea of the place.
        this->x(m_rcPlaced.left);
        this->y(m_rcPlaced.top);
        // If the window manager really put it elsewhere, a look later tells.
        Fl::remove_timeout(Recheck, this);
        Fl::add_timeout((kEchoWindowMs + 50) / 1000.0, Recheck, this);
        return;
    }
    Moved(x, y, w, h);
}

void CFlOwnWindow::Moved(int x, int y, int w, int h) {
    if (m_bHoldPlace && shown()) {
        m_bHoldPlace = false;
        // FLTK thinks the window is at its place already and would send nothing.
        m_placedTick = m_desktop.TickCount();
        this->x(m_rcPlaced.left);
        this->y(m_rcPlaced.top);
        XMoveWindow(fl_display, fl_xid(this), m_rcPlaced.left, m_rcPlaced.top);
        XFlush(fl_display);
        return;
    }
    Accept(x, y, w, h);
}

void CFlOwnWindow::Accept(int x, int y, int w, int h) {
    m_rcPlaced = {x, y, x + w, y + h};
    this->x(x);
    this->y(y);
    m_desktop.OnMovedByWindowManager(m_hwnd, {x, y});
}

void CFlOwnWindow::Recheck(void* data) {
    auto* self = static_cast<CFlOwnWindow*>(data);
    const Window xid = fl_xid(self);
    if (xid == 0) return;
    if (static_cast<uint32_t>(self->m_desktop.TickCount() - self->m_placedTick) < kEchoWindowMs) {
        Fl::add_timeout((kEchoWindowMs + 50) / 1000.0, Recheck, data);
        return;
    }
    XWindowAttributes attrs;
    int x = 0, y = 0;
    Window child = None;
    if (XGetWindowAttributes(fl_display, xid, &attrs) == 0 ||
        !XTranslateCoordinates(fl_display, xid, attrs.root, 0, 0, &x, &y, &child))
        return;
    if (x != self->m_rcPlaced.left || y != self->m_rcPlaced.top)
        self->Moved(x, y, attrs.width, attrs.height);
    else
        self->m_bHoldPlace = false;  // the window manager left it where it was put
}

void CFlOwnWindow::Place(const CRect& rc) {
    m_rcPlaced = rc;
    m_placedTick = m_desktop.TickCount();
    m_bPlacing = true;
    Fl_Window::resize(rc.left, rc.top, rc.Width(), rc.Height());
    m_bPlacing = false;
    if (shown()) {
        if (m_motifAtom != None) PutMotifHints();
        XFlush(fl_display);
    }
}

void CFlOwnWindow::HoldPlaceWhenMapped() {
    m_bHoldPlace = true;
    // A look after the window manager has taken the window on, in case no notice
    // of its first placement reaches us.
    Fl::remove_timeout(Recheck, this);
    Fl::add_timeout((kEchoWindowMs + 50) / 1000.0, Recheck, this);
}

void CFlOwnWindow::SetMotifHints(Atom property, const long hints[5]) {
    std::memcpy(m_motif, hints, sizeof m_motif);
    m_motifAtom = property;
    if (shown()) PutMotifHints();
}

void CFlOwnWindow::PutMotifHints() {
    XChangeProperty(fl_display, fl_xid(this), m_motifAtom, m_motifAtom, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(m_motif), 5);
}

// One image for the window's life: a tick that draws makes no XImage and
// allocates nothing.
bool CFlOwnWindow::MakeImage(int32_t width, int32_t height) {
    if (m_image != nullptr && m_image->width == width && m_image->height == height) return true;
    if (m_image != nullptr) XDestroyImage(m_image);
    m_image = nullptr;
    m_putXid = None;
    m_converted = {};
    // FLTK makes its windows with this visual.
    Visual* visual = fl_visual->visual;
    XImage* image = XCreateImage(fl_display, visual, static_cast<unsigned>(fl_visual->depth), ZPixmap, 0,
                                 nullptr, static_cast<unsigned>(width), static_cast<unsigned>(height), 32, 0);
    if (image == nullptr) return false;
    image->data = static_cast<char*>(std::calloc(static_cast<size_t>(image->bytes_per_line) * height, 1));
    if (image->data == nullptr) {
        XDestroyImage(image);
        return false;
    }
    m_image = image;
    m_bPlainVisual =
        image->bits_per_pixel == 32 && image->byte_order == (LittleEndian() ? LSBFirst : MSBFirst) &&
        visual->red_mask == 0xFF0000 && visual->green_mask == 0xFF00 && visual->blue_mask == 0xFF;
    const unsigned long masks[3] = {visual->red_mask, visual->green_mask, visual->blue_mask};
    for (int i = 0; i < 3; ++i) {
        m_shift[i] = ShiftOf(masks[i]);
        m_max[i] = masks[i] >> m_shift[i];
    }
    return true;
}

// Each pixel of the picture becomes an n-by-n block of the image.
bool CFlOwnWindow::ConvertPicture(const CSurface& picture) {
    const CDisplayScale& scale = m_desktop.Scale();
    if (scale.n == 1) return ConvertRows(picture);
    bool changed = false;
    const int32_t width = m_image->width;
    m_row.resize(static_cast<size_t>(width));
    for (int32_t y = 0; y < m_image->height; ++y) {
        const uint32_t* src = picture.Row(scale.ToUnits(y));
        for (int32_t x = 0; x < width; ++x) m_row[static_cast<size_t>(x)] = src[scale.ToUnits(x)];
        changed = PutRow(m_row.data(), width, y) || changed;
    }
    return changed;
}

bool CFlOwnWindow::ConvertRows(const CSurface& picture) {
    // The picture's words are the image's pixels already, and its rows lie back
    // to back as the image's do: one comparison and at most one copy.
    if (m_bPlainVisual && m_image->bytes_per_line == picture.Width() * static_cast<int>(sizeof(uint32_t))) {
        const size_t bytes = picture.Pixels().size() * sizeof(uint32_t);
        if (std::memcmp(m_image->data, picture.Pixels().data(), bytes) == 0) return false;
        std::memcpy(m_image->data, picture.Pixels().data(), bytes);
        return true;
    }
    bool changed = false;
    for (int32_t y = 0; y < picture.Height(); ++y)
        changed = PutRow(picture.Row(y), picture.Width(), y) || changed;
    return changed;
}

// One row of the image from the screen pixels given; true when it changed.
bool CFlOwnWindow::PutRow(const uint32_t* src, int32_t width, int32_t y) {
    if (m_bPlainVisual) {
        // The picture's words are the image's pixels already.
        char* dst = m_image->data + static_cast<size_t>(y) * m_image->bytes_per_line;
        const size_t rowBytes = static_cast<size_t>(width) * sizeof(uint32_t);
        if (std::memcmp(dst, src, rowBytes) == 0) return false;
        std::memcpy(dst, src, rowBytes);
        return true;
    }
    // The picture's exact pixels, in whatever layout the visual has.
    bool changed = false;
    for (int32_t x = 0; x < width; ++x) {
        const CColor c = ColorFromPixel(src[x]);
        const uint32_t channels[3] = {c.r, c.g, c.b};
        unsigned long pixel = 0;
        for (int i = 0; i < 3; ++i) pixel |= ((channels[i] * m_max[i] + 127) / 255) << m_shift[i];
        if (XGetPixel(m_image, x, y) != pixel) {
            XPutPixel(m_image, x, y, pixel);
            changed = true;
        }
    }
    return changed;
}

void CFlOwnWindow::PutPicture(const CSurface& picture) {
    const Window xid = fl_xid(this);
    const CSize size = m_desktop.Scale().SizeToDevice({picture.Width(), picture.Height()});
    if (xid == 0 || picture.IsEmpty() || !MakeImage(size.cx, size.cy)) return;
    // The picture the screen shows already (the cursor moved, the pupils did not) costs nothing:
    // the image holds it when it was made from the same picture, unwritten since.
    const bool same = m_converted == picture.Stamp();
    if (!same) m_converted = picture.Stamp();
    if ((same || !ConvertPicture(picture)) && m_putXid == xid) return;
    Display* dpy = fl_display;
    if (m_gc == nullptr) m_gc = XCreateGC(dpy, xid, 0, nullptr);
    XPutImage(dpy, xid, m_gc, m_image, 0, 0, 0, 0, static_cast<unsigned>(size.cx),
              static_cast<unsigned>(size.cy));
    m_putXid = xid;
    // No flush: the loop flushes before it waits, so the puts of one message cost one write.
}

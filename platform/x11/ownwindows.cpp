// The program's own windows on X: the hidden owner, the shaped borderless eyes,
// and captioned dialogs.
#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/fl_draw.H>
#include <FL/x.H>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/shape.h>
#include <time.h>

#include <algorithm>

#include "platform/framework/messages.h"
#include "platform/framework/wnd.h"
#include "platform/x11/flownwindow.h"
#include "platform/x11/singlecopy.h"
#include "platform/x11/x11desktop.h"

namespace {

constexpr int kDialogFontPixels = 12;  // the template's 9 points at 96 dots per inch
constexpr const char* kWindowClass = "peepkin";
constexpr const char* kDialogClass = "#32770";

// How long after another client unmapped one of our windows it is mapped
// again: the window manager has set WM_STATE by then if it was its doing.
constexpr double kMapAgainSeconds = 0.25;

// _WIN_LAYER: an ordinary window's, and the one above the docks, where a
// topmost window goes: above the panels too, as on the program's home platform.
constexpr long kWinLayerNormal = 4, kWinLayerAboveDock = 10;

// _MOTIF_WM_HINTS: which fields count, the functions and the decorations.
constexpr long kMwmHintsFunctions = 1, kMwmHintsDecorations = 2;
constexpr long kMwmFuncMove = 4;
constexpr long kMwmDecorBorder = 2, kMwmDecorTitle = 8;

// Dialog units to pixels with the dialog font's average character width and height.
CDialogUnits DialogUnits(CTextFonts& fonts) {
    static const CDialogUnits units = [&fonts] {
        CDialogUnits u;
        fl_font(FL_HELVETICA, kDialogFontPixels);
        fonts.Opened(kDialogFontPixels);
        const char* letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        const auto width = static_cast<int32_t>(fl_width(letters));
        u.baseX = std::max<int32_t>(1, (width / 26 + 1) / 2);
        u.baseY = std::max<int32_t>(1, fl_height());
        return u;
    }();
    return units;
}

}  // namespace

COwnWindow* CX11Desktop::Own(HWND hwnd) const {
    auto it = m_windows.find(hwnd);
    return it == m_windows.end() ? nullptr : it->second.get();
}

Window CX11Desktop::XidOf(HWND hwnd) const {
    if (const COwnWindow* w = Own(hwnd)) return w->fl ? fl_xid(w->fl.get()) : w->hiddenXid;
    return static_cast<Window>(reinterpret_cast<uintptr_t>(hwnd));
}

HWND CX11Desktop::HandleOf(Window xid) const {
    if (xid == None) return nullptr;
    for (const auto& [h, w] : m_windows)
        if ((w->fl && fl_xid(w->fl.get()) == xid) || (w->hiddenXid != None && w->hiddenXid == xid)) return h;
    return reinterpret_cast<HWND>(static_cast<uintptr_t>(xid));
}

HWND CX11Desktop::CreateNativeWindow(const CWindowSpec& spec) {
    auto owned = std::make_unique<COwnWindow>();
    COwnWindow& w = *owned;
    const HWND h = reinterpret_cast<HWND>(owned.get());
    w.hwnd = h;
    static_cast<CWindowRecord&>(w) = CWindowRecord(spec);

    if (spec.style & WS_CAPTION)
        w.kind = COwnWindow::Kind::Captioned;
    else if (spec.dialog != nullptr || (spec.style & WS_POPUP))
        w.kind = COwnWindow::Kind::Popup;
    else
        w.kind = COwnWindow::Kind::Hidden;

    CRect rc = spec.rect;
    if (spec.dialog != nullptr) {
        // A template's size is that of the client area. One without texts is
        // measured in the default units: the font (with fontconfig, over 2 MB
        // resident) then loads with the first text shown, not at the start,
        // and goes again with the last window that shows one.
        if (!spec.dialog->texts.empty()) {
            m_textFonts.Hold();
            w.bHoldsTextFonts = true;
        }
        const CDialogUnits du = spec.dialog->texts.empty() ? CDialogUnits{} : DialogUnits(m_textFonts);
        const CRect& t = spec.dialog->rcDlu;
        rc = {du.X(t.left), du.Y(t.top), du.X(t.left) + du.X(t.Width()), du.Y(t.top) + du.Y(t.Height())};
    } else if (w.kind == COwnWindow::Kind::Captioned) {
        const CFrameExtents e = ExtentsToUnits(DecorationEstimate());
        rc = {rc.left + e.left, rc.top + e.top, rc.right - e.right, rc.bottom - e.bottom};
    }
    w.rcClient = rc;

    if (w.kind == COwnWindow::Kind::Hidden) {
        // Never mapped: it owns the other windows, leads their group and carries the
        // program's name for the session.
        w.hiddenXid = XCreateSimpleWindow(m_dpy, m_root, 0, 0, 1, 1, 0, 0, 0);
        XStoreName(m_dpy, w.hiddenXid, spec.title.c_str());
        XChangeProperty(m_dpy, w.hiddenXid, m_atoms.netWmName, m_atoms.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(spec.title.data()),
                        static_cast<int>(spec.title.size()));
        XClassHint hint{const_cast<char*>(kWindowClass), const_cast<char*>("Peepkin")};
        XSetClassHint(m_dpy, w.hiddenXid, &hint);
        XChangeProperty(m_dpy, w.hiddenXid, m_atoms.wmClientLeader, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&w.hiddenXid), 1);
    } else {
        Fl_Group::current(nullptr);
        const bool picture = w.kind == COwnWindow::Kind::Popup;
        const CRect device = m_scale.RectToDevice(rc);
        w.fl = std::make_unique<CFlOwnWindow>(*this, h, device, nullptr, picture);
        w.fl->copy_label(spec.title.c_str());
        w.fl->xclass(kWindowClass);
        if (!picture) {
            w.fl->size_range(device.Width(), device.Height(), device.Width(), device.Height());
            if (spec.dialog != nullptr) {
                // Laid out in the program's pixels, then drawn at the screen's scale,
                // the texts in a font as much larger.
                const CDialogUnits du = DialogUnits(m_textFonts);
                const auto d = [&](int32_t dlu, bool vertical) {
                    return m_scale.ToDevice(vertical ? du.Y(dlu) : du.X(dlu));
                };
                w.fl->begin();
                for (const CStaticTextTemplate& text : spec.dialog->texts) {
                    auto* box = new Fl_Box(d(text.rcDlu.left, false), d(text.rcDlu.top, true),
                                           d(text.rcDlu.Width(), false), d(text.rcDlu.Height(), true));
                    box->copy_label(text.text.c_str());
                    box->labelsize(m_scale.ToDevice(kDialogFontPixels));
                    m_textFonts.Opened(box->labelsize());
                    box->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_CLIP);
                }
                w.fl->end();
            }
        }
    }

    m_windows[h] = std::move(owned);
    m_order.push_back(h);
    return h;
}

void CX11Desktop::DestroyNativeWindow(HWND hwnd) {
    COwnWindow* w = Own(hwnd);
    if (w == nullptr) return;
    if (m_hCapture == hwnd) ReleaseCapture();
    if (m_hActive == hwnd) m_hActive = nullptr;
    if (w->fl) w->fl->hide();
    if (w->hiddenXid != None) XDestroyWindow(m_dpy, w->hiddenXid);
    XFlush(m_dpy);
    const bool texts = w->bHoldsTextFonts;
    m_windows.erase(hwnd);  // deletes the FLTK window with it
    std::erase(m_order, hwnd);
    if (texts) m_textFonts.LetGo();
}

void CX11Desktop::SetWindowText(HWND hwnd, const std::string& text) {
    COwnWindow* w = Own(hwnd);
    if (w == nullptr) return;
    w->title = text;
    if (w->fl) {
        w->fl->copy_label(text.c_str());
    } else if (w->hiddenXid != None) {
        XStoreName(m_dpy, w->hiddenXid, text.c_str());
        XChangeProperty(m_dpy, w->hiddenXid, m_atoms.netWmName, m_atoms.utf8String, 8, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(text.data()), static_cast<int>(text.size()));
    }
    XFlush(m_dpy);
}

// In the program's pixels.
CFrameExtents CX11Desktop::ExtentsOf(const COwnWindow& w) const {
    if (w.kind != COwnWindow::Kind::Captioned) return {};
    if (w.fl && w.fl->shown()) {
        const auto v = m_props.Longs(fl_xid(w.fl.get()), m_atoms.netFrameExtents, XA_CARDINAL);
        const auto side = [&](size_t i) { return static_cast<int64_t>(static_cast<uint32_t>(v[i])); };
        if (v.size() >= 4) return ExtentsToUnits(PlausibleExtents(side(0), side(1), side(2), side(3)));
    }
    return ExtentsToUnits(DecorationEstimate());
}

// A frame of a screen pixel stays one of ours: the frame's outer edge, taken as
// the window's, must not cut into the window.
CFrameExtents CX11Desktop::ExtentsToUnits(const CFrameExtents& e) const {
    return {m_scale.ToUnitsUp(e.left), m_scale.ToUnitsUp(e.right), m_scale.ToUnitsUp(e.top),
            m_scale.ToUnitsUp(e.bottom)};
}

// The frame the window manager will draw around a fixed-size captioned window,
// asked of it once with a window that is never shown; in the screen's pixels.
CFrameExtents CX11Desktop::DecorationEstimate() const {
    if (m_decoration) return *m_decoration;
    m_decoration = CFrameExtents{};
    if (m_props.WindowProp(m_root, m_atoms.netSupportingWmCheck) == None) return *m_decoration;
    const Window probe = XCreateSimpleWindow(m_dpy, m_root, 0, 0, 100, 40, 0, 0, 0);
    XSelectInput(m_dpy, probe, PropertyChangeMask);
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = PMinSize | PMaxSize;
    hints->min_width = hints->max_width = 100;
    hints->min_height = hints->max_height = 40;
    XSetWMNormalHints(m_dpy, probe, hints);
    XFree(hints);
    m_props.SendToRoot(probe, m_atoms.netRequestFrameExtents, 0);
    // Half a second at most: a manager that does not answer gets no frame.
    const timespec pause{0, 5000000L};
    for (int i = 0; i < 100; ++i) {
        XEvent ev;
        if (XCheckTypedWindowEvent(m_dpy, probe, PropertyNotify, &ev) &&
            ev.xproperty.atom == m_atoms.netFrameExtents)
            break;
        nanosleep(&pause, nullptr);
    }
    m_decoration = m_props.Extents(probe);
    XDestroyWindow(m_dpy, probe);
    XFlush(m_dpy);
    return *m_decoration;
}

CRect CX11Desktop::FrameOf(const COwnWindow& w) const {
    const CFrameExtents e = ExtentsOf(w);
    const CRect& c = w.rcClient;
    return {c.left - e.left, c.top - e.top, c.right + e.right, c.bottom + e.bottom};
}

// What the window manager reads when it takes a new window on: the owner,
// and for a captioned window its kind and what its frame may offer.
void CX11Desktop::DescribeToManager(COwnWindow& w, Window xid) {
    // What Windows gives an owned window: the owner's group, staying above the owner.
    const COwnWindow* owner = Own(w.owner);
    const Window ownerXid = XidOf(w.owner);
    if (owner != nullptr && ownerXid != None) {
        // Not for the hidden owner: a window transient for one never mapped counts
        // as a dialog to some managers, kept wholly inside the area the panels leave.
        if (owner->kind != COwnWindow::Kind::Hidden) XSetTransientForHint(m_dpy, xid, ownerXid);
        const Window leader = owner->hiddenXid != None ? owner->hiddenXid : ownerXid;
        XChangeProperty(m_dpy, xid, m_atoms.wmClientLeader, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&leader), 1);
    }
    // A borderless popup (the eyes) is an ordinary window without decorations:
    // window managers let its program and other clients move it, take close
    // requests for it and keep it above when asked (some ignore every move of a
    // splash window, or refuse it a close). Where it is first placed is the
    // program's affair: see SettleFirstPlace. One manager keeps an ordinary
    // window partly inside the area the panels leave at every move its program
    // asks for, so the eyes could never sit over a panel or partly off the
    // screen as on the program's home platform; it leaves a splash window where
    // its program puts it, and the close requests it drops for one are taken
    // here (OnOwnWindowNotice).
    Atom type = m_bPopupAsSplash ? m_atoms.netTypeSplash : m_atoms.netTypeNormal;
    if (w.kind == COwnWindow::Kind::Captioned)
        type =
            w.className == kDialogClass || owner != nullptr ? m_atoms.netTypeDialog : m_atoms.netTypeNormal;
    XChangeProperty(m_dpy, xid, m_atoms.netWmWindowType, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(&type), 1);
    // The states it starts in, read by the manager as it takes the window on
    // (some take the messages sent after the map only once it is on the screen).
    std::vector<unsigned long> states;
    if (owner != nullptr || (w.exStyle & WS_EX_TOOLWINDOW))
        states = {m_atoms.netWmStateSkipTaskbar, m_atoms.netWmStateSkipPager};
    if (w.bTopMost || (owner != nullptr && owner->bTopMost)) states.push_back(m_atoms.netWmStateAbove);
    if (!states.empty())
        XChangeProperty(m_dpy, xid, m_atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(states.data()),
                        static_cast<int>(states.size()));
    if (m_bWinLayers && w.bTopMost) {
        const long layer = kWinLayerAboveDock;
        XChangeProperty(m_dpy, xid, m_winLayer, XA_CARDINAL, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&layer), 1);
    }
    if (w.kind == COwnWindow::Kind::Popup &&
        m_props.WindowProp(m_root, m_atoms.netSupportingWmCheck) != None) {
        // Nothing of it shows until it stands where the program put it.
        for (int kind : {ShapeBounding, ShapeInput})
            XShapeCombineRectangles(m_dpy, xid, kind, 0, 0, nullptr, 0, ShapeSet, YXBanded);
    }
    if (w.kind != COwnWindow::Kind::Captioned) return;
    // None of our captions has a system menu (WS_SYSMENU), so none has buttons:
    // the window may be moved, nothing else, and its frame is a title and a border.
    const long hints[5] = {kMwmHintsFunctions | kMwmHintsDecorations, kMwmFuncMove,
                           kMwmDecorBorder | kMwmDecorTitle, 0, 0};
    w.fl->SetMotifHints(m_atoms.motifWmHints, hints);
}

void CX11Desktop::Show(COwnWindow& w, bool bActivate) {
    if (!w.fl) return;  // the owner is never shown
    const bool created = w.fl->shown();
    w.fl->Place(m_scale.RectToDevice(w.rcClient));
    // FLTK makes and maps a new window inside show(). The server is held until
    // the window's description is on it: the window manager, which reads it when
    // it takes the map, never sees the window without it.
    if (!created) {
        XGrabServer(m_dpy);
        w.bExposed = false;
    }
    w.fl->show();
    const Window xid = fl_xid(w.fl.get());
    if (!created) {
        if (xid != 0) DescribeToManager(w, xid);
        XUngrabServer(m_dpy);
    }
    if (!created && xid != 0) {
        // Put right now, the place needs no watch: a move another client makes
        // soon after is obeyed, not undone.
        const bool settled = w.kind == COwnWindow::Kind::Popup && SettleFirstPlace(w, xid);
        DescribeMapped(w, xid, !settled);
    }
    w.bVisible = true;
    Queue().InvalidateWindow(w.hwnd);
    if (bActivate && xid != 0) m_props.Activate(xid);
    XFlush(m_dpy);
}

// Window managers keep a new window partly or wholly inside the area the panels
// leave (openbox and metacity do, whatever its type, size hints or position
// flags say; a transient window wholly); the eyes saved over a panel or partly
// off the screen come back exactly there, as on the program's home platform. A
// mapped window is moved where its program asks (by most managers): so the
// window is mapped with nothing of it shown (an empty shape), the manager's
// first placement is awaited and put right, and only then is it given its
// shape. A short wait at most: a manager that does not answer in time leaves
// the rest to the window's own watch on its first placement.
bool CX11Desktop::SettleFirstPlace(COwnWindow& w, Window xid) {
    if (m_props.WindowProp(m_root, m_atoms.netSupportingWmCheck) == None) return true;
    const CRect want = m_scale.RectToDevice(w.rcClient);
    const auto placeNow = [&](CPoint& at) {
        XWindowAttributes attrs;
        Window child = None;
        return XGetWindowAttributes(m_dpy, xid, &attrs) != 0 && attrs.map_state == IsViewable &&
               XTranslateCoordinates(m_dpy, xid, attrs.root, 0, 0, &at.x, &at.y, &child);
    };
    const auto waitFor = [&](int ms, auto&& done) {
        const timespec pause{0, 2000000L};
        CPoint at;
        for (int i = 0; i < ms / 2; ++i) {
            if (placeNow(at) && done(at)) return true;
            nanosleep(&pause, nullptr);
        }
        return false;
    };
    if (!waitFor(500, [](CPoint) { return true; })) return false;
    if (waitFor(2, [&](CPoint at) { return at == want.TopLeft(); })) return true;
    w.fl->Place(want);  // so the notices of the manager's place count as the echo of ours
    XMoveWindow(m_dpy, xid, want.left, want.top);
    XFlush(m_dpy);
    return waitFor(300, [&](CPoint at) { return at == want.TopLeft(); });
}

// What the window manager is told of a window it has just taken on, and what
// it forgets of a window that is withdrawn.
void CX11Desktop::DescribeMapped(COwnWindow& w, Window xid, bool bWatchPlace) {
    // No taskbar button for an owned or tool window, as on Windows.
    if (Own(w.owner) != nullptr || (w.exStyle & WS_EX_TOOLWINDOW))
        m_props.ChangeState(xid, true, m_atoms.netWmStateSkipTaskbar, m_atoms.netWmStateSkipPager);
    ApplyShape(w);
    if (w.bTopMost) ApplyTopMost(w);
    // A window owned by a topmost one stays above it, as on the program's home platform.
    if (const COwnWindow* owner = Own(w.owner); owner != nullptr && owner->bTopMost)
        m_props.ChangeState(xid, true, m_atoms.netWmStateAbove);
    if (bWatchPlace) w.fl->HoldPlaceWhenMapped();
}

// Other clients' doings to our windows and to the lock. A window destroyed
// ends as a close of it does, through the program's own close, which saves: the
// toolkit would make a new X window in its place, and trips over its own
// drawing state on the way (a write through a null pointer). A window unmapped
// while the program shows it is mapped again a moment later, unless the window
// manager's WM_STATE says iconic (minimised, or on another desktop): the
// program never unmaps a window it keeps (it hides by destroying), so only
// another client can have. The moves of the eyes are taken here too.
bool CX11Desktop::OnOwnWindowNotice(const XEvent& ev) {
    if (!KeepDisplayLock(ev)) {
        // Another client holds the lock of the running copy: this copy ends, as
        // a close of its eyes does, rather than run as a second one.
        for (const auto& [h, w] : m_windows)
            if (w->kind == COwnWindow::Kind::Popup && w->bVisible) OnCloseRequest(h);
        return false;
    }
    if (ev.type == ClientMessage && ev.xclient.message_type == m_atoms.netCloseWindow && m_bPopupAsSplash) {
        // A pager's or another client's close request, sent to the root for the
        // window manager, which drops it for a splash window.
        for (const auto& [h, w] : m_windows) {
            if (w->kind == COwnWindow::Kind::Popup && w->bVisible && w->fl && w->fl->shown() &&
                fl_xid(w->fl.get()) == ev.xclient.window) {
                OnCloseRequest(h);
                return true;
            }
        }
        return false;
    }
    if (ev.type == DestroyNotify && ev.xdestroywindow.event == ev.xdestroywindow.window) {
        Fl_Window* fl = fl_find(ev.xdestroywindow.window);
        if (fl == nullptr) return false;
        for (const auto& [h, w] : m_windows) {
            if (w->fl.get() == fl) {
                OnCloseRequest(h);
                return true;
            }
        }
        fl->do_callback();  // the toolkit's own menu or box: closed
        return true;
    }
    // The eyes' moves: each one's notice is taken here, without the toolkit's
    // questions to the server.
    if (ev.type == ConfigureNotify && ev.xconfigure.event == ev.xconfigure.window) {
        for (const auto& [h, w] : m_windows)
            if (w->fl && w->fl->TakePlaceNotice(ev.xconfigure)) return true;
        return false;
    }
    if (ev.type == ReparentNotify && ev.xreparent.event == ev.xreparent.window) {
        for (const auto& [h, w] : m_windows)
            if (w->fl && w->fl->shown() && fl_xid(w->fl.get()) == ev.xreparent.window)
                w->fl->Reparented(ev.xreparent.window, ev.xreparent.parent == m_root);
        return false;
    }
    if (ev.type == UnmapNotify && ev.xunmap.event == ev.xunmap.window) {
        for (const auto& [h, w] : m_windows) {
            if (w->bVisible && w->fl && w->fl->shown() && fl_xid(w->fl.get()) == ev.xunmap.window) {
                Fl::remove_timeout(MapAgain, h);
                Fl::add_timeout(kMapAgainSeconds, MapAgain, h);
            }
        }
    }
    return false;
}

void CX11Desktop::MapAgain(void* data) {
    CX11Desktop* self = TheX11Desktop();
    COwnWindow* w = self != nullptr ? self->Own(static_cast<HWND>(data)) : nullptr;
    if (w == nullptr || !w->bVisible || !w->fl || !w->fl->shown()) return;
    const Window xid = fl_xid(w->fl.get());
    XWindowAttributes attrs;
    if (XGetWindowAttributes(self->m_dpy, xid, &attrs) == 0 || attrs.map_state != IsUnmapped) return;
    const auto state = self->m_props.Longs(xid, self->m_atoms.wmState, self->m_atoms.wmState);
    if (!state.empty() && state[0] == IconicState) return;
    w->fl->show();  // maps the window again, on top
    self->DescribeMapped(*w, xid, true);
    self->Queue().InvalidateWindow(w->hwnd);
    XFlush(self->m_dpy);
}

void CX11Desktop::Hide(COwnWindow& w) {
    if (w.fl) w.fl->hide();
    w.bVisible = false;
    XFlush(m_dpy);
}

void CX11Desktop::ApplyShape(COwnWindow& w) {
    if (!w.fl || !w.fl->shown()) return;
    const Window xid = fl_xid(w.fl.get());
    if (!w.bHasShape) {
        // Whole again, after the empty shape it was mapped with.
        if (w.kind == COwnWindow::Kind::Popup)
            for (int kind : {ShapeBounding, ShapeInput})
                XShapeCombineMask(m_dpy, xid, kind, 0, 0, None, ShapeSet);
        return;
    }
    const CSize size = m_scale.SizeToDevice({w.rcClient.Width(), w.rcClient.Height()});
    const int32_t width = size.cx, height = size.cy;
    if (width <= 0 || height <= 0) return;
    // The shape as runs of pixels, each pixel of the mask a block of the screen's.
    // A bitmap would serve as well, but the first pixmap a client makes has the
    // cursor library (which watches every new bitmap) ask the server about its
    // picture formats: milliseconds at start.
    std::vector<XRectangle> runs;
    for (const CRect& run : w.shape.Clipped(w.rcClient.Width(), w.rcClient.Height()).Runs()) {
        const CRect d = m_scale.RectToDevice(run);
        runs.push_back({static_cast<short>(d.left), static_cast<short>(d.top),
                        static_cast<unsigned short>(d.Width()), static_cast<unsigned short>(d.Height())});
    }
    for (int kind : {ShapeBounding, ShapeInput})
        XShapeCombineRectangles(m_dpy, xid, kind, 0, 0, runs.data(), static_cast<int>(runs.size()), ShapeSet,
                                YXBanded);
    XFlush(m_dpy);
}

void CX11Desktop::ApplyTopMost(COwnWindow& w) {
    if (!w.fl || !w.fl->shown()) return;
    const Window xid = fl_xid(w.fl.get());
    m_props.ChangeState(xid, w.bTopMost, m_atoms.netWmStateAbove);
    if (m_bWinLayers)
        m_props.SendToRoot(xid, m_winLayer, w.bTopMost ? kWinLayerAboveDock : kWinLayerNormal, CurrentTime);
    if (!m_bKeepAboveOurselves) return;
    // Nobody may take the message: the state goes on the window as well, where a
    // window manager started later reads it when it takes the window on. Without
    // it the eyes end up below the windows opened after, the ones they ride.
    std::vector<unsigned long> states = m_props.Longs(xid, m_atoms.netWmState, XA_ATOM);
    std::erase(states, m_atoms.netWmStateAbove);
    if (w.bTopMost) states.push_back(m_atoms.netWmStateAbove);
    XChangeProperty(m_dpy, xid, m_atoms.netWmState, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(states.data()), static_cast<int>(states.size()));
    if (w.bTopMost) RaiseTopMost();
}

void CX11Desktop::SetWindowPos(HWND hwnd, ZPlace after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                               UINT flags) {
    COwnWindow* w = Own(hwnd);
    if (w == nullptr) return;
    const CFrameExtents e = ExtentsOf(*w);
    CRect client = w->rcClient;
    if (!(flags & SWP_NOSIZE)) {
        client.right = client.left + std::max<int32_t>(1, cx - e.left - e.right);
        client.bottom = client.top + std::max<int32_t>(1, cy - e.top - e.bottom);
    }
    const CPoint before = client.TopLeft();
    if (!(flags & SWP_NOMOVE)) {
        const int32_t nx = x + e.left, ny = y + e.top;
        client = {nx, ny, nx + client.Width(), ny + client.Height()};
    }
    const bool moved = client.TopLeft() != before;
    const bool resized = client.Width() != w->rcClient.Width() || client.Height() != w->rcClient.Height();
    w->rcClient = client;
    if (w->fl && (moved || resized)) w->fl->Place(m_scale.RectToDevice(client));
    if (!(flags & SWP_NOZORDER)) {
        switch (after) {
            case ZPlace::Top:
                if (w->fl && w->fl->shown()) XRaiseWindow(m_dpy, fl_xid(w->fl.get()));
                break;
            case ZPlace::TopMost:
            case ZPlace::NoTopMost:
                w->bTopMost = after == ZPlace::TopMost;
                ApplyTopMost(*w);
                break;
            case ZPlace::Unchanged: break;
        }
    }
    if (flags & SWP_SHOWWINDOW) Show(*w, !(flags & SWP_NOACTIVATE));
    ReportMove(hwnd, before, client.TopLeft());
}

void CX11Desktop::OnMovedByWindowManager(HWND hwnd, CPoint device) {
    COwnWindow* w = Own(hwnd);
    if (w == nullptr) return;
    const CPoint p = m_scale.PointToUnits(device);
    w->rcClient = {p.x, p.y, p.x + w->rcClient.Width(), p.y + w->rcClient.Height()};
    Queue().SendNotice({hwnd, WM_MOVE, 0, MakePointParam(p.x, p.y)});
}

void CX11Desktop::SetWindowShape(HWND hwnd, const CPixelMask& mask) {
    COwnWindow* w = Own(hwnd);
    if (w == nullptr) return;
    w->shape = mask;
    w->bHasShape = true;
    ApplyShape(*w);
}

void CX11Desktop::PresentSurface(HWND hwnd, const CSurface& surface) {
    COwnWindow* w = Own(hwnd);
    if (w == nullptr) return;
    // A picture presented again with nothing drawn on it since (the pointer
    // moved, the pupils did not) is not copied again.
    if (w->pictureFrom != surface.Stamp()) {
        w->picture = surface;
        w->pictureFrom = surface.Stamp();
    }
    if (w->fl && w->bVisible) w->fl->PutPicture(w->picture);
}

void CX11Desktop::OnExposed(HWND hwnd) {
    if (COwnWindow* w = Own(hwnd)) w->bExposed = true;
    Queue().InvalidateWindow(hwnd);
}

void CX11Desktop::EnableWindow(HWND hwnd, bool bEnable) {
    COwnWindow* w = Own(hwnd);
    if (w == nullptr) return;
    w->bEnabled = bEnable;
    if (!bEnable && m_hCapture == hwnd) ReleaseCapture();
}

void CX11Desktop::SetCapture(HWND hwnd) {
    const Window xid = XidOf(hwnd);
    if (Own(hwnd) == nullptr || xid == None) return;
    m_hCapture = hwnd;
    XGrabPointer(m_dpy, xid, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask, GrabModeAsync,
                 GrabModeAsync, None, None, CurrentTime);
    XFlush(m_dpy);
}

void CX11Desktop::ReleaseCapture() {
    if (m_hCapture == nullptr) return;
    m_hCapture = nullptr;
    XUngrabPointer(m_dpy, CurrentTime);
    XFlush(m_dpy);
}

HWND CX11Desktop::Capture() { return m_hCapture; }

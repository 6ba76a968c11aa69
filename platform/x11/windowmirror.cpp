#include "platform/x11/windowmirror.h"

#include <X11/Xatom.h>
#include <X11/Xlib-xcb.h>
#include <X11/Xutil.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

constexpr uint32_t kClientEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr uint32_t kFrameEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
constexpr uint32_t kWholeProperty = 0x1FFFFFFF;  // in 32-bit units; the server gives what there is
constexpr uint32_t kTitleLongs = 1024;
constexpr uint8_t kBadWindow = 3;

// A reply that frees itself.
template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

template <typename T>
Reply<T> Take(T* reply) {
    return Reply<T>(reply, &std::free);
}

// A reply, or nothing; tells when the window is gone.
template <typename T, typename Cookie, typename Fn>
Reply<T> Await(xcb_connection_t* conn, Fn fn, Cookie cookie, bool* gone) {
    xcb_generic_error_t* error = nullptr;
    Reply<T> reply = Take(fn(conn, cookie, &error));
    if (error != nullptr) {
        // The flag is raised here and never lowered, so one flag can go through all the reads of a
        // window. Any other error leaves it alone and shows only as a null reply.
        if (error->error_code == kBadWindow) *gone = true;
        std::free(error);
    }
    return reply;
}

Reply<xcb_get_property_reply_t> AwaitProperty(xcb_connection_t* conn, xcb_get_property_cookie_t cookie,
                                              bool* gone) {
    return Await<xcb_get_property_reply_t>(conn, xcb_get_property_reply, cookie, gone);
}

// Format-32 values of the type asked.
std::vector<uint32_t> Values32(const xcb_get_property_reply_t* reply, xcb_atom_t type) {
    // A missing property comes back with type None and format 0, and one of another type with its
    // real type and no data; both give an empty list here, so callers need only look at the size.
    if (reply == nullptr || reply->format != 32 || reply->type != type) return {};
    const auto* v = static_cast<const uint32_t*>(xcb_get_property_value(reply));
    return {v, v + xcb_get_property_value_length(reply) / 4};
}

std::string Bytes8(const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->format != 8) return {};
    return {static_cast<const char*>(xcb_get_property_value(reply)),
            static_cast<size_t>(xcb_get_property_value_length(reply))};
}

// WM_NAME in whatever encoding it has, as UTF-8, as XGetWMName and
// Xutf8TextPropertyToTextList give it.
std::string LegacyName(Display* dpy, const xcb_get_property_reply_t* reply) {
    if (reply == nullptr || reply->type == XCB_NONE || xcb_get_property_value_length(reply) <= 0) return {};
    std::string bytes(static_cast<const char*>(xcb_get_property_value(reply)),
                      static_cast<size_t>(xcb_get_property_value_length(reply)));
    XTextProperty text{};
    text.value = reinterpret_cast<unsigned char*>(bytes.data());
    text.encoding = reply->type;
    text.format = reply->format;
    text.nitems = reply->format == 0 ? 0 : bytes.size() / (reply->format / 8);
    std::string out;
    char** list = nullptr;
    int n = 0;
    // A positive result counts characters that could not be converted; the list is still filled,
    // so such a title is taken too. Errors are negative.
    if (Xutf8TextPropertyToTextList(dpy, &text, &list, &n) >= Success && list != nullptr) {
        if (n > 0 && list[0] != nullptr) out = list[0];
        XFreeStringList(list);
    }
    return out;
}

}  // namespace

// m_conn is the connection Xlib itself uses, so events selected through XCB arrive in Xlib's
// queue. isOurs must know the program's own windows, since Refresh leaves those alone.
CWindowMirror::CWindowMirror(Display* dpy, const CAtoms& atoms, std::function<bool(Window)> isOurs)
    : m_dpy(dpy),
      m_conn(XGetXCBConnection(dpy)),
      m_root(DefaultRootWindow(dpy)),
      m_atoms(atoms),
      m_isOurs(std::move(isOurs)),
      m_wmName(XA_WM_NAME),
      m_wmClass(XA_WM_CLASS),
      m_wmTransientFor(XA_WM_TRANSIENT_FOR) {}

// --- Notices ----------------------------------------------------------------------

void CWindowMirror::OnXEvent(const XEvent& ev) {
    switch (ev.type) {
        case PropertyNotify: {
            const Atom a = ev.xproperty.atom;
            if (ev.xproperty.window == m_root) {
                if (a == m_atoms.netActiveWindow) m_bActiveStale = true;
                if (a == m_atoms.netClientList) m_bListStale = true;
                return;
            }
            uint32_t part = 0;
            if (a == m_atoms.netFrameExtents)
                part = kExtents;
            else if (a == m_atoms.netWmName || a == m_wmName)
                part = kTitle;
            else if (a == m_atoms.netWmWindowType)
                part = kType;
            else if (a == m_wmClass)
                part = kClass;
            else if (a == m_wmTransientFor)
                part = kOwner;
            else if (a == m_atoms.wmState)
                part = kWmState;
            if (part != 0) MarkStale(ev.xproperty.window, part);
            return;
        }
        case ConfigureNotify: OnConfigure(ev.xconfigure); return;
        case MapNotify: MarkStale(ev.xmap.window, kMap); return;
        case UnmapNotify: MarkStale(ev.xunmap.window, kMap); return;
        case ReparentNotify:
            m_configured.erase(ev.xreparent.window);
            MarkStale(ev.xreparent.window, kAncestors | kGeometry | kMap);
            return;
        case DestroyNotify: {
            // The active window or the list may have been read after the window
            // went and a new one took its id: the notice is older than what was
            // read, so they are read again, and a window they still name is the
            // new one.
            const Window w = ev.xdestroywindow.window;
            if (auto it = m_windows.find(w); it != m_windows.end() && it->second.bListed) m_bListStale = true;
            if (w == m_active) m_bActiveStale = true;
            Forget(w);
            return;
        }
        default: return;
    }
}

// A window raised or lowered hears of it as of a move, and so do the root and
// the frame (one notice each): only a notice that changes the place or the
// size marks the geometry stale. The window manager's own notice to a client
// it moved (synthetic, in root coordinates, after the move) gives the client's
// place without asking. Its corner is the one of the border the client asked
// for, which managers take away; a notice that keeps a border gives the corner
// outside it (openbox) or, with some managers, inside it (icewm): which, the
// window itself tells once, when it has not moved on since.
void CWindowMirror::OnConfigure(const XConfigureEvent& e) {
    if (e.send_event) {
        auto it = m_windows.find(e.window);
        if (it == m_windows.end() || it->second.bGone || !it->second.bSelected || e.event != e.window) return;
        int border = e.border_width;
        if (border != 0) {
            if (m_noticeCorner == NoticeCorner::Unknown) {
                int x = 0, y = 0;
                Window child = None;
                if (XTranslateCoordinates(m_dpy, e.window, m_root, 0, 0, &x, &y, &child)) {
                    if (x == e.x + border && y == e.y + border)
                        m_noticeCorner = NoticeCorner::Outside;
                    else if (x == e.x && y == e.y)
                        m_noticeCorner = NoticeCorner::Inside;
                }
            }
            if (m_noticeCorner == NoticeCorner::Unknown) {
                it->second.stale |= kGeometry;
                return;
            }
            if (m_noticeCorner == NoticeCorner::Inside) border = 0;
        }
        const int x = e.x + border, y = e.y + border;
        it->second.rcClient = {x, y, x + e.width, y + e.height};
        it->second.stale &= ~kGeometry;
        return;
    }
    const CRect place{e.x, e.y, e.x + e.width + 2 * e.border_width, e.y + e.height + 2 * e.border_width};
    auto [it, added] = m_configured.try_emplace(e.window, place);
    if (!added && it->second == place) return;
    it->second = place;
    MarkStale(e.window, kGeometry);
}

void CWindowMirror::MarkStale(Window subject, uint32_t parts) {
    // Only a type or class that was fresh until now queues the window, so the stale bits are set
    // after this test and not before it.
    if (auto it = m_windows.find(subject); it != m_windows.end() && !it->second.bGone) {
        // The index answers from the type and class; they are read again before it does.
        if (it->second.bListed && (parts & ~it->second.stale & (kType | kClass)))
            m_pendingListed.push_back(subject);
        it->second.stale |= parts;
    }
    // A frame that moves, maps or changes parents moves, shows or hides its client.
    if (auto it = m_framed.find(subject); it != m_framed.end()) {
        // Only these parts of a client hang on its frame: kGeometry on the frame passes on as
        // kGeometry, kTitle gives 0 and changes nothing, and kAncestors makes all three stale.
        const uint32_t framed =
            (parts & kAncestors) ? kAncestors | kGeometry | kMap : parts & (kGeometry | kMap);
        for (Window client : it->second)
            if (auto c = m_windows.find(client); c != m_windows.end()) c->second.stale |= framed;
    }
}

// A destroyed window is forgotten, unless a question may still name it (it is
// listed, or the active one): then it stays, known to be gone.
void CWindowMirror::Forget(Window w) {
    if (auto it = m_windows.find(w); it != m_windows.end()) {
        MarkGone(w, it->second);
        if (!it->second.bListed && w != m_active) Erase(it);
    }
    MarkStale(w, kAncestors);
    if (m_framed.erase(w) != 0) RememberGone(w);
    m_configured.erase(w);
}

void CWindowMirror::Erase(std::unordered_map<Window, CMirroredWindow>::iterator it) {
    if (it->second.bGone) RememberGone(it->first);
    m_windows.erase(it);
}

// A window forgotten as gone may still have a DestroyNotify to come, or to be
// dispatched (one read ahead from the queue is): the last few such ids still
// count as followed, so that the notice is not handed to the toolkit, which
// would open its input method again for it.
void CWindowMirror::RememberGone(Window w) {
    m_recentlyGone[m_nextGone] = w;
    m_nextGone = (m_nextGone + 1) % m_recentlyGone.size();
}

bool CWindowMirror::Follows(Window w) const {
    return m_windows.count(w) != 0 || m_framed.count(w) != 0 ||
           std::find(m_recentlyGone.begin(), m_recentlyGone.end(), w) != m_recentlyGone.end();
}

void CWindowMirror::MarkGone(Window w, CMirroredWindow& m) {
    // Index looks the entries up by resName and resClass, and the frames are found through
    // ancestors, so both are undone before the record is blanked.
    if (m.bListed) Index(w, m, false);
    for (Window a : m.ancestors)
        if (auto f = m_framed.find(a); f != m_framed.end()) f->second.erase(w);
    const bool listed = m.bListed;
    m = CMirroredWindow{};
    m.bGone = true;
    m.bListed = listed;
    m.stale = 0;
}

// A window known to be gone that is named again: a new window with the same id.
void CWindowMirror::Revive(Window w, CMirroredWindow& m) {
    const bool listed = m.bListed;
    m = CMirroredWindow{};
    m.bListed = listed;
    if (listed && !m_isOurs(w)) m_pendingListed.push_back(w);
}

void CWindowMirror::Index(Window w, const CMirroredWindow& m, bool add) {
    for (const std::string* name : {&m.resName, &m.resClass}) {
        // A WM_CLASS of xterm and XTerm gives two entries, one of foo and foo a single one. Adding
        // and removing pass through the same test, so a record must be taken out with the names it
        // was put in under.
        if (name->empty() || (name == &m.resClass && m.resClass == m.resName)) continue;
        if (add) {
            m_byClass.emplace(*name, w);
            continue;
        }
        auto [first, last] = m_byClass.equal_range(*name);
        for (auto it = first; it != last; ++it) {
            if (it->second == w) {
                m_byClass.erase(it);
                break;
            }
        }
    }
}

// --- Questions --------------------------------------------------------------------

// Notices that came in with a reply this tick (the pointer's, say) wait in
// Xlib's queue for the toolkit; the mirror reads them there first, so that it
// answers as the server would now. They are read once more when dispatched,
// which marks again what they touch: at most one more read.
void CWindowMirror::CatchUp() {
    if (XQLength(m_dpy) == 0) return;
    XEvent ev;
    // The predicate refuses every event, so the whole queue is shown to OnXEvent in order and none
    // of it is taken away; ev is never used.
    XCheckIfEvent(
        m_dpy, &ev,
        [](Display*, XEvent* e, XPointer self) -> Bool {
            reinterpret_cast<CWindowMirror*>(self)->OnXEvent(*e);
            return False;
        },
        reinterpret_cast<XPointer>(this));
}

Window CWindowMirror::Active() {
    CatchUp();
    DropGone();
    if (m_bActiveStale) {
        m_bActiveStale = false;
        // The window that was active is kept while gone only for being active.
        if (auto it = m_windows.find(m_active);
            it != m_windows.end() && it->second.bGone && !it->second.bListed)
            m_dropLater.push_back(m_active);
        bool gone = false;
        const auto cookie = xcb_get_property(m_conn, 0, m_root, m_atoms.netActiveWindow, XA_WINDOW, 0, 1);
        // A client list that changed with it comes in the same round trip
        // while questions want the list (one has since the last such read): a
        // new window is listed and made active at once.
        xcb_get_property_cookie_t list{};
        const bool withList = m_bListStale && m_bListAsked;
        if (withList) list = AskClientList();
        const auto reply = AwaitProperty(m_conn, cookie, &gone);
        const auto v = Values32(reply.get(), XA_WINDOW);
        m_active = v.empty() ? None : v[0];
        // A new window may have the id of one that was destroyed.
        if (auto it = m_windows.find(m_active); it != m_windows.end() && it->second.bGone)
            Revive(m_active, it->second);
        if (withList) {
            TakeClientList(list);
            m_bListAsked = false;
        }
        XEventsQueued(m_dpy, QueuedAfterReading);  // what came with the reply goes to the queue
    }
    return m_active;
}

// Ids of windows that do not exist, or that went, come from other clients at
// any rate (the active window, owners): what is kept of them goes with the
// next question, so it cannot pile up.
void CWindowMirror::DropGone() {
    for (Window w : m_dropLater)
        if (auto it = m_windows.find(w);
            it != m_windows.end() && it->second.bGone && !it->second.bListed && w != m_active)
            Erase(it);
    m_dropLater.clear();
}

const CMirroredWindow& CWindowMirror::Get(Window w, uint32_t parts) {
    DropGone();
    CMirroredWindow& m = m_windows[w];
    if (w == None) {
        m.bGone = true;
        m.stale = 0;
    }
    // The frames tell of the moves and maps that the window itself may not hear of.
    if (parts & (kGeometry | kMap)) parts |= kAncestors;
    // The program asks one part after another of the window it perches on:
    // whatever else of it is stale comes in the same round trips. The place
    // comes only with a question that looks for the frames anyway, or with the
    // first question of a window (the new active one, most often).
    // The root is read each time: only what is asked of it.
    if (w != m_root)
        parts |= (parts & kAncestors) || !m.bSelected ? kAll : kAll & ~(kAncestors | kGeometry | kMap);
    // Our own windows are never read here: the toolkit selects their events.
    if (!m.bGone && (m.stale & parts) != 0 && !m_isOurs(w)) Refresh({w}, parts);
    if (m.bGone && !m.bListed && w != m_active) m_dropLater.push_back(w);
    return m;
}

bool CWindowMirror::HasClientList() {
    RefreshClientList(kType);
    return m_bHasList;
}

Window CWindowMirror::ListedWithClass(const std::string& name) {
    RefreshClientList(kClass);
    auto [first, last] = m_byClass.equal_range(name);
    if (first == last) return None;
    // Both halves of one window's WM_CLASS may name it.
    std::vector<Window> found;
    for (auto it = first; it != last; ++it)
        if (std::find(found.begin(), found.end(), it->second) == found.end()) found.push_back(it->second);
    return TopmostOf(found);
}

std::vector<Window> CWindowMirror::ListedWhere(bool (*test)(const CMirroredWindow&)) {
    RefreshClientList(kType);
    std::vector<Window> found;
    for (Window w : m_clients)
        if (const CMirroredWindow& m = m_windows[w]; !m.bGone && test(m)) found.push_back(w);
    return found;
}

Window CWindowMirror::ListedDock() {
    return TopmostOf(ListedWhere([](const CMirroredWindow& m) { return m.bDock; }));
}

Window CWindowMirror::ListedDesktop() {
    return TopmostOf(ListedWhere([](const CMirroredWindow& m) { return m.bDesktop; }));
}

// The stacking order is asked only when there is a choice to make.
Window CWindowMirror::TopmostOf(const std::vector<Window>& candidates) {
    if (candidates.size() <= 1) return candidates.empty() ? None : candidates[0];
    bool gone = false;
    const auto reply = AwaitProperty(
        m_conn,
        xcb_get_property(m_conn, 0, m_root, m_atoms.netClientListStacking, XA_WINDOW, 0, kWholeProperty),
        &gone);
    const auto stacking = Values32(reply.get(), XA_WINDOW);
    // With candidates A and B and the stacking A, C, B, the search from the end meets B first.
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it)  // bottom to top
        if (std::find(candidates.begin(), candidates.end(), *it) != candidates.end()) return *it;
    return candidates[0];
}

// --- Reading ----------------------------------------------------------------------

// The list, and of the listed windows the part asked (their types, or their
// classes): the classes are read with the first question that needs them.
void CWindowMirror::RefreshClientList(uint32_t part) {
    m_bListAsked = true;
    ++m_nListQuestions;
    if (m_bListStale) {
        TakeClientList(AskClientList());
        XEventsQueued(m_dpy, QueuedAfterReading);
    }
    // What is left for another question stays pending; a window dropped from
    // the list since is not read (nor kept) for it.
    const auto settled = [this](Window w) {
        auto it = m_windows.find(w);
        return it == m_windows.end() || it->second.bGone || !it->second.bListed ||
               (it->second.stale & (kType | kClass)) == 0;
    };
    std::erase_if(m_pendingListed, settled);
    if (!m_pendingListed.empty()) {
        std::sort(m_pendingListed.begin(), m_pendingListed.end());
        m_pendingListed.erase(std::unique(m_pendingListed.begin(), m_pendingListed.end()),
                              m_pendingListed.end());
        Refresh(m_pendingListed, part);
        std::erase_if(m_pendingListed, settled);
    }
}

xcb_get_property_cookie_t CWindowMirror::AskClientList() {
    return xcb_get_property(m_conn, 0, m_root, m_atoms.netClientList, XA_WINDOW, 0, kWholeProperty);
}

void CWindowMirror::TakeClientList(xcb_get_property_cookie_t cookie) {
    m_bListStale = false;
    bool gone = false;
    const auto reply = AwaitProperty(m_conn, cookie, &gone);
    m_bHasList = reply != nullptr && reply->type == XA_WINDOW;
    const auto values = Values32(reply.get(), XA_WINDOW);
    std::vector<Window> list(values.begin(), values.end());
    std::unordered_set<Window> now(list.begin(), list.end());
    for (Window w : m_clients) {
        if (now.count(w) != 0) continue;
        auto it = m_windows.find(w);
        if (it == m_windows.end()) continue;
        Index(w, it->second, false);
        it->second.bListed = false;
        // One that nobody watches was kept for the list alone.
        if ((it->second.bGone || !it->second.bSelected) && w != m_active) Erase(it);
    }
    for (Window w : list) {
        CMirroredWindow& m = m_windows[w];
        if (m.bGone) {
            Revive(w, m);  // a new window with a destroyed one's id
        } else if (!m.bListed) {
            m.bListed = true;
            Index(w, m, true);  // nothing yet unless known before
            if (!m_isOurs(w)) m_pendingListed.push_back(w);
        }
    }
    m_clients = std::move(list);
}

// All the requests of a round are sent before any of its replies is read: the
// parts that no frame tells of go with the first step of the climb to the
// frames, and the place and map state with each further step, so that a
// window one frame deep costs two round trips. The frames are watched before what they tell of is
// read: a step's place is kept only when that step found the top frame.
// Windows asked for their type and class alone (for the index) are not
// watched: those are set before a window is mapped, and the client list tells
// when the window goes.
void CWindowMirror::Refresh(const std::vector<Window>& windows, uint32_t parts) {
    struct Asked {
        Window w;
        uint32_t need;
        xcb_get_window_attributes_cookie_t attrs;
        xcb_get_geometry_cookie_t geometry;
        xcb_translate_coordinates_cookie_t origin;
        xcb_get_property_cookie_t extents, netName, name, type, cls, owner, wmState;
        bool placeAsked;  // the place and map state were asked after the frames were watched
    };
    std::vector<Asked> asked;
    for (Window w : windows) {
        CMirroredWindow& m = m_windows[w];
        uint32_t need = m.stale & parts;
        if (m.bGone || need == 0 || m_isOurs(w)) continue;
        // The root's own notices are the desktop's to select; it is read each time.
        if (!m.bSelected && w != m_root && (need & ~(kType | kClass)) != 0) {
            xcb_change_window_attributes(m_conn, w, XCB_CW_EVENT_MASK, &kClientEvents);
            m.bSelected = true;
            // Read while nobody watched: read again now that someone does.
            m.stale |= kType | kClass;
            need |= kType | kClass;
        }
        asked.push_back({w, need, {}, {}, {}, {}, {}, {}, {}, {}, {}, {}, false});
    }
    if (asked.empty()) return;

    const auto askPlace = [this](Asked& a) {
        if (a.need & kMap) a.attrs = xcb_get_window_attributes(m_conn, a.w);
        if (a.need & kGeometry) {
            a.geometry = xcb_get_geometry(m_conn, a.w);
            a.origin = xcb_translate_coordinates(m_conn, a.w, m_root, 0, 0);
        }
        a.placeAsked = (a.need & (kMap | kGeometry)) != 0;
    };
    const auto dropPlace = [this](Asked& a) {
        if (!a.placeAsked) return;
        if (a.need & kMap) xcb_discard_reply(m_conn, a.attrs.sequence);
        if (a.need & kGeometry) {
            xcb_discard_reply(m_conn, a.geometry.sequence);
            xcb_discard_reply(m_conn, a.origin.sequence);
        }
        a.placeAsked = false;
    };

    const xcb_atom_t cardinal = XA_CARDINAL, window = XA_WINDOW, atom = XA_ATOM, string = XA_STRING;
    for (Asked& a : asked) {
        const Window w = a.w;
        if (a.need & kExtents)
            a.extents = xcb_get_property(m_conn, 0, w, m_atoms.netFrameExtents, cardinal, 0, 4);
        if (a.need & kTitle) {
            a.netName = xcb_get_property(m_conn, 0, w, m_atoms.netWmName, m_atoms.utf8String, 0, kTitleLongs);
            a.name = xcb_get_property(m_conn, 0, w, m_wmName, XCB_GET_PROPERTY_TYPE_ANY, 0, kWholeProperty);
        }
        if (a.need & kType) a.type = xcb_get_property(m_conn, 0, w, m_atoms.netWmWindowType, atom, 0, 64);
        if (a.need & kClass) a.cls = xcb_get_property(m_conn, 0, w, m_wmClass, string, 0, 256);
        if (a.need & kOwner) a.owner = xcb_get_property(m_conn, 0, w, m_wmTransientFor, window, 0, 1);
        if (a.need & kWmState)
            a.wmState = xcb_get_property(m_conn, 0, w, m_atoms.wmState, m_atoms.wmState, 0, 2);
        // A window whose frames are known: its place now.
        if (!(a.need & kAncestors)) askPlace(a);
    }

    // The frames, one level a round.
    struct Climb {
        size_t asked;
        Window at;
        std::vector<Window> chain;
        xcb_query_tree_cookie_t tree;
    };
    std::vector<Climb> climbs;
    for (size_t i = 0; i < asked.size(); ++i)
        if (asked[i].need & kAncestors) climbs.push_back({i, asked[i].w, {}, {}});
    while (!climbs.empty()) {
        for (Climb& c : climbs) {
            c.tree = xcb_query_tree(m_conn, c.at);
            // Kept if this step finds the top frame. A listed window sits in
            // a frame under a window manager that frames windows at all: its
            // place is asked only with the steps above it.
            Asked& a = asked[c.asked];
            if (c.at != a.w || !m_windows[a.w].bListed) askPlace(a);
        }
        std::vector<Climb> next;
        for (Climb& c : climbs) {
            bool gone = false;
            const auto tree = Await<xcb_query_tree_reply_t>(m_conn, xcb_query_tree_reply, c.tree, &gone);
            Asked& a = asked[c.asked];
            CMirroredWindow& m = m_windows[a.w];
            if (tree == nullptr || tree->parent == XCB_NONE || tree->parent == m_root) {
                if (tree == nullptr && c.at == a.w) m.bGone = true;
                for (Window old : m.ancestors)
                    if (auto f = m_framed.find(old); f != m_framed.end()) f->second.erase(a.w);
                m.ancestors = std::move(c.chain);
                for (Window f : m.ancestors) m_framed[f].insert(a.w);
                m.stale &= ~kAncestors;
                continue;
            }
            // One more frame: watched before its place is asked again.
            dropPlace(a);
            if (m_framed.try_emplace(tree->parent).second)
                xcb_change_window_attributes(m_conn, tree->parent, XCB_CW_EVENT_MASK, &kFrameEvents);
            c.chain.push_back(tree->parent);
            c.at = tree->parent;
            next.push_back(std::move(c));
        }
        climbs.swap(next);
    }
    // A listed window that has no frame after all.
    for (Asked& a : asked)
        if (!a.placeAsked && (a.need & (kMap | kGeometry)) && !m_windows[a.w].bGone) askPlace(a);

    for (Asked& a : asked) {
        CMirroredWindow& m = m_windows[a.w];
        if (m.bGone) {
            // Gone while its frames were looked for: what was asked goes unread.
            dropPlace(a);
            for (const auto& [part, cookie] : {std::pair{kExtents, a.extents},
                                               {kTitle, a.netName},
                                               {kTitle, a.name},
                                               {kType, a.type},
                                               {kClass, a.cls},
                                               {kOwner, a.owner},
                                               {kWmState, a.wmState}})
                if (a.need & part) xcb_discard_reply(m_conn, cookie.sequence);
            continue;
        }
        bool gone = false;
        if (a.need & kMap) {
            const auto r = Await<xcb_get_window_attributes_reply_t>(m_conn, xcb_get_window_attributes_reply,
                                                                    a.attrs, &gone);
            m.bViewable = r != nullptr && r->map_state == XCB_MAP_STATE_VIEWABLE;
        }
        if (a.need & kGeometry) {
            const auto g = Await<xcb_get_geometry_reply_t>(m_conn, xcb_get_geometry_reply, a.geometry, &gone);
            const auto o = Await<xcb_translate_coordinates_reply_t>(m_conn, xcb_translate_coordinates_reply,
                                                                    a.origin, &gone);
            m.rcClient = g != nullptr && o != nullptr
                             ? CRect{o->dst_x, o->dst_y, o->dst_x + g->width, o->dst_y + g->height}
                             : CRect{};
        }
        if (a.need & kExtents) {
            const auto v = Values32(AwaitProperty(m_conn, a.extents, &gone).get(), XA_CARDINAL);
            m.extents = v.size() < 4 ? CFrameExtents{} : PlausibleExtents(v[0], v[1], v[2], v[3]);
        }
        if (a.need & kTitle) {
            const auto net = AwaitProperty(m_conn, a.netName, &gone);
            const auto legacy = AwaitProperty(m_conn, a.name, &gone);
            m.title = net != nullptr && net->type == m_atoms.utf8String ? Bytes8(net.get()) : std::string();
            if (m.title.empty()) m.title = LegacyName(m_dpy, legacy.get());
        }
        if (a.need & kType) {
            m.bToolType = m.bDock = m.bDesktop = false;
            for (uint32_t t : Values32(AwaitProperty(m_conn, a.type, &gone).get(), XA_ATOM)) {
                m.bToolType = m.bToolType || t == m_atoms.netTypeUtility || t == m_atoms.netTypeToolbar ||
                              t == m_atoms.netTypeMenu || t == m_atoms.netTypeSplash ||
                              t == m_atoms.netTypeNotification;
                m.bDock = m.bDock || t == m_atoms.netTypeDock;
                m.bDesktop = m.bDesktop || t == m_atoms.netTypeDesktop;
            }
        }
        if (a.need & kClass) {
            if (m.bListed) Index(a.w, m, false);
            // Two strings, each ending in a zero byte.
            const std::string bytes = Bytes8(AwaitProperty(m_conn, a.cls, &gone).get());
            const size_t end = bytes.find('\0');
            m.resName = bytes.substr(0, end);
            m.resClass = end == std::string::npos ? std::string() : std::string(bytes.c_str() + end + 1);
            if (m.bListed) Index(a.w, m, true);
        }
        if (a.need & kOwner) {
            const auto v = Values32(AwaitProperty(m_conn, a.owner, &gone).get(), XA_WINDOW);
            m.owner = v.empty() ? None : v[0];
        }
        if (a.need & kWmState) {
            const auto v = Values32(AwaitProperty(m_conn, a.wmState, &gone).get(), m_atoms.wmState);
            m.bIconic = !v.empty() && v[0] == IconicState;
        }
        if (a.w != m_root) m.stale &= ~a.need;
        if (gone) MarkGone(a.w, m);
    }
    XEventsQueued(m_dpy, QueuedAfterReading);  // what came with the replies goes to the queue
}

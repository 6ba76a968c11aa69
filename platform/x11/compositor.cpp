// The desktop as a Wayland compositor's helper tells it: the pointer where X
// cannot see it, the active window when it is a native one, the shell's panel
// and its launcher. The helper's logical pixels are taken as X's: equal at
// scale 1, and at GNOME's whole-number scales, where XWayland shows X clients
// in logical pixels.
#include <FL/Fl.H>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/framework/messages.h"
#include "platform/x11/x11desktop.h"

namespace {

// How long a helper has to say Hello before the eyes say why they follow the
// pointer only over X11 windows.
constexpr uint64_t kHelperGraceMs = 2000;
// At most one warp a frame reaches the compositor; the last one always does.
constexpr uint64_t kWarpPeriodMs = 16;

// The title bar of a native window, which the frame the helper gives includes:
// GNOME's own programs draw a header bar about this high, KWin's title bars are
// about this high. Both in logical pixels.
constexpr int32_t kShellCaption = 46;
constexpr int32_t kKWinCaption = 30;
// The shell's panel: GNOME's bar across the top, Plasma's default panel across
// the bottom, the launcher at the start end of each.
constexpr int32_t kShellPanelHeight = 32;
constexpr int32_t kPlasmaPanelHeight = 44;

// The name the script runs under is not the installed package's: KWin's
// Scripting.start, which any client or the settings module may call, unloads
// every running script named like an installed package not enabled in the
// user's settings, and the package is never enabled there.
constexpr const char* kKWinScriptName = "peepkin-eyes";
constexpr const char* kKWinScriptFile = "share/kwin/scripts/peepkin/contents/code/main.js";

char s_nativeWindow, s_panel;

bool EnvIs(const char* name, const char* value) {
    const char* v = std::getenv(name);
    return v != nullptr && std::strcmp(v, value) == 0;
}

bool InWaylandSession() {
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return (display != nullptr && *display != '\0') || EnvIs("XDG_SESSION_TYPE", "wayland");
}

// sway and the other compositors built on wlroots.
bool OnWlroots() {
    if (const char* s = std::getenv("SWAYSOCK"); s != nullptr && *s != '\0') return true;
    const char* desktops = std::getenv("XDG_CURRENT_DESKTOP");
    if (desktops == nullptr) return false;
    std::string list = desktops;
    for (char& c : list) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* name : {"sway", "wlroots", "hyprland", "river", "labwc", "wayfire"})
        if (list.find(name) != std::string::npos) return true;
    return false;
}

bool Readable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

DBusMessage* KWinCall(const char* path, const char* iface, const char* method) {
    return dbus_message_new_method_call(kKWinBusName, path, iface, method);
}

}  // namespace

HWND CX11Desktop::NativeStandIn() { return reinterpret_cast<HWND>(&s_nativeWindow); }
HWND CX11Desktop::PanelStandIn() { return reinterpret_cast<HWND>(&s_panel); }

// Over X11 the server shows the pointer everywhere: the bus, and its library,
// are wanted only in a Wayland session.
void CX11Desktop::OpenCompositorSource() {
    m_sourceOpenedMs = Milliseconds();
    if (!InWaylandSession()) return;
    m_source = CCompositorSource::Open();
    if (!m_source) return;
    m_busFd = m_source->Descriptor();
    if (m_busFd >= 0) Fl::add_fd(m_busFd, FL_READ, OnBusInput, this);
    if (m_source->KWinOnBus()) LoadKWinScript();
    // A helper already running sends what it knows now.
    m_source->EmitRefresh();
}

void CX11Desktop::CloseCompositorSource() {
    if (!m_source) return;
    if (m_busFd >= 0) Fl::remove_fd(m_busFd);
    m_busFd = -1;
    m_source->EmitBye();
    if (m_bKWinScriptLoaded) {
        DBusMessage* call = KWinCall("/Scripting", "org.kde.kwin.Scripting", "unloadScript");
        const char* name = kKWinScriptName;
        dbus_message_append_args(call, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
        m_source->Call(call);
        m_bKWinScriptLoaded = false;
    }
    m_source.reset();
}

void CX11Desktop::OnBusInput(int, void* self) { static_cast<CX11Desktop*>(self)->HearCompositor(); }

void CX11Desktop::HearCompositor() {
    // The helper's word may move the pointer or the active window: a resting
    // program must look at once, as for any X event.
    Queue().Wake();
    if (m_source) {
        m_source->Dispatch();
        if (m_busFd >= 0 && m_source->Descriptor() < 0) {
            Fl::remove_fd(m_busFd);
            m_busFd = -1;
        }
        if (m_pendingWarp) FlushWarp(false);
    }
    if (m_bHintDone) return;
    if (m_source && m_source->HasHelper()) {
        m_bHintDone = true;
        return;
    }
    if (Milliseconds() - m_sourceOpenedMs < kHelperGraceMs) return;
    m_bHintDone = true;
    CHelperFacts facts;
    facts.bWayland = InWaylandSession();
    facts.bWlroots = OnWlroots();
    facts.bSource = m_source != nullptr;
    facts.bShell = m_source && m_source->ShellOnBus();
    facts.bKWin = m_source && m_source->KWinOnBus();
    facts.kwinProblem = m_kwinProblem;
    if (facts.bWayland && facts.bShell && !facts.bWlroots) facts.shellMajor = m_source->ShellMajorVersion();
    const std::string line = WithoutHelperHint(facts);
    if (!line.empty()) std::fprintf(stderr, "%s\n", line.c_str());
}

bool CX11Desktop::HelperSpeaks() {
    HearCompositor();
    return m_source && m_source->HasHelper();
}

// Installed, the script is in the prefix's share beside bin; the build lays
// it out the same way beside the program. An installed program never looks
// into the tree it was built from.
std::string CX11Desktop::KWinScriptPath() {
    const std::string module = ModuleFileName();
    const std::string dir = module.substr(0, module.find_last_of('/') + 1);
    for (const std::string& path : {dir + "../" + kKWinScriptFile, dir + kKWinScriptFile})
        if (Readable(path)) {
            char resolved[4096];
            return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
        }
    return {};
}

// KWin runs any script a session client hands it; ours is loaded for this run
// only, so nothing has to be installed into the user's settings. One left by a
// copy that did not stop cleanly goes first.
void CX11Desktop::LoadKWinScript() {
    const std::string path = KWinScriptPath();
    if (path.empty()) {
        m_kwinProblem = std::string("the KWin script is missing (") + kKWinScriptFile +
                        " under the program's prefix); reinstall peepkin";
        return;
    }
    const char* name = kKWinScriptName;
    DBusMessage* unload = KWinCall("/Scripting", "org.kde.kwin.Scripting", "unloadScript");
    dbus_message_append_args(unload, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    m_source->Call(unload);

    DBusMessage* load = KWinCall("/Scripting", "org.kde.kwin.Scripting", "loadScript");
    const char* file = path.c_str();
    dbus_message_append_args(load, DBUS_TYPE_STRING, &file, DBUS_TYPE_STRING, &name, DBUS_TYPE_INVALID);
    DBusMessage* reply = nullptr;
    if (const std::string error = m_source->Call(load, &reply); !error.empty()) {
        m_kwinProblem = "KWin did not load " + path + ": " + error;
        return;
    }
    dbus_int32_t id = -1;
    if (!dbus_message_get_args(reply, nullptr, DBUS_TYPE_INT32, &id, DBUS_TYPE_INVALID)) id = -1;
    dbus_message_unref(reply);
    if (id < 0) {
        m_kwinProblem = "KWin refused to load " + path;
        return;
    }
    m_bKWinScriptLoaded = true;
    // Plasma 6 runs the one script through its own object; 5.27 starts every
    // script loaded and not yet running.
    const std::string objects[] = {"/Scripting/Script" + std::to_string(id), "/" + std::to_string(id)};
    for (const std::string& object : objects)
        if (m_source->Call(KWinCall(object.c_str(), "org.kde.kwin.Script", "run")).empty()) return;
    if (const std::string error = m_source->Call(KWinCall("/Scripting", "org.kde.kwin.Scripting", "start"));
        !error.empty())
        m_kwinProblem = "KWin loaded " + path + " but did not start it: " + error;
}

// --- What the program sees ---------------------------------------------------------

std::optional<CPoint> CX11Desktop::HelperPointer() {
    if (!HelperSpeaks()) return std::nullopt;
    return m_source->Pointer();
}

std::optional<HWND> CX11Desktop::HelperForeground() {
    if (!HelperSpeaks()) return std::nullopt;
    const std::optional<CHelperWindow> active = m_source->ActiveWindow();
    if (!active) return std::nullopt;
    if (active->Nothing()) return nullptr;
    if (active->xid != 0) return HandleOf(active->xid);
    m_native = *active;
    return NativeStandIn();
}

CCaptionMetrics CX11Desktop::NativeCaption() const {
    const int32_t caption = m_source && m_source->Helper() == "kwin" ? kKWinCaption : kShellCaption;
    return {0, m_scale.ToUnits(caption)};
}

// The shell's own panel is the taskbar in its Wayland session, where a click
// through XTest could not reach it; elsewhere only when X has no dock at all.
bool CX11Desktop::UseCompositorPanel(bool bNoXDock) const {
    const bool compositor = m_source && (m_source->ShellOnBus() || m_source->KWinOnBus());
    return compositor && (bNoXDock || InWaylandSession());
}

// Where the shell keeps its panel, in the screen's pixels.

CRect CX11Desktop::PanelRect() const {
    const CRect m = m_monitors.empty() ? CRect{} : m_scale.RectToDevice(m_monitors.front());
    if (m_source && !m_source->ShellOnBus() && m_source->KWinOnBus())
        return {m.left, m.bottom - kPlasmaPanelHeight, m.right, m.bottom};
    return {m.left, m.top, m.right, m.top + kShellPanelHeight};
}

void CX11Desktop::WarpThroughHelper(CPoint device) {
    if (!m_source || !m_source->CanWarp()) return;
    m_pendingWarp = device;
    FlushWarp(false);
}

void CX11Desktop::FlushWarp(bool bNow) {
    if (!m_pendingWarp || !m_source) return;
    const uint64_t now = Milliseconds();
    if (!bNow && now - m_lastWarpMs < kWarpPeriodMs) return;
    m_source->EmitWarpPointer(*m_pendingWarp);
    m_pendingWarp.reset();
    m_lastWarpMs = now;
}

// The Start button of a Wayland desktop: the shell's own launcher, opened over
// the bus, since a click through XTest reaches only XWayland's windows.
void CX11Desktop::OpenLauncher() {
    FlushWarp(true);
    if (!m_source) return;
    if (m_source->ShellOnBus()) {
        if (m_source
                ->Call(dbus_message_new_method_call(kShellBusName, "/org/gnome/Shell", kShellBusName,
                                                    "ShowApplications"))
                .empty())
            return;
        // Refused to us: the overview, which lists the applications too.
        DBusMessage* set = dbus_message_new_method_call(kShellBusName, "/org/gnome/Shell",
                                                        "org.freedesktop.DBus.Properties", "Set");
        const char* iface = kShellBusName;
        const char* property = "OverviewActive";
        dbus_bool_t on = TRUE;
        DBusMessageIter it, variant;
        dbus_message_iter_init_append(set, &it);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &iface);
        dbus_message_iter_append_basic(&it, DBUS_TYPE_STRING, &property);
        dbus_message_iter_open_container(&it, DBUS_TYPE_VARIANT, "b", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &on);
        dbus_message_iter_close_container(&it, &variant);
        m_source->Call(set);
        return;
    }
    if (m_source->KWinOnBus())
        m_source->Call(dbus_message_new_method_call("org.kde.plasmashell", "/PlasmaShell",
                                                    "org.kde.PlasmaShell", "activateLauncherMenu"));
}

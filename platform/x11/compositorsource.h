// What a Wayland compositor tells the eyes over the session bus: a small helper
// inside GNOME Shell or KWin calls our object with the global pointer and the
// active window, which an X11 client cannot see for itself there. Only the
// connection that owns the shell's or KWin's well-known name is listened to.
#pragma once

#include <dbus/dbus.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/framework/types.h"

inline constexpr const char* kEyesBusName = "org.example.Peepkin";
inline constexpr const char* kEyesObjectPath = "/org/example/Peepkin";
inline constexpr const char* kEyesInterface = "org.example.Peepkin.Desktop";
inline constexpr const char* kShellBusName = "org.gnome.Shell";
inline constexpr const char* kKWinBusName = "org.kde.KWin";

// The active window as the helper describes it, in the compositor's logical pixels.
struct CHelperWindow {
    CRect frame;       // the visible frame, title bar or header bar included
    uint32_t xid = 0;  // the X11 client window, 0 for a native Wayland window
    std::string title;
    std::string kind;  // "normal", "dialog", "dock", ...; "" when nothing is active

    bool Nothing() const { return kind.empty(); }
};

// Whether the eyes may ride a window of this kind: docks, panels, the desktop,
// menus, notifications and the like are no perch.
bool IsPerchKind(const std::string& kind);

// The frame the helper gave, its width and height from the corner; a size
// below zero is an empty frame and an edge past 32 bits stays at the limit.
CRect HelperFrame(int32_t x, int32_t y, int32_t width, int32_t height);

class CCompositorSource {
public:
    // The session bus at this address (the user's own when empty), our name
    // taken; nothing when there is no bus or another program holds the name.
    static std::unique_ptr<CCompositorSource> Open(const std::string& address = {});
    ~CCompositorSource();
    CCompositorSource(const CCompositorSource&) = delete;
    CCompositorSource& operator=(const CCompositorSource&) = delete;

    // The descriptor to wait on for the bus; -1 once the bus is gone.
    int Descriptor() const { return m_fd; }
    // Everything that arrived, handled, without waiting.
    void Dispatch();

    // A helper said Hello and its compositor still owns its name.
    bool HasHelper() const { return !m_helper.empty(); }
    const std::string& Helper() const { return m_helper; }
    bool CanWarp() const { return HasHelper() && m_bCanWarp; }
    std::optional<CPoint> Pointer() const { return m_pointer; }
    std::optional<CHelperWindow> ActiveWindow() const { return m_active; }
    bool ShellOnBus() const { return !m_shellOwner.empty(); }
    bool KWinOnBus() const { return !m_kwinOwner.empty(); }

    void EmitRefresh();
    void EmitWarpPointer(CPoint logical);
    void EmitBye();

    // A call to another program, waited for at most a second; the error's
    // message, or "" when it succeeded. reply, when given, receives the answer.
    std::string Call(DBusMessage* call, DBusMessage** reply = nullptr);
    // The shell's major version, 0 when it does not say.
    int ShellMajorVersion();

private:
    explicit CCompositorSource(DBusConnection* conn);
    void Handle(DBusMessage* msg);
    void HandleCall(DBusMessage* msg);
    void OnOwnerChanged(const std::string& name, const std::string& owner);
    bool FromCompositor(const char* sender) const;
    void Forget();
    void Emit(const char* signal, int first, ...);
    std::string OwnerOf(const char* name);

    DBusConnection* m_conn;
    int m_fd = -1;
    std::string m_shellOwner, m_kwinOwner;  // unique names, "" while nobody owns them
    std::string m_helperSender;             // the connection that said Hello
    std::string m_helper;
    bool m_bCanWarp = false;
    std::optional<CPoint> m_pointer;
    std::optional<CHelperWindow> m_active;
};

// What is known when the eyes have heard from no helper, for the one line that
// says why they follow the pointer only over X11 windows and what would help.
struct CHelperFacts {
    bool bWayland = false;    // the session is a Wayland one
    bool bWlroots = false;    // a wlroots compositor, which has no way to tell
    bool bSource = false;     // the eyes hold their name on a session bus
    bool bShell = false;      // GNOME Shell is on that bus
    int shellMajor = 0;       // its version, 0 when unknown
    bool bKWin = false;       // KWin is on that bus
    std::string kwinProblem;  // why KWin's script did not start, "" when it did
};

// The line, or "" when nothing needs saying (an X11 session, a helper heard).
std::string WithoutHelperHint(const CHelperFacts& facts);

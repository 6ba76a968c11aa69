// What a window system must provide: a desktop made of four small drivers (the
// system, the screen, the windows and the modal user interface), each with
// defaults where one serves, and the capabilities the system may lack. The
// simulated desktop, the X11 back end and the Win32 back end each make one.
//
// The framework (and through it the program) calls nothing else of the window
// system. Windows are named by HWND: the program's own windows and other
// programs' alike. Messages reach the program's own windows through CWnd::
// WindowProc, on the program's one GUI thread.
//
// The thread's messages are a CMessageSystem (messagesystem.h): a back end whose
// window system has no queue the program can use derives from CQueuedDesktop
// (queue.h), which keeps them in the framework's portable queue; one that has
// (Win32) implements CMessageSystem over the system's own. docs/backends.md says
// what a new back end writes.
//
// A Win32 back end includes this header before <windows.h>: the names below avoid
// the system's function-like macros (SendMessage, FindWindow ...).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/resources.h"
#include "platform/framework/types.h"

class CWnd;
class CSurface;
class CPixelMask;
class CMessageSystem;
class CProfileFiles;

// A window the program creates for itself.
struct CWindowSpec {
    std::string className;  // a class of the program's own; dialogs use "#32770"
    std::string title;      // UTF-8
    uint32_t style = 0;
    uint32_t exStyle = 0;
    CRect rect;                               // screen pixels; for dialogs see below
    HWND owner = nullptr;                     // the owner window, or none
    const CDialogTemplate* dialog = nullptr;  // set for dialogs: size and texts come from it
};

// What every back end keeps of one of the program's windows (the simulated
// desktop of every window): made from its spec, the title as SetWindowText
// last set it.
struct CWindowRecord {
    std::string className;
    std::string title;  // UTF-8
    uint32_t style = 0;
    uint32_t exStyle = 0;
    HWND owner = nullptr;

    CWindowRecord() = default;
    explicit CWindowRecord(const CWindowSpec& spec)
        : className(spec.className),
          title(spec.title),
          style(spec.style),
          exStyle(spec.exStyle),
          owner(spec.owner) {}
};

// A menu as it is shown: the rows of one pop-up, with their marks.
struct CMenuItem {
    CMenuTemplateItem::Kind kind = CMenuTemplateItem::Kind::Command;
    std::string text;  // UTF-8, "&&" shows as "&"
    UINT id = 0;
    bool bChecked = false;
    bool bGrayed = false;
    std::vector<CMenuItem> children;
};

// The size of the home platform's placement record, which the record carries.
inline constexpr uint32_t kWindowPlacementLength = 44;

// The placement record of a window (its show state and restored rectangle).
struct CWindowPlacement {
    uint32_t length = kWindowPlacementLength;
    uint32_t flags = 0;
    uint32_t showCmd = 0;
    CPoint ptMinPosition;
    CPoint ptMaxPosition;
    CRect rcNormalPosition;
};

// The shell's windows, named by what they are to the program. Each system has its
// own stand-ins (docs/backends.md); the Windows back end finds them by class.
enum class ShellWindow {
    Taskbar,     // never a perch; its first child is the Start button
    Desktop,     // the shell's desktop window; never a perch
    VolumeTray,  // the volume control's tray window; never a perch
    TaskList,    // the list of running programs: placed by the cursor, closed by Quit
};

// Frame and caption heights of a window's decoration, in pixels.
struct CCaptionMetrics {
    int32_t cyFrame = 0;
    int32_t cyCaption = 0;
};

// The end of the user's session, the same on every system. Each of the program's
// top-level windows that is still there is asked whether the session may end
// (WM_QUERYENDSESSION), and then each is told whether it ends (WM_ENDSESSION).
// Where the system asks, one refusal keeps the session going; where it only
// tells (a signal, a lost display, a session manager's last word) the session
// ends whatever the answers. Returns whether it ends: the caller then ends the
// process.
bool EndSession(const std::vector<HWND>& topLevels, bool bRefusable);
// The question alone, for a system that asks ahead of the end; whether all agreed.
bool QueryEndSession(const std::vector<HWND>& topLevels);

// What a system may be unable to do. A Wayland session, for one, tells a client
// neither where the pointer is nor which window is in front, lets it neither
// warp the pointer nor place its own windows, and shows it no other program's
// windows. A desktop that lacks one says so (CDesktop::Can), and the framework
// then does without it, the same way on every system (api.h).
enum class Capability {
    ReadPointer,      // the pointer's position anywhere on the screen
    WarpPointer,      // moving the pointer
    PlaceWindows,     // putting the program's own windows where it asks
    SeeOtherWindows,  // other programs' and the shell's windows, and the foreground one
};

// The process: its file, clock, locale and single copy, the settings files, the
// task list program, the end.
class CSystemDriver {
public:
    virtual ~CSystemDriver() = default;

    virtual std::string ModuleFileName() = 0;  // full path of the running executable
    virtual uint32_t TickCount() = 0;          // milliseconds, wraps at 2^32
    virtual void SleepMs(uint32_t ms) = 0;     // holds the thread; handles no messages
    virtual uint32_t ThreadLocale() = 0;       // low 10 bits: the primary language
    // Creates the named object that every copy of the program of this user can
    // see and holds it for the process's life. Returns false when one of that name
    // already existed.
    virtual bool CreateNamedMutex(const std::string& name) = 0;
    // Where the program's profile file of the given name lives.
    virtual std::string ProfilePath(const std::string& fileName) = 0;
    // The system's files as the profile engine reads and replaces them.
    virtual CProfileFiles& ProfileFiles() = 0;
    // The profile engine (profile.h) over those files, the same on every system.
    std::string ReadProfile(const std::string& section, const std::string& key, const std::string& def,
                            const std::string& path);
    bool WriteProfile(const std::string& section, const std::string& key, const std::string& value,
                      const std::string& path);
    // Removes what a save of the profile file cut short left beside it (a save
    // at work keeps its file); the program calls it at its start.
    void TidyProfile(const std::string& path);
    // Starts the system's task list program, which makes the task list window.
    // Returns false when it could not be started; by default there is none.
    virtual bool StartTaskList() { return false; }
    // Ends the process at once with the status, without returning; used when the
    // user's session ends.
    [[noreturn]] virtual void TerminateProcess(int status) = 0;
};

// The screen: its monitors, the pointer, the display's scale.
class CScreenDriver {
public:
    virtual ~CScreenDriver() = default;

    // The rectangles the monitors show, in screen pixels, the primary first.
    // Screen pixels that no monitor shows belong to none of them. By default, and
    // whenever a system names none, the framework counts the screen as the one
    // monitor (GetMonitors).
    virtual std::vector<CRect> Monitors() { return {}; }
    // Where the pointer is. A system that cannot tell (Capability::ReadPointer)
    // gives the last place it knows, over the program's own windows.
    virtual CPoint CursorPos() = 0;
    // Moves the pointer; by default the system cannot (Capability::WarpPointer).
    virtual void SetCursorPos(int32_t x, int32_t y) {
        static_cast<void>(x);
        static_cast<void>(y);
    }
    // How many of the screen's pixels, on each axis, make one of the program's.
    // Every coordinate the program sees is in its own pixels already; only what
    // outlives the run (a saved position) is kept in the screen's.
    virtual int32_t DisplayScale() { return 1; }
    // Whether a new region can be made now; a system short of resources says no.
    virtual bool CanAllocateRegion() { return true; }
};

// Windows: the program's own, and where the system shows them, other programs'
// and the shell's.
class CWindowDriver {
public:
    virtual ~CWindowDriver() = default;

    // --- The program's own windows -------------------------------------------
    virtual void SetWindowText(HWND hwnd, const std::string& text) = 0;
    // Moves, sizes and reorders; the window receives WM_MOVE at once when its
    // position changed (and when SWP_NOMOVE is absent): see CDesktop::ReportMove.
    virtual void SetWindowPos(HWND hwnd, ZPlace after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                              UINT flags) = 0;
    // Only the pixels set in the mask belong to the window: they are drawn and
    // receive the mouse.
    virtual void SetWindowShape(HWND hwnd, const CPixelMask& mask) = 0;
    // Shows the window's picture; the pixels appear as they are.
    virtual void PresentSurface(HWND hwnd, const CSurface& surface) = 0;
    virtual void EnableWindow(HWND hwnd, bool bEnable) = 0;
    virtual HWND ActiveWindow() = 0;  // this thread's active window, or none
    virtual void SetCapture(HWND hwnd) = 0;
    virtual void ReleaseCapture() = 0;
    virtual HWND Capture() = 0;

    // --- Any window -----------------------------------------------------------
    virtual HWND FindTopLevel(const char* className, const char* title) = 0;  // either may be null
    // The shell's window in that role, or none; by default the system has none.
    virtual HWND FindShellWindow(ShellWindow role) {
        static_cast<void>(role);
        return nullptr;
    }
    virtual HWND ForegroundWindow() = 0;
    virtual bool SetForeground(HWND hwnd) = 0;
    virtual HWND DesktopWindow() = 0;
    virtual HWND RelatedWindow(HWND hwnd, UINT relation) = 0;  // GW_OWNER, GW_CHILD
    virtual bool IsVisible(HWND hwnd) = 0;
    virtual uint32_t ExStyle(HWND hwnd) = 0;
    virtual std::string WindowText(HWND hwnd) = 0;  // UTF-8
    virtual CRect WindowRect(HWND hwnd) = 0;        // frame included; the desktop window: the screen
    // The decoration's frame and caption heights; by default none.
    virtual CCaptionMetrics CaptionMetrics(HWND hwnd) {
        static_cast<void>(hwnd);
        return {};
    }
    // Another program's placement record; by default none can be read or set.
    virtual bool GetPlacement(HWND hwnd, CWindowPlacement& placement) {
        static_cast<void>(hwnd);
        static_cast<void>(placement);
        return false;
    }
    virtual bool SetPlacement(HWND hwnd, const CWindowPlacement& placement) {
        static_cast<void>(hwnd);
        static_cast<void>(placement);
        return false;
    }
    virtual void ShowWindow(HWND hwnd, int cmd) = 0;

    // --- Other programs -------------------------------------------------------
    // A message to another program's window, waiting at most timeoutMs for it to
    // be handled. Returns false when it was not handled in time; by default no
    // other program's window hears it.
    virtual bool SendToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                                    LRESULT* result) {
        static_cast<void>(hwnd);
        static_cast<void>(message);
        static_cast<void>(wParam);
        static_cast<void>(lParam);
        static_cast<void>(timeoutMs);
        if (result != nullptr) *result = 0;
        return false;
    }
};

// The modal user interface: boxes and pop-up menus that keep the program's
// messages flowing while they are open.
class CModalDriver {
public:
    virtual ~CModalDriver() = default;

    // A modal message box with an OK button; keeps dispatching this thread's
    // messages (PumpMessage) until it is dismissed.
    virtual int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) = 0;
    // Shows the pop-up with its top-left corner at pt and keeps dispatching until
    // it closes. Returns the chosen command id, or 0.
    virtual UINT TrackPopupMenu(const std::vector<CMenuItem>& items, CPoint pt, HWND owner, UINT flags) = 0;
};

// One back end's desktop: its four drivers, made together in one object, and
// the thread's messages.
class CDesktop : public CSystemDriver, public CScreenDriver, public CWindowDriver, public CModalDriver {
public:
    ~CDesktop() override = default;

    // The thread's messages, timers and the life of the program's windows.
    virtual CMessageSystem& Messages() = 0;

    CSystemDriver& System() { return *this; }
    CScreenDriver& Screen() { return *this; }
    CWindowDriver& Windows() { return *this; }
    CModalDriver& Modal() { return *this; }

    // Whether the system can do that; by default everything.
    virtual bool Can(Capability capability) {
        static_cast<void>(capability);
        return true;
    }

protected:
    // The move notification of one of the program's own windows, sent at once and
    // only when the window's top-left corner (client coordinates of its owner's
    // screen) really changed: a placement at the same spot tells nothing.
    static void ReportMove(HWND hwnd, CPoint before, CPoint after);
};

// The Linux desktop: FLTK 1.3 for the event loop, windows, menus and boxes;
// Xlib for shapes, EWMH and ICCCM queries of other programs' windows, and XTest.
#pragma once

#include <X11/Xlib.h>
#include <poll.h>

#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "platform/framework/queue.h"
#include "platform/framework/region.h"
#include "platform/framework/scale.h"
#include "platform/framework/surface.h"
#include "platform/x11/compositorsource.h"
#include "platform/x11/textfonts.h"
#include "platform/x11/windowmirror.h"
#include "platform/x11/xprops.h"

class CFlOwnWindow;

// The stand-ins for the shell's taskbar and desktop.
struct CShellWindows {
    Window dock = None, desktop = None;
};

// One of the program's own windows.
struct COwnWindow : CWindowRecord {
    enum class Kind { Hidden, Popup, Captioned };

    HWND hwnd = nullptr;
    Kind kind = Kind::Hidden;
    std::unique_ptr<CFlOwnWindow> fl;  // Popup and Captioned
    Window hiddenXid = None;           // Hidden: an X window that is never mapped
    CRect rcClient;  // the program's screen coordinates, as we last placed it or the WM moved it
    bool bVisible = false;
    bool bEnabled = true;
    bool bTopMost = false;
    bool bHasShape = false;
    bool bHoldsTextFonts = false;  // a dialog with texts: the text font stays open while it lives
    bool bExposed = false;         // shown and drawn on the screen at least once
    CPixelMask shape;
    CSurface picture;
    CSurfaceStamp pictureFrom;  // the program's picture as it was when copied into picture
};

class CX11Desktop : public CQueuedDesktop {
public:
    explicit CX11Desktop(Display* dpy);
    ~CX11Desktop() override;

    // --- The process
    std::string ModuleFileName() override;
    void SleepMs(uint32_t ms) override;
    uint32_t ThreadLocale() override;
    bool CreateNamedMutex(const std::string& name) override;
    std::string ProfilePath(const std::string& fileName) override;
    CProfileFiles& ProfileFiles() override;
    [[noreturn]] void TerminateProcess(int status) override;

    // --- What the queue asks
    uint64_t Milliseconds() override;
    void CheckEvents() override;
    void WaitForEvents(int32_t timeoutMs) override;
    void MessagePosted() override;
    void WatchPointer(bool on) override;
    HWND CreateNativeWindow(const CWindowSpec& spec) override;
    void DestroyNativeWindow(HWND hwnd) override;

    // --- Other programs
    bool SendToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                            LRESULT* result) override;

    // --- Own windows
    void SetWindowText(HWND hwnd, const std::string& text) override;
    void SetWindowPos(HWND hwnd, ZPlace after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      UINT flags) override;
    void SetWindowShape(HWND hwnd, const CPixelMask& mask) override;
    void PresentSurface(HWND hwnd, const CSurface& surface) override;
    void EnableWindow(HWND hwnd, bool bEnable) override;
    HWND ActiveWindow() override;
    void SetCapture(HWND hwnd) override;
    void ReleaseCapture() override;
    HWND Capture() override;

    // --- Any window
    HWND FindTopLevel(const char* className, const char* title) override;
    HWND FindShellWindow(ShellWindow role) override;
    HWND ForegroundWindow() override;
    bool SetForeground(HWND hwnd) override;
    HWND DesktopWindow() override;
    HWND RelatedWindow(HWND hwnd, UINT relation) override;
    bool IsVisible(HWND hwnd) override;
    uint32_t ExStyle(HWND hwnd) override;
    std::string WindowText(HWND hwnd) override;
    CRect WindowRect(HWND hwnd) override;
    CCaptionMetrics CaptionMetrics(HWND hwnd) override;
    bool GetPlacement(HWND hwnd, CWindowPlacement& placement) override;
    bool SetPlacement(HWND hwnd, const CWindowPlacement& placement) override;
    void ShowWindow(HWND hwnd, int cmd) override;

    // --- Monitors: the heads as the root's last change of size left them
    std::vector<CRect> Monitors() override;
    void ReadMonitors(CSize root);

    // --- Cursor
    CPoint CursorPos() override;
    void SetCursorPos(int32_t x, int32_t y) override;

    // --- Modal user interface
    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override;
    UINT TrackPopupMenu(const std::vector<CMenuItem>& items, CPoint pt, HWND owner, UINT flags) override;
    bool StartTaskList() override;

    // --- The display
    int32_t DisplayScale() override { return m_scale.n; }
    const CDisplayScale& Scale() const { return m_scale; }
    CTextFonts& TextFonts() { return m_textFonts; }

    // --- Called by the FLTK windows and the session watchers
    // The points come in the screen's pixels.
    void OnMouse(HWND hwnd, int flEvent, int button, CPoint device);
    void OnKey(HWND hwnd, bool bDown, int flKey);
    void OnExposed(HWND hwnd);
    // An event came: for our own windows (or anything else the toolkit takes),
    // or only a notice of other windows that the next tick reads.
    void Heard(bool bOwn);
    void OnMovedByWindowManager(HWND hwnd, CPoint device);
    void OnCloseRequest(HWND hwnd);
    void OnXEvent(const XEvent& ev);
    // The input focus came to one of our windows or left it.
    void OnFocusChange(const XEvent& ev);
    // Another client destroyed or unmapped one of our windows, or took the
    // single-copy lock; true when the toolkit must not see the notice.
    bool OnOwnWindowNotice(const XEvent& ev);
    // A notice of another client's window, handled here and kept from the toolkit.
    bool IsOtherWindowsNotice(const XEvent& ev) const;
    bool IsUnwantedRootChildNotice(const XEvent& ev) const;
    // A change of a property of the root that nothing here reads.
    bool IsUnusedRootProperty(const XEvent& ev) const;
    // Whether the id is one of this connection's.
    bool MadeByUs(Window xid) const;
    // While the program rests, an event that may change what it reads wakes it;
    // true for the raw motion it listens to then, which nobody else wants.
    bool WakeOn(XEvent& ev);
    // The user's session ends: the program's windows hear of it, then the process ends.
    [[noreturn]] void EndSession();
    // For the end of a session through a session manager: the query alone.
    void QueryEndSession();
    COwnWindow* Own(HWND hwnd) const;
    Display* XDisplay() const { return m_dpy; }

private:
    // Own windows
    Window XidOf(HWND hwnd) const;  // 0 when the window has no X window (yet)
    HWND HandleOf(Window xid) const;
    void Show(COwnWindow& w, bool bActivate);
    void DescribeToManager(COwnWindow& w, Window xid);
    // bWatchPlace: the manager may still put it elsewhere than the program did.
    void DescribeMapped(COwnWindow& w, Window xid, bool bWatchPlace);
    bool SettleFirstPlace(COwnWindow& w, Window xid);  // true: it stands where the program put it
    void Hide(COwnWindow& w);
    static void MapAgain(void* hwnd);
    void ApplyShape(COwnWindow& w);
    void ApplyTopMost(COwnWindow& w);
    CRect FrameOf(const COwnWindow& w) const;
    CFrameExtents ExtentsOf(const COwnWindow& w) const;
    CFrameExtents DecorationEstimate() const;
    CFrameExtents ExtentsToUnits(const CFrameExtents& device) const;
    void SetActive(HWND hwnd);
    bool ActiveChangesAgain();
    // The active window read, and the activation of ours told.
    void ReadActive();
    bool IsOurs(Window xid) const;
    void WatchStacking();
    void RaiseTopMost();
    void SendActivation(HWND from, HWND to);

    // FLTK's own modal loops
    void BeginNested();
    void EndNested();
    static void NestedPump(void* self);
    static void KeepBoxAbove(void* self);

    std::vector<HWND> TopLevels() const;
    bool ToolkitHasWork() const;
    // true when a connection has input; bConnection: the X connection is watched too
    bool WaitForInput(int timeoutMs, bool bConnection);
    bool AwaitingFirstPicture() const;  // a shown window has not been exposed yet
    bool HasRawMotion();                // XInput 2 is there (asked once)
    void OpenRequestLog();
    void LogRequests();

    // Shell stand-ins
    CShellWindows UnlistedShellWindows();
    Window Taskbar();
    Window DesktopTypeWindow();
    Window TaskListWindow();
    CRect StartButtonRect() const;
    void ClickStartButton();
    bool CloseOtherWindow(Window w, uint32_t timeoutMs);
    CRect TaskbarFrame() const;

    // A Wayland compositor's helper (compositor.cpp)
    static HWND NativeStandIn();  // the active native window, which has no X window
    static HWND PanelStandIn();   // the shell's panel, when no X window is the taskbar
    void OpenCompositorSource();
    void CloseCompositorSource();
    static void OnBusInput(int fd, void* self);
    void HearCompositor();
    bool HelperSpeaks();
    std::string KWinScriptPath();
    void LoadKWinScript();
    std::optional<CPoint> HelperPointer();
    std::optional<HWND> HelperForeground();  // nothing when no helper says
    CCaptionMetrics NativeCaption() const;
    bool UseCompositorPanel(bool bNoXDock) const;
    CRect PanelRect() const;
    void WarpThroughHelper(CPoint device);
    void FlushWarp(bool bNow);
    void OpenLauncher();

    Display* m_dpy;
    Window m_root;
    Atom m_netWorkarea = None;  // the one property of the root the toolkit reads
    // Everything on the X side is in the screen's pixels, everything the framework
    // sees in the program's; the two meet only through this.
    CDisplayScale m_scale;
    CAtoms m_atoms;
    CXProps m_props;
    CWindowMirror m_mirror;  // other programs' windows, as the server's notices tell
    CTextFonts m_textFonts;

    std::map<HWND, std::unique_ptr<COwnWindow>> m_windows;
    std::vector<HWND> m_order;  // own windows in the order they were made

    HWND m_hActive = nullptr;
    HWND m_hCapture = nullptr;
    uint32_t m_lastClickTick = 0;
    CPoint m_ptLastClick;
    HWND m_hLastClick = nullptr;
    bool m_bDblClickArmed = false;
    CPoint m_ptLastMouse{INT32_MIN, INT32_MIN};
    HWND m_hLastMouse = nullptr;
    bool m_bPressActivation = false;
    bool m_bOwnFocus = false;  // the input focus is in one of our windows
    uint32_t m_pressActivatedTick = 0;

    long m_rootEvents = 0;          // what we listen to on the root window
    bool m_bPopupAsSplash = false;  // the manager moves only a splash window wherever its program asks
    Atom m_winProtocols = None, m_winLayer = None;
    bool m_bWinLayers = false;           // the manager takes a window's layer (_WIN_LAYER)
    std::vector<CRect> m_monitors;       // in units, as last asked; asked again when the root changes size
    bool m_bKeepAboveOurselves = false;  // no window manager keeps the topmost windows above
    Window m_taskbar = None;             // the dock whose start end is the Start button
    CShellWindows m_shellLook;           // the last search of the windows the manager does not list
    unsigned long m_shellLookSerial = 0;
    mutable std::optional<CFrameExtents> m_decoration;
    int m_nNested = 0;          // FLTK's own modal loops (menus, message boxes) now running
    int m_nTakenSinceLook = 0;  // messages taken since the connection was last read
    bool m_bPumping = false;
    std::vector<pollfd> m_pollFds;
    std::unique_ptr<CCompositorSource> m_source;  // none without a session bus
    int m_busFd = -1;                             // the toolkit watches it
    uint64_t m_sourceOpenedMs = 0;
    bool m_bHintDone = false;
    bool m_bKWinScriptLoaded = false;
    std::string m_kwinProblem;
    CHelperWindow m_native;          // the native window last active
    bool m_bPanelIsTaskbar = false;  // the Start button is the shell's launcher
    std::optional<CPoint> m_pendingWarp;
    uint64_t m_lastWarpMs = 0;
    int m_requestLog = -1;  // the benchmark's count of requests, or -1
    uint64_t m_lastRequestLogMs = 0;
    int m_xiOpcode = -1;       // XInput's major opcode; -1 unknown, 0 none
    bool m_bResting = false;   // the timers rest: every event must wake at once
    bool m_bHeardOwn = false;  // since the last wait began
    bool m_bHeardOther = false;
    bool m_bQuietWake = false;   // the last wake brought only other windows' notices
    uint64_t m_busyUntilMs = 0;  // other windows' notices came lately: each wait is a quiet one
    bool m_bOtherSinceWait = false;
    bool InBusySpell();
    // While a rest's look for changes runs: the time it was meant for.
    uint64_t m_wakeAsOfMs = 0;
    // What the ticks before a rest asked of other windows (which window is active,
    // the client list): a rest that follows ticks that did not ask goes on
    // through their changes.
    unsigned m_nForegroundQuestions = 0;
    unsigned m_nForegroundQuestionsSeen = 0;
    unsigned m_nListQuestionsSeen = 0;
    bool m_bRestAsksForeground = true;
    bool m_bRestAsksList = true;
};

// The desktop of this process, for the signal, I/O-error and session callbacks.
CX11Desktop* TheX11Desktop();

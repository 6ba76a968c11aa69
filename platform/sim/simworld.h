// The simulated desktop: a whole window system in memory, with a virtual clock
// that moves only when the test says so.
//
// Each copy of the program runs on a stack of its own (a fiber), with its own
// process context, all on the test's one thread: the test (the driver) hands the
// turn to a program, which runs until its message queue is empty and hands it
// back. Everything is therefore deterministic, and the driver may read the world
// between turns.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/framework/app.h"
#include "platform/framework/context.h"
#include "platform/framework/desktop.h"
#include "platform/framework/queue.h"
#include "platform/framework/region.h"
#include "platform/framework/surface.h"
#include "platform/sim/fiber.h"

namespace sim {

// A window of the simulated desktop: the program's or any other.
struct Window : CWindowRecord {
    uint32_t id = 0;
    std::string name;  // the test's name for it ("eyes", "taskbar", ...)
    int pid = 0;       // the program that owns it; 0 for the shell's and other programs' windows
    CRect rect;
    HWND parent = nullptr;       // set for child windows
    std::vector<HWND> children;  // top of the children's z-order first
    bool visible = false;
    bool enabled = true;
    bool topmost = false;
    bool hung = false;       // another program's window that never answers
    int dialogTemplate = 0;  // the template id of a dialog, else 0
    std::optional<CPixelMask> shape;
    CSurface picture;
    int presents = 0;  // pictures shown in it, for tests that check a step drew nothing
    std::optional<CCaptionMetrics> metrics;
    CWindowPlacement placement;
    std::vector<UINT> received;  // messages sent to another program's window
};

struct MessageBoxRecord {
    std::string text;
    std::string caption;
    UINT type = 0;
    int pid = 0;
    bool answered = false;
};

struct MenuRecord {
    std::vector<CMenuItem> items;
    CPoint pt;
    int pid = 0;
    bool open = false;
    std::optional<UINT> result;
};

// Thrown inside a program's fiber to end it at once (the user's session ended).
struct ProcessExit {
    int status;
};

class World;

// For comparing two builds (tools/snapshot.sh): told of every picture a program
// shows, in every world of this host process.
using PresentObserver = void (*)(HWND hwnd, const CSurface& picture);
void SetPresentObserver(PresentObserver observer);

struct Process {
    int pid = 0;
    std::string exePath;
    std::string cmdLine;
    uint32_t locale = 0x0409;
    std::unique_ptr<Fiber> fiber;             // the program runs on it; gone once it has ended
    std::deque<std::function<void()>> calls;  // run inside the program's fiber
    bool wake = false;                        // something a nested loop waits for has happened
    uint64_t turns = 0;                       // times it was given the turn: its wake-ups
    bool exited = false;
    int exitStatus = -1;
    bool terminate = false;
    HWND active = nullptr;
    std::unique_ptr<CQueuedDesktop> desktop;
    std::unique_ptr<CWinApp> app;              // the program's application object
    std::unique_ptr<CProcessContext> context;  // current while the program has the turn
};

class World {
public:
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    // --- Set-up ---------------------------------------------------------------
    void SetScreen(int32_t width, int32_t height);
    CSize Screen() const { return m_screen; }
    // The monitors, the primary first. With none declared the one monitor is the
    // screen (the framework's rule). The cursor goes anywhere on the screen or a
    // monitor.
    void AddMonitor(const CRect& r) { m_monitors.push_back(r); }
    void SetClock(uint64_t ms) { m_now = ms; }
    uint64_t Now() const { return m_now; }
    void SetLocale(uint32_t lcid) { m_locale = lcid; }
    void SetExePath(const std::string& path) { m_exePath = path; }
    const std::string& ExePath() const { return m_exePath; }
    void SetLauncherFails(bool fails) { m_launcherFails = fails; }
    void SetRegionsFail(bool fail) { m_regionsFail = fail; }
    // How many screen pixels make one of the programs' on each axis.
    void SetDisplayScale(int32_t n) { m_displayScale = n; }
    // Every tick of every program comes (none rests), or the programs' own
    // choice (PEEPKIN_EVERY_TICK); for comparing both.
    void SetEveryTick(bool on);
    bool RegionsFail() const { return m_regionsFail; }
    // The programs' desktops say the system cannot do that.
    void Lack(Capability capability) { m_lacking.insert(capability); }
    void SetDefaultMetrics(CCaptionMetrics m) { m_metrics = m; }
    // How the test names the windows the programs make (class and template are
    // set when it is asked); without a namer a window is named by its class.
    void SetWindowNamer(std::function<std::string(const Window&)> namer) { m_namer = std::move(namer); }
    // Host directory that stands for the simulated file system ("C:\x" is root/C/x).
    const std::string& Root() const { return m_root; }
    std::string HostPath(const std::string& simPath) const;

    // A window of another program or of the shell.
    HWND AddWindow(const std::string& name, const std::string& className, const std::string& title,
                   CRect rect, bool visible = true);
    HWND AddChild(HWND parent, const std::string& name, const std::string& className, CRect rect);
    void RemoveWindow(HWND hwnd);

    // --- Programs ---------------------------------------------------------------
    // What StartProgram runs: a new application object for each copy.
    using ProgramMaker = std::function<std::unique_ptr<CWinApp>()>;
    void SetProgram(ProgramMaker maker) { m_programMaker = std::move(maker); }
    // Starts a copy of the program; runs it until it waits for input or ends.
    int StartProgram(const std::string& cmdLine, const std::string& exePath);
    Process* FindProcess(int pid);
    const std::vector<std::unique_ptr<Process>>& Processes() const { return m_processes; }
    // Runs fn inside the program, its context current (for its per-process values).
    void CallInProcess(int pid, const std::function<void()>& fn);

    // --- Time and input ---------------------------------------------------------
    void RunUntilIdle();
    void Advance(uint64_t ms);
    void MoveCursor(int32_t x, int32_t y);
    void ButtonDown(bool right = false);
    void ButtonUp(bool right = false);
    void DoubleClick();
    void Key(UINT vk, bool down, bool repeat = false);
    void LoseCapture();
    void EndSession();
    void CloseWindowBySystem(HWND hwnd);
    // Another program's window comes to the front, as when the user switches to it.
    void SetForegroundFromTest(HWND hwnd);

    // --- Answers to modal UI ------------------------------------------------------
    const std::vector<MessageBoxRecord>& MessageBoxes() const { return m_boxes; }
    bool AnswerMessageBox();
    MenuRecord& Menu() { return m_menu; }
    bool ChooseMenuItem(UINT id);
    bool DismissMenu();

    // --- Queries ---------------------------------------------------------------
    Window* Find(HWND hwnd);
    const Window* Find(HWND hwnd) const;
    HWND FindByName(const std::string& name) const;
    std::string NameOf(HWND hwnd) const;
    HWND FindTopLevel(const char* className, const char* title) const;
    HWND WindowAt(CPoint pt) const;
    CPoint Cursor() const { return m_cursor; }
    HWND Foreground() const { return m_foreground; }
    HWND Capture() const { return m_capture; }
    HWND DesktopHandle() const { return m_desktop; }
    const std::vector<HWND>& ZOrder() const { return m_zorder; }
    CSurface RenderScreen() const;
    bool StartMenuOpen() const { return m_startMenuOpen; }
    const std::vector<std::pair<uint64_t, CPoint>>& CursorTrace() const { return m_cursorTrace; }

private:
    friend class ProcessDesktop;

    // The turn: which program runs now (0: the driver).
    void RunProcess(Process& p);
    void YieldToDriver(Process& p);
    void ProcessMain(Process* p);
    bool HasWork(const Process& p) const;
    // What the programs may read of the world, as one number: when it changes, a
    // resting program is woken, as a window system's events wake it.
    uint64_t ReadableState() const;
    void WakeOnChange();
    std::optional<uint64_t> NextTimerDue() const;
    void EndProcess(Process& p);

    // Window-system work shared by the programs' calls and the driver.
    HWND NewWindow(Window w);
    void Raise(HWND hwnd);
    void SetForegroundInternal(HWND hwnd);
    void Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Invalidate(HWND hwnd);
    void QueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND TopLevelOf(HWND hwnd) const;
    // Where the cursor may be: the nearest point of the screen or of the monitors'
    // bounding box.
    CPoint ClampCursor(int32_t x, int32_t y) const;
    int m_running = 0;  // the program that has the turn; 0: the driver
    std::optional<bool> m_everyTick;
    uint64_t m_readable = 0;

    CSize m_screen{1024, 768};
    std::vector<CRect> m_monitors;
    uint64_t m_now = 0;
    uint32_t m_locale = 0x0409;
    std::string m_exePath = "C:\\Peepkin\\peepkin.exe";
    bool m_launcherFails = false;
    bool m_regionsFail = false;
    std::set<Capability> m_lacking;
    int32_t m_displayScale = 1;
    CCaptionMetrics m_metrics{4, 19};
    std::function<std::string(const Window&)> m_namer;
    std::string m_root;

    uint32_t m_nextId = 0x100;
    std::map<uint32_t, Window> m_windows;
    std::vector<HWND> m_zorder;  // top-level windows, front first
    HWND m_desktop = nullptr;
    HWND m_foreground = nullptr;
    HWND m_capture = nullptr;
    CPoint m_cursor{512, 384};
    bool m_leftDown = false;
    bool m_startMenuOpen = false;
    std::vector<std::pair<uint64_t, CPoint>> m_cursorTrace;

    std::map<std::string, int> m_mutexes;
    ProgramMaker m_programMaker;
    std::vector<std::unique_ptr<Process>> m_processes;
    int m_nextPid = 1;

    std::vector<MessageBoxRecord> m_boxes;
    MenuRecord m_menu;
};

}  // namespace sim

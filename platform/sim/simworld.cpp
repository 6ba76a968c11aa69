/*
 * Keeps a whole desktop in memory (windows, z-order, foreground, mouse, menus, a clock that is a
 * plain counter) and runs programs on it, one at a time, each on its own fiber. A driver call such
 * as ButtonDown changes the world, queues messages and then calls RunUntilIdle, which gives turns
 * to the programs that have work. A program reaches the world through its ProcessDesktop, which
 * edits the same World fields directly, and hands the turn back when its queue waits. m_running
 * tells which program has the turn, and decides whether a message is handled at once or queued.
 * Program files are kept in a folder of the host that belongs to the world.
 */
#include "platform/sim/simworld.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/framework/api.h"
#include "platform/framework/app.h"
#include "platform/framework/messages.h"
#include "platform/framework/modulepath.h"
#include "platform/framework/wnd.h"
#include "platform/posix/profilefiles.h"

namespace sim {

namespace {

// A handle is the window's id in pointer form, not an address, so one kept after its window is
// gone does not dangle: Find just returns null for it.
HWND ToHwnd(uint32_t id) { return reinterpret_cast<HWND>(static_cast<uintptr_t>(id)); }
uint32_t ToId(HWND h) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(h)); }

// Class names match without regard to case, while titles are compared exactly. b must not be null,
// so FindTopLevel tests for that first.
bool SameClass(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// The simulated shell is the home platform's: a test gives its windows the classes
// and titles they have there, and each role is found by them.
struct ShellLookup {
    const char* className;
    const char* title;  // null: any
};

ShellLookup LookupOf(ShellWindow role) {
    switch (role) {
        case ShellWindow::Taskbar: return {"Shell_TrayWnd", nullptr};
        case ShellWindow::Desktop: return {"Progman", "Program Manager"};
        case ShellWindow::VolumeTray: return {"Tray Volume", "Volume Control"};
        case ShellWindow::TaskList: return {"MSTaskSwWClass", nullptr};
    }
    return {"", nullptr};
}

// One observer serves every world in the process; null means none.
PresentObserver s_presentObserver = nullptr;

// Dialog units to pixels with the simulated dialog font.
constexpr CDialogUnits kDialogUnits{6, 13};
// Counted twice in each direction, so a captioned dialog grows by 8 pixels in width and height
// before its caption is added.
constexpr int32_t kDialogFrame = 4;  // modal frame and static edge, each side
constexpr int32_t kCaptionHeight = 18;

}  // namespace

void SetPresentObserver(PresentObserver observer) { s_presentObserver = observer; }

// The simulated file system's files: the host's, under the world's root.
class SimFiles final : public CProfileFilesOver {
public:
    // Keeps a reference to the world, which must therefore outlive it.
    explicit SimFiles(const World& world) : CProfileFilesOver(PosixProfileFiles()), m_world(world) {}

protected:
    std::string Where(const std::string& path) const override { return m_world.HostPath(path); }

private:
    const World& m_world;
};

// What one program sees of the world: the CDesktop of its process.
class ProcessDesktop : public CQueuedDesktop {
public:
    // Both references must stay good as long as this object. The Process owns it and sits behind a
    // unique_ptr, so its address holds when m_processes grows.
    ProcessDesktop(World& world, Process& process) : m_world(world), m_process(process), m_files(world) {}

    std::string ModuleFileName() override { return m_process.exePath; }
    // Moves the clock for the whole world and keeps the turn: no other program runs during the
    // sleep.
    void SleepMs(uint32_t ms) override { m_world.m_now += ms; }
    uint32_t ThreadLocale() override { return m_process.locale; }

    // The name belongs to the creating process until EndProcess drops it. A second creation
    // returns false, even from the process that holds the name.
    bool CreateNamedMutex(const std::string& name) override {
        auto it = m_world.m_mutexes.find(name);
        if (it != m_world.m_mutexes.end()) return false;
        m_world.m_mutexes[name] = m_process.pid;
        return true;
    }

    std::string ProfilePath(const std::string& fileName) override {
        // The low ten bits of a locale id are its primary language: 0x0411 gives 0x11, Japanese.
        // In code page 932 the second byte of a character can equal a backslash, hence the lead
        // byte test passed along for that language.
        const bool japanese = (m_process.locale & 0x3FF) == LANG_JAPANESE;
        return PathBesideModule(m_process.exePath, fileName, japanese ? &IsLeadByte932 : nullptr);
    }
    CProfileFiles& ProfileFiles() override { return m_files; }

    // Leaves by an exception, so the program's stack unwinds and its destructors run until
    // ProcessMain catches it. The host process goes on with the driver and the other programs.
    [[noreturn]] void TerminateProcess(int status) override { throw ProcessExit{status}; }

    // --- The queue's part: what this copy of the program waits for, and its windows
    uint64_t Milliseconds() override { return m_world.m_now; }
    // A call from the driver or another program: run before the queue is looked at.
    void CheckEvents() override {
        // A call from outside may change anything: the rests end.
        if (!m_process.calls.empty() || m_process.terminate) Queue().Wake();
        // terminate is looked at again after each call and goes before the calls still waiting.
        while (!m_process.calls.empty() || m_process.terminate) {
            if (m_process.terminate) throw ProcessExit{0};
            // Taken off the list before it runs: a call may open a nested loop that comes back
            // here, and would otherwise start the same call again.
            auto call = std::move(m_process.calls.front());
            m_process.calls.pop_front();
            call();
        }
    }
    // Nothing to do: the turn goes back to the driver until something happens.
    void WaitForEvents(int32_t) override {
        if (m_process.wake) {
            // What a nested loop waits for has happened: it takes a message and looks.
            m_process.wake = false;
            // The null message does no work of its own. It lets PumpMessage return, so that the
            // loop in MessageBox or TrackPopupMenu tests its condition again.
            Queue().PostMessage(nullptr, WM_NULL, 0, 0);
            return;
        }
        // Returns only when RunProcess resumes this fiber. The reason may be a call or a
        // termination, so both are looked at straight away.
        m_world.YieldToDriver(m_process);
        CheckEvents();
    }

    bool SendToOtherProgram(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam, uint32_t timeoutMs,
                            LRESULT* result) override {
        // The result is 0 in every case, as no answer is waited for. The return value tells only
        // whether the window exists and its owner took the message.
        Window* w = m_world.Find(hwnd);
        if (result != nullptr) *result = 0;
        if (w == nullptr) return false;
        if (w->pid != 0) {
            // Another copy of the program: it handles the message on its turn.
            Process* other = m_world.FindProcess(w->pid);
            if (other == nullptr || other->exited) return false;
            // Queued, not run: the other program is on another fiber and handles it after this one
            // has yielded.
            other->desktop->Queue().SendNotice({hwnd, message, wParam, lParam});
            return true;
        }
        // From here on the window has no program behind it, so the world records the message and
        // acts for the window.
        w->received.push_back(message);
        if (w->hung) {
            // A hung window uses up the sender's whole timeout. UINT32_MAX adds nothing; as a
            // number it would move the clock by some 49 days.
            m_world.m_now += timeoutMs == UINT32_MAX ? 0 : timeoutMs;
            return false;
        }
        // w no longer points at a window once this has removed it. The next test compares the
        // message first, so w is not read after a close.
        if (message == WM_CLOSE) m_world.RemoveWindow(hwnd);
        // A press on any child of the taskbar counts as a press that opens the start menu.
        if (message == WM_LBUTTONDOWN && w->parent != nullptr) {
            const Window* parent = m_world.Find(w->parent);
            if (parent != nullptr && SameClass(parent->className, "Shell_TrayWnd"))
                m_world.m_startMenuOpen = true;
        }
        return true;
    }

    HWND CreateNativeWindow(const CWindowSpec& spec) override {
        Window w;
        // Fills only the base part from the spec; the fields that Window adds keep their defaults
        // until set below.
        static_cast<CWindowRecord&>(w) = CWindowRecord(spec);
        w.pid = m_process.pid;
        w.rect = spec.rect;
        if (spec.dialog != nullptr) {
            w.dialogTemplate = spec.dialog->id;
            // A dialog starts at its template's place, in dialog units from its owner's corner.
            CPoint origin{0, 0};
            // Without a living owner the dialog is placed from the screen's corner.
            if (const Window* owner = m_world.Find(spec.owner)) origin = owner->rect.TopLeft();
            const CRect& d = spec.dialog->rcDlu;
            int32_t cx = kDialogUnits.X(d.Width()), cy = kDialogUnits.Y(d.Height());
            // The template gives the size of the inside. With a caption the window gets 2 * 4 = 8
            // pixels more in width and 2 * 4 + 18 = 26 more in height; without one it gets no
            // frame either.
            if (spec.style & WS_CAPTION) {
                cx += 2 * kDialogFrame;
                cy += 2 * kDialogFrame + kCaptionHeight;
            }
            const int32_t x = origin.x + kDialogUnits.X(d.left), y = origin.y + kDialogUnits.Y(d.top);
            w.rect = {x, y, x + cx, y + cy};
        }
        // The namer sees the finished record except for its id, which NewWindow hands out
        // afterwards.
        w.name = m_world.m_namer ? m_world.m_namer(w) : w.className;
        // A top-level window starts at the back of the z-order; ShowWindow brings it forward when
        // it first becomes visible.
        return m_world.NewWindow(std::move(w));
    }

    void DestroyNativeWindow(HWND hwnd) override { m_world.RemoveWindow(hwnd); }

    void SetWindowText(HWND hwnd, const std::string& text) override {
        if (Window* w = m_world.Find(hwnd)) w->title = text;
    }

    void SetWindowPos(HWND hwnd, ZPlace after, int32_t x, int32_t y, int32_t cx, int32_t cy,
                      UINT flags) override {
        Window* w = m_world.Find(hwnd);
        if (w == nullptr) return;
        const CRect old = w->rect;
        // Starts from the old rectangle, so whatever the flags leave out stays as it was.
        CRect r = old;
        // A move keeps the size. The sums are made in 64 bits and then narrowed, so an extreme
        // position wraps instead of overflowing a signed integer.
        if (!(flags & SWP_NOMOVE))
            r = {x, y, static_cast<int32_t>(int64_t{x} + r.Width()),
                 static_cast<int32_t>(int64_t{y} + r.Height())};
        // Works from the corner the move has just set: {10, 10, 110, 60} moved to 50, 20 is {50,
        // 20, 150, 70}, and sized to 200 by 80 it is {50, 20, 250, 100}.
        if (!(flags & SWP_NOSIZE))
            r = {r.left, r.top, static_cast<int32_t>(int64_t{r.left} + cx),
                 static_cast<int32_t>(int64_t{r.top} + cy)};
        w->rect = r;
        // topmost has to be set before Raise, which reads it to choose the group the window goes
        // to.
        if (!(flags & SWP_NOZORDER)) {
            if (after == ZPlace::TopMost) w->topmost = true;
            if (after == ZPlace::NoTopMost) w->topmost = false;
            if (after != ZPlace::Unchanged) m_world.Raise(hwnd);
        }
        // Only a change of size asks for painting; a plain move keeps the picture.
        if (r.Width() != old.Width() || r.Height() != old.Height()) m_world.Invalidate(hwnd);
        if ((flags & SWP_SHOWWINDOW) && !w->visible) ShowWindow(hwnd, SW_SHOW);
        // Uses the saved corners and not w: showing the window can send it messages, and a handler
        // may have removed it by now.
        ReportMove(hwnd, old.TopLeft(), r.TopLeft());
    }

    // The shape limits both where WindowAt finds the window and which of its pixels RenderScreen
    // draws.
    void SetWindowShape(HWND hwnd, const CPixelMask& mask) override {
        if (Window* w = m_world.Find(hwnd)) w->shape = mask;
    }
    void PresentSurface(HWND hwnd, const CSurface& surface) override {
        // The observer is called even for a handle that has no window.
        if (s_presentObserver != nullptr) s_presentObserver(hwnd, surface);
        if (Window* w = m_world.Find(hwnd)) {
            // A copy stays with the window, since RenderScreen may draw it long after the
            // program's surface has changed.
            w->picture = surface;
            ++w->presents;
        }
    }
    void EnableWindow(HWND hwnd, bool bEnable) override {
        if (Window* w = m_world.Find(hwnd)) w->enabled = bEnable;
    }
    // Kept for each process by SetForegroundInternal, and null while another program's window is
    // in front.
    HWND ActiveWindow() override { return m_process.active; }
    // One capture for the whole world: while it is set, mouse input goes to that window wherever
    // the cursor is.
    void SetCapture(HWND hwnd) override { m_world.m_capture = hwnd; }
    void ReleaseCapture() override { m_world.m_capture = nullptr; }
    HWND Capture() override { return m_world.m_capture; }

    HWND FindTopLevel(const char* className, const char* title) override {
        return m_world.FindTopLevel(className, title);
    }
    HWND FindShellWindow(ShellWindow role) override {
        const ShellLookup lookup = LookupOf(role);
        return m_world.FindTopLevel(lookup.className, lookup.title);
    }
    HWND ForegroundWindow() override { return m_world.m_foreground; }
    bool SetForeground(HWND hwnd) override {
        if (m_world.Find(hwnd) == nullptr) return false;
        // The foreground window also comes to the top of its z-order group.
        m_world.Raise(m_world.TopLevelOf(hwnd));
        // A child's handle stands for its top-level window. The z-order is changed first, so a
        // handler for WM_ACTIVATE already finds the window in front.
        m_world.SetForegroundInternal(m_world.TopLevelOf(hwnd));
        return true;
    }
    HWND DesktopWindow() override { return m_world.m_desktop; }
    HWND RelatedWindow(HWND hwnd, UINT relation) override {
        const Window* w = m_world.Find(hwnd);
        if (w == nullptr) return nullptr;
        if (relation == GW_OWNER) return w->owner;
        // The first child is the one added first.
        if (relation == GW_CHILD) return w->children.empty() ? nullptr : w->children.front();
        return nullptr;
    }
    bool IsVisible(HWND hwnd) override {
        const Window* w = m_world.Find(hwnd);
        return w != nullptr && w->visible;
    }
    uint32_t ExStyle(HWND hwnd) override {
        const Window* w = m_world.Find(hwnd);
        return w != nullptr ? w->exStyle : 0;
    }
    std::string WindowText(HWND hwnd) override {
        const Window* w = m_world.Find(hwnd);
        return w != nullptr ? w->title : std::string();
    }
    CRect WindowRect(HWND hwnd) override {
        const Window* w = m_world.Find(hwnd);
        return w != nullptr ? w->rect : CRect{};
    }
    CCaptionMetrics CaptionMetrics(HWND hwnd) override {
        const Window* w = m_world.Find(hwnd);
        // A window's own metrics go before the world's.
        return w != nullptr && w->metrics ? *w->metrics : m_world.m_metrics;
    }
    bool GetPlacement(HWND hwnd, CWindowPlacement& placement) override {
        const Window* w = m_world.Find(hwnd);
        if (w == nullptr) return false;
        placement = w->placement;
        return true;
    }
    bool SetPlacement(HWND hwnd, const CWindowPlacement& placement) override {
        Window* w = m_world.Find(hwnd);
        if (w == nullptr) return false;
        w->placement = placement;
        // Any other show command only stores the normal position and leaves the window where it
        // is.
        if (w->placement.showCmd == SW_SHOWNORMAL) w->rect = placement.rcNormalPosition;
        return true;
    }
    void ShowWindow(HWND hwnd, int cmd) override {
        Window* w = m_world.Find(hwnd);
        if (w == nullptr) return;
        if (cmd == SW_HIDE) {
            w->visible = false;
            // No other window is chosen: the foreground stays empty until something sets it.
            if (m_world.m_foreground == hwnd) m_world.SetForegroundInternal(nullptr);
            return;
        }
        if (cmd == SW_SHOWNORMAL) {
            w->placement.showCmd = SW_SHOWNORMAL;
            // Only for the world's own windows. CreateNativeWindow does not fill in the placement
            // of a program's window, so copying it here would lose the window's real place.
            if (w->pid == 0) w->rect = w->placement.rcNormalPosition;
        }
        const bool wasVisible = w->visible;
        w->visible = true;
        m_world.Invalidate(hwnd);
        // Only a top-level window that was hidden comes to the front and takes the foreground;
        // showing a visible one again just repaints it.
        if (!wasVisible && w->parent == nullptr) {
            m_world.Raise(hwnd);
            m_world.SetForegroundInternal(hwnd);
        }
    }

    std::vector<CRect> Monitors() override { return m_world.m_monitors; }

    CPoint CursorPos() override { return m_world.m_cursor; }
    void SetCursorPos(int32_t x, int32_t y) override {
        m_world.m_cursor = m_world.ClampCursor(x, y);
        // Records the position after clamping, with its time; moves made by the driver through
        // MoveCursor are not recorded.
        m_world.m_cursorTrace.emplace_back(m_world.m_now, m_world.m_cursor);
    }

    int MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) override {
        m_world.m_boxes.push_back(MessageBoxRecord{text, caption, type, m_process.pid, false});
        // An index and not a reference, because a nested box may grow the vector and move its
        // elements.
        const size_t index = m_world.m_boxes.size() - 1;
        // Runs a nested loop on the program's own fiber. With nothing to do it yields to the
        // driver, until AnswerMessageBox marks this record and sets wake.
        while (!m_world.m_boxes[index].answered) {
            if (!PumpMessage()) break;
        }
        // Also the result when PumpMessage ended the loop with the box still unanswered.
        return IDOK;
    }

    UINT TrackPopupMenu(const std::vector<CMenuItem>& items, CPoint pt, HWND owner, UINT flags) override {
        // The world has one menu record: a new menu replaces the last one and starts with no
        // result.
        m_world.m_menu = MenuRecord{items, pt, m_process.pid, true, std::nullopt};
        while (!m_world.m_menu.result) {
            if (!PumpMessage()) break;
        }
        m_world.m_menu.open = false;
        // 0 stands both for a dismissed menu and for a loop that ended without a choice.
        return m_world.m_menu.result.value_or(0);
    }

    bool StartTaskList() override {
        if (m_world.m_launcherFails) return false;
        // Takes its class from the table that FindShellWindow searches by, so the two stay in
        // step.
        const HWND list = m_world.AddWindow("tasklist", LookupOf(ShellWindow::TaskList).className,
                                            "Task List", {100, 100, 400, 300});
        m_world.SetForegroundInternal(list);
        return true;
    }

    bool CanAllocateRegion() override { return !m_world.m_regionsFail; }
    bool Can(Capability capability) override { return !m_world.m_lacking.contains(capability); }
    int32_t DisplayScale() override { return m_world.m_displayScale; }

private:
    World& m_world;
    Process& m_process;
    SimFiles m_files;
};

World::World() {
    // mkdtemp writes the folder's real name over the X's, so this must be an array that can be
    // changed.
    char tmpl[] = "/tmp/peepkin-sim-XXXXXX";
    const char* dir = mkdtemp(tmpl);
    m_root = dir != nullptr ? dir : "/tmp";
    // Stored directly and not through NewWindow, which would put it in the z-order, where WindowAt
    // and FindTopLevel would come across it.
    Window desk;
    desk.name = "desktop";
    desk.className = "#32769";
    desk.rect = {0, 0, m_screen.cx, m_screen.cy};
    desk.visible = true;
    desk.id = m_nextId++;
    m_desktop = ToHwnd(desk.id);
    m_windows[desk.id] = std::move(desk);
}

World::~World() {
    for (auto& p : m_processes) {
        if (!p->exited) {
            // The fiber resumes in WaitForEvents, where CheckEvents sees the flag and throws; the
            // program unwinds on its own stack. Only then may the fiber go, because its destructor
            // unmaps that stack.
            p->terminate = true;
            RunProcess(*p);
        }
        p->fiber.reset();
    }
    // The calls that take an error code report failure without throwing, which a destructor must
    // not do.
    std::error_code ec;
    // PEEPKIN_SIM_KEEP_FILES=DIR: the files the programs wrote are kept there, a
    // folder a world, for comparing two builds (tools/snapshot.sh).
    if (const char* keep = std::getenv("PEEPKIN_SIM_KEEP_FILES"); keep != nullptr && *keep != '\0') {
        // Counts over all worlds of this host process, so their folders are world-1, world-2 and
        // so on.
        static int s_nWorlds = 0;
        const std::filesystem::path to =
            std::filesystem::path(keep) / ("world-" + std::to_string(++s_nWorlds));
        std::filesystem::create_directories(to, ec);
        std::filesystem::copy(m_root, to, std::filesystem::copy_options::recursive, ec);
    }
    // Deletes only a folder that mkdtemp made. The fallback root, /tmp itself, does not have this
    // prefix and is left alone.
    if (m_root.rfind("/tmp/peepkin-sim-", 0) == 0) std::filesystem::remove_all(m_root, ec);
}

void World::SetScreen(int32_t width, int32_t height) {
    m_screen = {width, height};
    // The desktop window always covers the screen; the list of monitors is not touched.
    m_windows[ToId(m_desktop)].rect = {0, 0, width, height};
}

// Turns C:\DIR\a.ini into C:/DIR/a.ini, then C/DIR/a.ini, and puts the root in front, so each
// drive letter is a folder under the root. The case of the letters is kept.
std::string World::HostPath(const std::string& simPath) const {
    std::string p = simPath;
    std::replace(p.begin(), p.end(), '\\', '/');
    if (p.size() >= 2 && p[1] == ':') p.erase(1, 1);
    if (!p.empty() && p[0] == '/') p.erase(0, 1);
    return m_root + "/" + p;
}

HWND World::NewWindow(Window w) {
    // Ids only count up and are not used again, so an old handle cannot find a newer window.
    w.id = m_nextId++;
    const HWND hwnd = ToHwnd(w.id);
    // Read before w is moved from.
    const bool child = w.parent != nullptr;
    m_windows[w.id] = std::move(w);
    if (!child) m_zorder.push_back(hwnd);
    return hwnd;
}

HWND World::AddWindow(const std::string& name, const std::string& className, const std::string& title,
                      CRect rect, bool visible) {
    Window w;
    w.name = name;
    w.className = className;
    w.title = title;
    w.rect = rect;
    w.visible = visible;
    w.placement.showCmd = SW_SHOWNORMAL;
    // The normal position equals the starting one, so SW_SHOWNORMAL puts the window back here.
    w.placement.rcNormalPosition = rect;
    const HWND hwnd = NewWindow(std::move(w));
    Raise(hwnd);
    return hwnd;
}

HWND World::AddChild(HWND parent, const std::string& name, const std::string& className, CRect rect) {
    Window w;
    w.name = name;
    w.className = className;
    w.rect = rect;
    w.visible = true;
    w.parent = parent;
    const HWND hwnd = NewWindow(std::move(w));
    // A child is reached through its parent's list only; it has no place in the z-order.
    if (Window* p = Find(parent)) p->children.push_back(hwnd);
    return hwnd;
}

void World::RemoveWindow(HWND hwnd) {
    Window* w = Find(hwnd);
    if (w == nullptr || hwnd == m_desktop) return;
    // Goes over a copy, because each child's removal erases it from the list itself.
    for (HWND child : std::vector<HWND>(w->children)) RemoveWindow(child);
    if (w->parent != nullptr) {
        if (Window* p = Find(w->parent)) std::erase(p->children, hwnd);
    }
    std::erase(m_zorder, hwnd);
    if (m_capture == hwnd) m_capture = nullptr;
    for (auto& p : m_processes)
        if (p->active == hwnd) p->active = nullptr;
    // w is dead after this line, so what follows uses the handle alone. The foreground is cleared
    // without any WM_ACTIVATE.
    m_windows.erase(ToId(hwnd));
    if (m_foreground == hwnd) m_foreground = nullptr;
}

// Null for a null handle and for a window that is gone, so callers can keep a handle and ask again
// after programs have run.
Window* World::Find(HWND hwnd) {
    auto it = m_windows.find(ToId(hwnd));
    return hwnd == nullptr || it == m_windows.end() ? nullptr : &it->second;
}

const Window* World::Find(HWND hwnd) const { return const_cast<World*>(this)->Find(hwnd); }

// Top-level windows are searched first, from front to back, so of two with the same name the front
// one is found. The second pass also reaches children and the desktop.
HWND World::FindByName(const std::string& name) const {
    for (HWND h : m_zorder)
        if (Find(h)->name == name) return h;
    for (const auto& [id, w] : m_windows)
        if (w.name == name) return ToHwnd(id);
    return nullptr;
}

std::string World::NameOf(HWND hwnd) const {
    if (hwnd == nullptr) return "none";
    const Window* w = Find(hwnd);
    return w != nullptr ? w->name : "gone";
}

// A null argument matches anything, and the frontmost match wins, hidden or not. Find needs no
// test here: RemoveWindow takes a window out of the z-order and the map together.
HWND World::FindTopLevel(const char* className, const char* title) const {
    for (HWND h : m_zorder) {
        const Window* w = Find(h);
        if (className != nullptr && !SameClass(w->className, className)) continue;
        if (title != nullptr && w->title != title) continue;
        return h;
    }
    return nullptr;
}

HWND World::TopLevelOf(HWND hwnd) const {
    const Window* w = Find(hwnd);
    while (w != nullptr && w->parent != nullptr) {
        hwnd = w->parent;
        w = Find(hwnd);
    }
    return hwnd;
}

// Looks from front to back. A point in a hole of a shape falls through to the window behind.
// Children have screen coordinates and are searched one level deep; a disabled window is still
// found.
HWND World::WindowAt(CPoint pt) const {
    for (HWND h : m_zorder) {
        const Window* w = Find(h);
        if (!w->visible || !w->rect.Contains(pt)) continue;
        if (w->shape && !w->shape->Contains(pt.x - w->rect.left, pt.y - w->rect.top)) continue;
        for (HWND c : w->children) {
            const Window* child = Find(c);
            if (child->visible && child->rect.Contains(pt)) return c;
        }
        return h;
    }
    return nullptr;
}

void World::Raise(HWND hwnd) {
    Window* w = Find(hwnd);
    if (w == nullptr || w->parent != nullptr) return;
    // Removed before the new place is looked up, since erasing would spoil the iterator. With
    // topmost T and plain A, B in the order T A B, raising B gives T B A.
    std::erase(m_zorder, hwnd);
    // Topmost windows stay in front of all others.
    auto at = w->topmost ? m_zorder.begin() : std::find_if(m_zorder.begin(), m_zorder.end(), [this](HWND h) {
        return !Find(h)->topmost;
    });
    m_zorder.insert(at, hwnd);
}

// A message from the window system to a window: at once when the window's own
// program is running, else on that program's next turn.
void World::Deliver(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* w = Find(hwnd);
    if (w == nullptr || w->pid == 0) return;
    Process* p = FindProcess(w->pid);
    if (p == nullptr || p->exited) return;
    // The running program's handler is called directly and has finished when this returns. Another
    // program's handler must not run on this fiber or in this context, so its message waits in its
    // queue.
    if (m_running == p->pid)
        ::SendMessage(hwnd, message, wParam, lParam);
    else
        p->desktop->Queue().SendNotice({hwnd, message, wParam, lParam});
}

// The window needs painting: its program's queue will hand out WM_PAINT.
void World::Invalidate(HWND hwnd) {
    const Window* w = Find(hwnd);
    if (w == nullptr || w->pid == 0) return;
    if (Process* p = FindProcess(w->pid)) p->desktop->Queue().InvalidateWindow(hwnd);
}

void World::SetForegroundInternal(HWND hwnd) {
    if (hwnd == m_foreground) return;
    const HWND old = m_foreground;
    // Set before the messages go out, so a handler that asks for the foreground window gets the
    // new one.
    m_foreground = hwnd;
    const Window* oldWin = Find(old);
    const Window* newWin = Find(hwnd);
    if (oldWin != nullptr && oldWin->pid != 0) {
        if (Process* p = FindProcess(oldWin->pid)) {
            // Between two windows of one program the active window is not cleared; it is replaced
            // below.
            if (newWin == nullptr || newWin->pid != p->pid) p->active = nullptr;
        }
        Deliver(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    }
    if (newWin != nullptr && newWin->pid != 0) {
        if (Process* p = FindProcess(newWin->pid)) p->active = hwnd;
        Deliver(hwnd, WM_ACTIVATE, WA_ACTIVE, reinterpret_cast<LPARAM>(old));
    }
}

void World::QueueInput(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    const Window* w = Find(hwnd);
    // Input to a disabled window, or to one without a program, is dropped. Nothing runs here: the
    // callers finish with RunUntilIdle.
    if (w == nullptr || w->pid == 0 || !w->enabled) return;
    if (Process* p = FindProcess(w->pid)) p->desktop->Queue().PostInput({hwnd, message, wParam, lParam});
}

// --- Programs ---------------------------------------------------------------

int World::StartProgram(const std::string& cmdLine, const std::string& exePath) {
    auto process = std::make_unique<Process>();
    // Stays good after the unique_ptr moves into m_processes, because the Process itself does not
    // move.
    Process* p = process.get();
    p->pid = m_nextPid++;
    p->exePath = exePath;
    p->cmdLine = cmdLine;
    p->locale = m_locale;
    p->desktop = std::make_unique<ProcessDesktop>(*this, *p);
    if (m_everyTick) p->desktop->Queue().SetEveryTick(*m_everyTick);
    if (!m_programMaker) std::abort();  // a world that was not told which program to run
    p->app = m_programMaker();
    p->context = std::make_unique<CProcessContext>(*p->desktop, *p->app);
    m_processes.push_back(std::move(process));
    // The executable's folder exists, as it does for a program that was started.
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(HostPath(exePath)).parent_path(), ec);
    p->fiber = std::make_unique<Fiber>([this, p] { ProcessMain(p); });
    // The first turn is given without asking HasWork, since a new program has no call or wake to
    // show yet. The program may already have exited when its pid is returned.
    RunProcess(*p);
    RunUntilIdle();
    return p->pid;
}

Process* World::FindProcess(int pid) {
    for (auto& p : m_processes)
        if (p->pid == pid) return p.get();
    return nullptr;
}

void World::ProcessMain(Process* p) {
    int status = 0;
    try {
        status = AfxWinMain(*p->context, p->cmdLine);
    } catch (const ProcessExit& e) {
        status = e.status;
    }
    p->context->m_bDesktopOpen = true;
    // Windows go before the app and the context, while the objects attached to them still exist.
    EndProcess(*p);
    p->context->m_bDesktopOpen = false;
    // The process's objects go with it, its windows detached by now.
    p->app.reset();
    p->context.reset();
    p->exitStatus = status;
    // From here RunProcess and HasWork pass the process over. The desktop object stays, but the
    // app and the context are gone.
    p->exited = true;
    // A program that ends does not pass through YieldToDriver, so the turn is given up here.
    m_running = 0;
}

// The process is gone: its windows, its capture and its named objects with it.
void World::EndProcess(Process& p) {
    // The handles are collected first, because RemoveWindow erases from the map this loop walks.
    std::vector<HWND> own;
    for (const auto& [id, w] : m_windows)
        if (w.pid == p.pid) own.push_back(ToHwnd(id));
    for (HWND h : own) {
        // Parts the window object from its handle, so its later destruction finds no window to act
        // on.
        if (CWnd* wnd = CWnd::FromHandlePermanent(h)) wnd->Detach();
        RemoveWindow(h);
    }
    std::erase_if(m_mutexes, [&](const auto& entry) { return entry.second == p.pid; });
    if (m_menu.pid == p.pid) m_menu.open = false;
}

void World::RunProcess(Process& p) {
    if (p.exited) return;
    m_running = p.pid;
    ++p.turns;
    // The program's context is current while it has the turn.
    CProcessContext* const driverContext = AfxGetContext();
    AfxSetContext(p.context.get());
    // Comes back when the program yields or ends. If it ended, its context has been destroyed, so
    // the driver's must be made current again at once.
    p.fiber->Resume();
    AfxSetContext(driverContext);
}

void World::YieldToDriver(Process& p) {
    // Cleared before the switch, so that messages the driver delivers are queued and not handled
    // on the driver's stack.
    m_running = 0;
    p.fiber->Suspend();
}

void World::CallInProcess(int pid, const std::function<void()>& fn) {
    Process* p = FindProcess(pid);
    if (p == nullptr || p->exited) return;
    // The function runs on the program's fiber, in CheckEvents, with the program's context
    // current; for a program that has exited it is dropped.
    p->calls.push_back(fn);
    RunProcess(*p);
    RunUntilIdle();
}

bool World::HasWork(const Process& p) const {
    if (p.exited) return false;
    return p.terminate || p.wake || !p.calls.empty() || p.desktop->Queue().HasWork();
}

void World::SetEveryTick(bool on) {
    // Remembered for programs started later too. Until it is first set, each queue keeps its own
    // default.
    m_everyTick = on;
    for (auto& p : m_processes)
        if (!p->exited) p->desktop->Queue().SetEveryTick(on);
}

namespace {

// The 64-bit FNV-1a hash. Values go in as eight bytes, lowest first, so the order of the Add calls
// matters.
struct Hasher {
    uint64_t h = 14695981039346656037ull;
    void Add(uint64_t v) {
        for (int i = 0; i < 8; ++i) h = (h ^ ((v >> (8 * i)) & 0xFF)) * 1099511628211ull;
    }
    void Add(const void* p) { Add(static_cast<uint64_t>(reinterpret_cast<uintptr_t>(p))); }
    // Goes through uint32_t so that the sign is not extended: -1 is added as 0xFFFFFFFF.
    void Add(int32_t v) { Add(static_cast<uint64_t>(static_cast<uint32_t>(v))); }
    void Add(const CPoint& p) { Add(p.x), Add(p.y); }
    void Add(const CRect& r) { Add(r.left), Add(r.top), Add(r.right), Add(r.bottom); }
    void Add(const std::string& text) {
        // The length goes first, so that "ab" then "c" differs from "a" then "bc".
        Add(static_cast<uint64_t>(text.size()));
        for (char c : text) Add(static_cast<uint64_t>(static_cast<unsigned char>(c)));
    }
};

}  // namespace

// Everything a program reads of the desktop but the pictures the programs show.
uint64_t World::ReadableState() const {
    Hasher hash;
    hash.Add(m_cursor);
    hash.Add(m_screen.cx), hash.Add(m_screen.cy);
    for (const CRect& m : m_monitors) hash.Add(m);
    hash.Add(m_foreground), hash.Add(m_capture), hash.Add(m_displayScale);
    hash.Add(static_cast<uint64_t>(m_locale));
    for (HWND h : m_zorder) hash.Add(h);
    for (const auto& [id, w] : m_windows) {
        hash.Add(static_cast<uint64_t>(id));
        hash.Add(w.rect), hash.Add(w.className), hash.Add(w.title), hash.Add(w.owner), hash.Add(w.parent);
        hash.Add(static_cast<uint64_t>(w.style)), hash.Add(static_cast<uint64_t>(w.exStyle));
        // One bit each, as shifts bind tighter than the or: visible, enabled and topmost but not
        // hung gives 1 + 2 + 4 = 7.
        hash.Add(static_cast<uint64_t>(w.visible | w.enabled << 1 | w.topmost << 2 | w.hung << 3));
        for (HWND c : w.children) hash.Add(c);
        hash.Add(static_cast<uint64_t>(w.placement.showCmd)), hash.Add(w.placement.rcNormalPosition);
        if (w.metrics) hash.Add(w.metrics->cyFrame), hash.Add(w.metrics->cyCaption);
    }
    return hash.h;
}

void World::WakeOnChange() {
    const uint64_t now = ReadableState();
    // Equal hashes are taken as no change. A new field that programs can read must go into
    // ReadableState, or a change to it wakes nobody.
    if (now == m_readable) return;
    m_readable = now;
    for (auto& p : m_processes)
        if (!p->exited) p->desktop->Queue().Wake();
}

void World::RunUntilIdle() {
    // Ends after a full pass in which no program had work; the loop itself does not move the
    // clock.
    for (bool ran = true; ran;) {
        ran = false;
        // An index stays good if a program's turn adds another process to the vector.
        for (size_t i = 0; i < m_processes.size(); ++i) {
            Process& p = *m_processes[i];
            // Asked before each program and not once a pass, so what one program changed wakes the
            // next ones in the same pass.
            WakeOnChange();
            if (HasWork(p)) {
                RunProcess(p);
                ran = true;
            }
        }
    }
}

std::optional<uint64_t> World::NextTimerDue() const {
    std::optional<uint64_t> next;
    for (const auto& p : m_processes) {
        if (p->exited) continue;
        const int32_t ms = p->desktop->Queue().MsUntilNextTimer();
        // A negative value means no timer. At time 1000, with 50 and 20 left in two programs, the
        // result is 1020.
        if (ms >= 0 && (!next || m_now + static_cast<uint64_t>(ms) < *next))
            next = m_now + static_cast<uint64_t>(ms);
    }
    return next;
}

// Stops at each due time on the way. From 1000, Advance(150) with timers due at 1030 and 1080 runs
// the programs at 1000, 1030, 1080 and 1150. A timer due exactly at the target still runs.
void World::Advance(uint64_t ms) {
    const uint64_t target = m_now + ms;
    RunUntilIdle();
    for (;;) {
        const std::optional<uint64_t> due = NextTimerDue();
        if (!due || *due > target) break;
        if (*due > m_now) m_now = *due;
        RunUntilIdle();
    }
    // A program may have slept past the target; the clock is not set back.
    if (m_now < target) m_now = target;
    RunUntilIdle();
}

// --- Input ----------------------------------------------------------------------

CPoint World::ClampCursor(int32_t x, int32_t y) const {
    // The box around the screen and all monitors, so a monitor to the left allows negative
    // positions. The right and bottom edges lie outside: on a lone screen 640 wide the largest x
    // is 639.
    CRect area{0, 0, m_screen.cx, m_screen.cy};
    for (const CRect& m : m_monitors) {
        area.left = std::min(area.left, m.left);
        area.top = std::min(area.top, m.top);
        area.right = std::max(area.right, m.right);
        area.bottom = std::max(area.bottom, m.bottom);
    }
    return {std::clamp(x, area.left, area.right - 1), std::clamp(y, area.top, area.bottom - 1)};
}

void World::MoveCursor(int32_t x, int32_t y) {
    m_cursor = ClampCursor(x, y);
    const HWND target = m_capture != nullptr ? m_capture : WindowAt(m_cursor);
    if (const Window* w = Find(target)) {
        // The position is relative to the window: cursor 120, 80 over a window at 100, 50 gives
        // 20, 30. Under capture it can be negative.
        QueueInput(target, WM_MOUSEMOVE, m_leftDown ? MK_LBUTTON : 0,
                   MakePointParam(m_cursor.x - w->rect.left, m_cursor.y - w->rect.top));
    }
    RunUntilIdle();
}

void World::ButtonDown(bool right) {
    if (m_menu.open) {  // a click anywhere closes an open menu and goes no further
        DismissMenu();
        return;
    }
    const HWND target = m_capture != nullptr ? m_capture : WindowAt(m_cursor);
    const Window* w = Find(target);
    if (!right) m_leftDown = true;
    // A press on no window takes the foreground away from all of them.
    if (w == nullptr) {
        SetForegroundInternal(nullptr);
        RunUntilIdle();
        return;
    }
    const HWND top = TopLevelOf(target);
    // A press on a disabled window neither raises nor activates it, and the window already in
    // front gets no second activation.
    if (const Window* t = Find(top); t != nullptr && t->enabled && top != m_foreground) {
        Raise(top);
        SetForegroundInternal(top);
    }
    QueueInput(target, right ? WM_RBUTTONDOWN : WM_LBUTTONDOWN, right ? MK_RBUTTON : MK_LBUTTON,
               MakePointParam(m_cursor.x - w->rect.left, m_cursor.y - w->rect.top));
    RunUntilIdle();
}

void World::ButtonUp(bool right) {
    if (!right) m_leftDown = false;
    const HWND target = m_capture != nullptr ? m_capture : WindowAt(m_cursor);
    if (const Window* w = Find(target)) {
        QueueInput(target, right ? WM_RBUTTONUP : WM_LBUTTONUP, 0,
                   MakePointParam(m_cursor.x - w->rect.left, m_cursor.y - w->rect.top));
    }
    RunUntilIdle();
}

// A double-click: the second press arrives as the double-click message.
void World::DoubleClick() {
    ButtonDown();
    ButtonUp();
    // Looked up afresh, because the programs have run since the first click and may have moved or
    // removed the window, or taken the capture.
    const HWND target = m_capture != nullptr ? m_capture : WindowAt(m_cursor);
    if (const Window* w = Find(target)) {
        QueueInput(target, WM_LBUTTONDBLCLK, MK_LBUTTON,
                   MakePointParam(m_cursor.x - w->rect.left, m_cursor.y - w->rect.top));
    }
    RunUntilIdle();
    ButtonUp();
}

void World::Key(UINT vk, bool down, bool repeat) {
    const Window* w = Find(m_foreground);
    if (w == nullptr || w->pid == 0) return;
    // The bits of a key message: repeat count 1, bit 30 for a key that was down before, bit 31 for
    // a release. A first press gives 1, a repeat 0x40000001, a release 0xC0000001.
    const auto flags = static_cast<uint32_t>(1u | (repeat ? (1u << 30) : 0u) | (down ? 0u : (3u << 30)));
    QueueInput(m_foreground, down ? WM_KEYDOWN : WM_KEYUP, vk, static_cast<LPARAM>(flags));
    RunUntilIdle();
}

void World::LoseCapture() { m_capture = nullptr; }

void World::EndSession() {
    for (auto& p : m_processes) {
        if (p->exited) continue;
        // Each program is asked about its own top-level windows, front to back, as they stand
        // before any program has answered.
        std::vector<HWND> tops;
        for (HWND h : m_zorder)
            if (Find(h)->pid == p->pid) tops.push_back(h);
        // The home platform asks: a refusal keeps the program running.
        p->calls.push_back([tops] {
            // Runs inside the program, so Desktop() is its own and the exception ends that program
            // alone.
            if (::EndSession(tops, true)) Desktop().TerminateProcess(0);
        });
    }
    RunUntilIdle();
    for (auto& p : m_processes)
        if (p->exited) p->fiber.reset();
}

void World::SetForegroundFromTest(HWND hwnd) {
    Raise(hwnd);
    SetForegroundInternal(hwnd);
    RunUntilIdle();
}

void World::CloseWindowBySystem(HWND hwnd) {
    // Only a request that the program may handle as it likes; Deliver ignores the world's own
    // windows.
    Deliver(hwnd, WM_CLOSE, 0, 0);
    RunUntilIdle();
}

bool World::AnswerMessageBox() {
    // Answers the oldest open box, one a call. If that program has opened a further box inside it,
    // the older call returns only after the inner one.
    for (auto& box : m_boxes) {
        if (box.answered) continue;
        box.answered = true;
        // The record is marked first; wake then makes the waiting loop look at it. box is not used
        // after RunUntilIdle, as a new box could move the records.
        if (Process* p = FindProcess(box.pid)) p->wake = true;
        RunUntilIdle();
        return true;
    }
    return false;
}

bool World::ChooseMenuItem(UINT id) {
    if (!m_menu.open) return false;
    // The waiting TrackPopupMenu reads this on its next turn and marks the menu closed itself.
    m_menu.result = id;
    if (Process* p = FindProcess(m_menu.pid)) p->wake = true;
    RunUntilIdle();
    return true;
}

bool World::DismissMenu() { return ChooseMenuItem(0); }

// --- The picture of the screen ---------------------------------------------------

CSurface World::RenderScreen() const {
    CSurface screen(m_screen.cx, m_screen.cy, 0x00008080);
    auto fill = [&](const CRect& r, uint32_t color) {
        for (int32_t y = std::max(0, r.top); y < std::min(m_screen.cy, r.bottom); ++y)
            for (int32_t x = std::max(0, r.left); x < std::min(m_screen.cx, r.right); ++x)
                screen.SetPixel(x, y, color);
    };
    // Painted from back to front, so nearer windows cover those behind.
    for (auto it = m_zorder.rbegin(); it != m_zorder.rend(); ++it) {
        const Window* w = Find(*it);
        if (!w->visible) continue;
        // A program's window shows its last picture, at the picture's own size and cut to shape
        // and screen. One that has not presented yet is drawn as a plain box below.
        if (w->pid != 0 && !w->picture.IsEmpty()) {
            for (int32_t y = 0; y < w->picture.Height(); ++y) {
                for (int32_t x = 0; x < w->picture.Width(); ++x) {
                    const int32_t sx = w->rect.left + x, sy = w->rect.top + y;
                    if (sx < 0 || sy < 0 || sx >= m_screen.cx || sy >= m_screen.cy) continue;
                    if (w->shape && !w->shape->Contains(x, y)) continue;
                    screen.SetPixel(sx, sy, w->picture.Pixel(x, y));
                }
            }
            continue;
        }
        fill(w->rect, 0x00C0C0C0);
        if (w->exStyle != WS_EX_TOOLWINDOW && !w->title.empty())
            fill({w->rect.left, w->rect.top, w->rect.right, w->rect.top + 18}, 0x00000080);
        for (HWND c : w->children) fill(Find(c)->rect, 0x00A0A0A0);
    }
    return screen;
}

}  // namespace sim

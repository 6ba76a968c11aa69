// The program on a simulated desktop, for the tests, benchmarks and tools that
// reach into the eyes window's members and picture: the program's windows by the
// names tests give them, its settings file, and a running copy.
#pragma once

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "app/eyesapp.h"
#include "eyes/eyesdlg.h"
#include "platform/framework/wnd.h"
#include "platform/sim/simworld.h"
#include "res/resource.h"

// "eyes", "about" and "owner" for the program's own windows; others by class.
inline std::string ProgramWindowName(const sim::Window& w) {
    if (w.dialogTemplate == IDD_EYES) return "eyes";
    if (w.dialogTemplate == IDD_ABOUT) return "about";
    if (w.className == COwnerWnd::kClassName) return "owner";
    return w.className;
}

// The window a copy of the program made from a dialog template, or none.
inline HWND ProgramDialog(const sim::World& world, int pid, int templateId) {
    for (HWND h : world.ZOrder()) {
        const sim::Window* w = world.Find(h);
        if (w->pid == pid && w->dialogTemplate == templateId) return h;
    }
    return nullptr;
}

// The settings file beside the executable the world starts, on the host.
inline std::string SettingsHostPath(const sim::World& world) {
    const std::string exe = world.ExePath();
    const size_t slash = exe.find_last_of('\\');
    return world.HostPath((slash == std::string::npos ? std::string() : exe.substr(0, slash + 1)) +
                          "peepkin.ini");
}

// Writes the settings file, exactly these bytes; false when it cannot be written.
inline bool WriteSettings(const sim::World& world, const std::string& bytes) {
    const std::filesystem::path path = SettingsHostPath(world);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

class SimEyes {
public:
    // set-up runs on the world before the program starts (screen, windows, settings).
    explicit SimEyes(const std::function<void(sim::World&)>& setup = {}, const std::string& cmdLine = "") {
        world.SetWindowNamer(&ProgramWindowName);
        world.SetProgram([] { return std::make_unique<CEyesApp>(); });
        if (setup) setup(world);
        pid = world.StartProgram(cmdLine, world.ExePath());
    }

    // Runs fn inside the program with its eyes window; the process-wide values
    // (s_nIdleTicks, s_ptLastLook) are that program's there.
    void InEyes(const std::function<void(CEyesDlg&)>& fn) {
        world.CallInProcess(pid, [&] {
            if (auto* dlg = dynamic_cast<CEyesDlg*>(CWnd::FromHandlePermanent(EyesHandle()))) {
                dlg->CountTicksLeftOut();  // the state as tick by tick would have left it
                fn(*dlg);
            }
        });
    }

    HWND EyesHandle() const { return ProgramDialog(world, pid, IDD_EYES); }

    // The picture last shown in the eyes window.
    const CSurface& Picture() const { return world.Find(EyesHandle())->picture; }
    const sim::Window& Window() const { return *world.Find(EyesHandle()); }

    sim::World world;
    int pid = 0;
};

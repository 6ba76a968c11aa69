// A running copy of the program on a simulated desktop, for tests that reach into
// the eyes window's members and picture.
#pragma once

#include <functional>
#include <string>

#include "eyes/eyesdlg.h"
#include "platform/framework/wnd.h"
#include "platform/sim/simworld.h"

class SimEyes {
public:
    // set-up runs on the world before the program starts (screen, windows, settings).
    explicit SimEyes(const std::function<void(sim::World&)>& setup = {}, const std::string& cmdLine = "") {
        if (setup) setup(world);
        pid = world.StartProgram(cmdLine, world.ExePath());
    }

    // Runs fn on the program's thread with its eyes window; the process-wide values
    // (s_nIdleTicks, s_ptLastLook) are that program's there.
    void InEyes(const std::function<void(CEyesDlg&)>& fn) {
        world.CallInProcess(pid, [&] {
            if (auto* dlg = dynamic_cast<CEyesDlg*>(CWnd::FromHandlePermanent(EyesHandle()))) fn(*dlg);
        });
    }

    HWND EyesHandle() const {
        for (HWND h : world.ZOrder()) {
            const sim::Window* w = world.Find(h);
            if (w->pid == pid && w->dialogTemplate == IDD_EYES) return h;
        }
        return nullptr;
    }

    // The picture last shown in the eyes window.
    const CSurface& Picture() const { return world.Find(EyesHandle())->picture; }
    const sim::Window& Window() const { return *world.Find(EyesHandle()); }

    sim::World world;
    int pid = 0;
};

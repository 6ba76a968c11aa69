/*
 * Runs the application object from start to exit status. AfxWinMain makes the context current and
 * marks its desktop open before anything else, since the calls in api.h need both, then fills in
 * the names and hands over to InitInstance and Run. Run keeps the quit code before ExitInstance
 * reads it.
 */
#include "platform/framework/app.h"

#include <cctype>

#include "platform/framework/api.h"
#include "platform/framework/context.h"
#include "platform/framework/desktop.h"
#include "platform/framework/wnd.h"

namespace {

// The executable's file name without directory and extension.
std::string ExeNameOf(const std::string& path) {
    const size_t slash = path.find_last_of("\\/");
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // Only the last extension goes, and a leading dot is part of the name: "a.b.exe" gives "a.b",
    // while ".eyes" stays whole.
    const size_t dot = name.find_last_of('.');
    if (dot != std::string::npos && dot > 0) name.erase(dot);
    return name;
}

}  // namespace

CWinApp* AfxGetApp() {
    CProcessContext* context = AfxGetContext();
    return context != nullptr ? &context->m_app : nullptr;
}

CWnd* CWinApp::GetMainWnd() const {
    if (m_pMainWnd != nullptr) return m_pMainWnd;
    return CWnd::FromHandlePermanent(Desktop().ActiveWindow());
}

int CWinApp::Run() {
    CMsg msg;
    while (Messages().GetMessage(msg)) {
        CWnd* target = CWnd::FromHandlePermanent(msg.hwnd);
        if (target == nullptr || !target->PreTranslateMessage(&msg)) Messages().DispatchMessage(msg);
    }
    m_nQuitCode = static_cast<int>(msg.wParam);
    return ExitInstance();
}

std::string CommandLineAfterProgramName(const std::string& full) {
    size_t i = 0;
    if (i < full.size() && full[i] == '"') {
        // A quoted name may contain spaces: "C:\My Dir\eyes.exe" /s gives /s. Without a closing
        // quote the whole line counts as the name and the result is empty.
        const size_t close = full.find('"', 1);
        i = close == std::string::npos ? full.size() : close + 1;
    } else {
        while (i < full.size() && full[i] != ' ' && full[i] != '\t') ++i;
    }
    while (i < full.size() && (full[i] == ' ' || full[i] == '\t')) ++i;
    return full.substr(i);
}

int AfxWinMain(CProcessContext& context, const std::string& commandLine) {
    AfxSetContext(&context);
    context.m_bDesktopOpen = true;
    CDesktop& desktop = context.m_desktop;
    CWinApp& app = context.m_app;
    app.m_cmdLine = commandLine;
    app.m_exeName = ExeNameOf(desktop.ModuleFileName());
    // These pointers look into the application's own strings, which must not change while the
    // pointers are in use.
    app.m_lpCmdLine = app.m_cmdLine.c_str();
    app.m_pszExeName = app.m_exeName.c_str();
    app.m_pszAppName = app.m_exeName.c_str();

    int status = 0;
    if (!app.InitInstance()) {
        status = app.ExitInstance();
    } else {
        status = app.Run();
    }
    // The context stays current for what ends after the run (windows that outlive
    // it detach from it); the desktop is closed.
    context.m_bDesktopOpen = false;
    return status;
}

// The application object and the program's run.
#pragma once

#include <string>

#include "platform/framework/types.h"

class CDesktop;
class CProcessContext;
class CWnd;
struct CResourceSet;

class CWinApp {
public:
    // The program's resources come with its application object.
    explicit CWinApp(const CResourceSet& resources) : m_resources(resources) {}
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;
    virtual ~CWinApp() = default;

    // FALSE: the framework calls ExitInstance at once and the process ends.
    virtual BOOL InitInstance() { return TRUE; }
    // The process's exit status: the quit message's code, or 0 when none came.
    virtual int ExitInstance() { return m_nQuitCode; }
    // Dispatches messages until the quit message, then calls ExitInstance.
    virtual int Run();

    // The main window, or while none is registered the thread's active window.
    CWnd* GetMainWnd() const;

    const char* m_lpCmdLine = "";   // the command line after the program's name
    const char* m_pszExeName = "";  // the executable's file name, no directory or extension
    const char* m_pszAppName = "";  // the application's name (the executable's, here)
    CWnd* m_pMainWnd = nullptr;
    const CResourceSet& m_resources;

private:
    friend int AfxWinMain(CProcessContext& context, const std::string& commandLine);
    std::string m_cmdLine;
    std::string m_exeName;
    int m_nQuitCode = 0;
};

// The application object of the current process (context.h), or null outside one.
CWinApp* AfxGetApp();

// Runs the context's application on its desktop, the context current:
// InitInstance, the message loop, ExitInstance. commandLine is what follows the
// program's name. Returns the exit status.
int AfxWinMain(CProcessContext& context, const std::string& commandLine);

// The start of a program that is an executable of its own: the back end it is
// linked with opens the window system, makes the context and runs app in it.
// argv is the command line as the C runtime split it; a back end whose system
// hands over the whole line reads that instead.
int AfxPlatformMain(CWinApp& app, int argc, char** argv);

// The text of a command line after the program's own name and the white space
// that follows it, as the platform hands it over.
std::string CommandLineAfterProgramName(const std::string& fullCommandLine);

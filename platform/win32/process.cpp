// The process: its file, clock, locale, the single-instance mutex and the
// settings file through the portable profile engine.
#include "platform/framework/modulepath.h"
#include "platform/framework/profile.h"
#include "platform/win32/profilefiles.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"

namespace {

bool IsAnsiLeadByte(unsigned char c) { return IsDBCSLeadByte(c) != FALSE; }

}  // namespace

// The whole path, however long: a cut path would name another program.
std::string CWin32Desktop::ModuleFileName() {
    std::wstring path;
    for (DWORD size = MAX_PATH; size <= (1u << 16); size *= 2) {
        path.assign(size, L'\0');
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), size);
        if (n == 0) return {};
        if (n < size) return Utf8FromWide(path.data(), static_cast<int>(n));
    }
    return {};
}

uint32_t CWin32Desktop::TickCount() { return GetTickCount(); }
void CWin32Desktop::SleepMs(uint32_t ms) { Sleep(ms); }
uint32_t CWin32Desktop::ThreadLocale() { return GetThreadLocale(); }

bool CWin32Desktop::CreateNamedMutex(const std::string& name) {
    // Never closed: the name stays taken until the process ends.
    const HANDLE mutex = CreateMutexW(nullptr, TRUE, WideFromUtf8(name).c_str());
    return mutex != nullptr && GetLastError() != ERROR_ALREADY_EXISTS;
}

// The settings file is ANSI text, so its path is taken in the ANSI code page too.
std::string CWin32Desktop::ProfilePath(const std::string& fileName) {
    // Never cut: a truncated path would put the file in a wrong folder.
    const std::string path = WholeModulePath([](char* buffer, uint32_t size) {
        return static_cast<uint32_t>(GetModuleFileNameA(nullptr, buffer, size));
    });
    return PathBesideModule(path, fileName, &IsAnsiLeadByte);
}

// Through the portable engine, as on the other systems: the file is replaced
// whole, never rewritten in place where a kill could tear it.
CProfileFiles& CWin32Desktop::ProfileFiles() { return Win32ProfileFiles(); }

void CWin32Desktop::TerminateProcess(int status) { ExitProcess(static_cast<UINT>(status)); }

// Message boxes, pop-up menus and starting programs through the shell.
#include "platform/framework/menurows.h"
#include "platform/win32/wide.h"
#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"
// After <windows.h>, whose types it needs.
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

// The program's own task list, installed beside it.
constexpr const char* kOwnTaskList = "peepkin-tasklist.exe";

// A system menu of the rows, with their marks; the caller destroys it.
HMENU BuildPopup(const std::vector<CMenuItem>& items) {
    const HMENU menu = CreatePopupMenu();
    if (menu == nullptr) return nullptr;
    for (const CMenuItem& item : items) {
        const std::wstring text = WideFromUtf8(item.text);
        UINT flags = (item.bChecked ? MF_CHECKED : 0u) | (item.bGrayed ? MF_GRAYED : 0u);
        switch (item.kind) {
            case CMenuTemplateItem::Kind::Separator: AppendMenuW(menu, MF_SEPARATOR, 0, nullptr); break;
            case CMenuTemplateItem::Kind::Popup:
                if (const HMENU sub = BuildPopup(item.children))
                    AppendMenuW(menu, flags | MF_STRING | MF_POPUP, reinterpret_cast<UINT_PTR>(sub),
                                text.c_str());
                break;
            case CMenuTemplateItem::Kind::Command:
                AppendMenuW(menu, flags | MF_STRING, item.id, text.c_str());
                break;
        }
    }
    return menu;
}

// The rows as the system's menu holds them, read back with GetMenuItemInfoW
// (menurows.h), for the test suite.
void AddRows(std::string& out, HMENU menu, int depth) {
    const int n = GetMenuItemCount(menu);
    for (int i = 0; i < n; ++i) {
        wchar_t text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_FTYPE | MIIM_STATE | MIIM_SUBMENU | MIIM_STRING;
        info.dwTypeData = text;
        info.cch = 255;
        if (!GetMenuItemInfoW(menu, static_cast<UINT>(i), TRUE, &info)) {
            out += std::string(static_cast<size_t>(depth) * 2, ' ') + "unreadable\n";
            continue;
        }
        CMenuRow row;
        row.depth = depth;
        if (info.fType & MFT_SEPARATOR) {
            row.kind = CMenuRow::Kind::Separator;
            out += MenuRowLine(row);
            continue;
        }
        row.kind = info.hSubMenu != nullptr ? CMenuRow::Kind::Popup : CMenuRow::Kind::Item;
        row.text = Utf8FromWide(text);
        row.bChecked = (info.fState & MFS_CHECKED) != 0;
        row.bGrayed = (info.fState & MFS_GRAYED) != 0;
        out += MenuRowLine(row);
        if (info.hSubMenu != nullptr) AddRows(out, info.hSubMenu, depth + 1);
    }
}

void DumpRows(HMENU menu) {
    if (std::getenv("PEEPKIN_MENU_DUMP") == nullptr) return;  // the usual run reads nothing back
    std::string out;
    AddRows(out, menu, 0);
    WriteMenuDump(out);
}

}  // namespace

int CWin32Desktop::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), type);
}

// The choice is returned rather than posted: the framework posts the command itself.
UINT CWin32Desktop::TrackPopupMenu(const std::vector<CMenuItem>& items, CPoint pt, HWND owner, UINT flags) {
    const HMENU menu = BuildPopup(items);
    if (menu == nullptr) return 0;
    DumpRows(menu);
    const CPoint at = Win32Scale().PointToDevice(pt);
    const BOOL chosen =
        ::TrackPopupMenu(menu, flags | TPM_RETURNCMD | TPM_RIGHTBUTTON, at.x, at.y, 0, owner, nullptr);
    DestroyMenu(menu);  // and its sub-menus with it
    return static_cast<UINT>(chosen);
}

// The shell's task list program where the system has one; where it has none
// (today's Windows, Wine), the program's own task list beside peepkin.exe.
// Both make the task list window.
bool CWin32Desktop::StartTaskList() {
    // Without the shell's own box for a missing program: the program's own list
    // stands in for it.
    SHELLEXECUTEINFOW shell{};
    shell.cbSize = sizeof shell;
    shell.fMask = SEE_MASK_FLAG_NO_UI;
    shell.lpVerb = L"open";
    shell.lpFile = L"taskman.exe";
    shell.nShow = SW_SHOW;
    if (ShellExecuteExW(&shell) && reinterpret_cast<INT_PTR>(shell.hInstApp) > 32) return true;

    const std::string module = ModuleFileName();
    const size_t folder = module.find_last_of("\\/");
    if (folder == std::string::npos) return false;
    std::wstring path = WideFromUtf8(module.substr(0, folder + 1) + kOwnTaskList);
    std::wstring commandLine = L"\"" + path + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process))
        return false;
    // Nobody waits for it.
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return true;
}

// Message boxes, pop-up menus and starting programs through the shell.
#include "platform/win32/wide.h"
#include "platform/win32/win32desktop.h"
#include "platform/win32/winapi.h"
// After <windows.h>, whose types it needs.
#include <shellapi.h>

namespace {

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

}  // namespace

int CWin32Desktop::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    return MessageBoxW(owner, WideFromUtf8(text).c_str(), WideFromUtf8(caption).c_str(), type);
}

// The choice is returned rather than posted: the framework posts the command itself.
UINT CWin32Desktop::TrackPopupMenu(const std::vector<CMenuItem>& items, CPoint pt, HWND owner, UINT flags) {
    const HMENU menu = BuildPopup(items);
    if (menu == nullptr) return 0;
    const BOOL chosen =
        ::TrackPopupMenu(menu, flags | TPM_RETURNCMD | TPM_RIGHTBUTTON, pt.x, pt.y, 0, owner, nullptr);
    DestroyMenu(menu);  // and its sub-menus with it
    return static_cast<UINT>(chosen);
}

bool CWin32Desktop::ShellOpen(const std::string& file) {
    const HINSTANCE result = ShellExecuteA(nullptr, "open", file.c_str(), nullptr, nullptr, SW_SHOW);
    return reinterpret_cast<INT_PTR>(result) > 32;
}

// Menus loaded from the program's menu templates; each load is a fresh copy.
#pragma once

#include <vector>

#include "platform/framework/desktop.h"

class CWnd;

class CMenu {
public:
    BOOL LoadMenu(int id);
    // The pop-up at position pos of the menu bar, or null.
    CMenu* GetSubMenu(int pos);
    // MF_BYCOMMAND | MF_CHECKED / MF_GRAYED on the item with that id, sub-menus included.
    UINT CheckMenuItem(UINT id, UINT flags);
    UINT EnableMenuItem(UINT id, UINT flags);
    // Shows this pop-up and returns when it closes; a chosen command is posted to
    // the owner as WM_COMMAND.
    BOOL TrackPopupMenu(UINT flags, int32_t x, int32_t y, CWnd* owner);
    const std::vector<CMenuItem>& Items() const { return m_items; }

private:
    std::vector<CMenuItem> m_items;
    std::vector<CMenu> m_popups;  // the bar's pop-ups, for GetSubMenu
};

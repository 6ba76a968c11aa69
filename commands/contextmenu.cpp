// The right-click menu, in English or Japanese, and Shift+C to switch between them.
#include "commands/contextmenu.h"

#include "platform/framework/menu.h"
#include "platform/framework/messages.h"
#include "res/resource.h"

void CEyesMenu::ShowContextMenu(CPoint point, const CMenuState& state, CWnd& owner) {
    CMenu menu;  // a fresh copy every time: no mark outlives one showing
    if (!menu.LoadMenu(IDR_CONTEXTMENU)) return;
    const bool japanese = m_bJapaneseMenu == 1;
    CMenu* popup = menu.GetSubMenu(japanese ? 1 : 0);
    if (popup == nullptr) return;
    for (const CMenuMark& mark : MenuMarks(state, japanese)) {
        if (mark.flags == MF_CHECKED)
            popup->CheckMenuItem(mark.id, MF_BYCOMMAND | MF_CHECKED);
        else
            popup->EnableMenuItem(mark.id, MF_BYCOMMAND | mark.flags);
    }

    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, &owner);
}

void CEyesMenu::KeyDown(UINT nChar) {
    if (nChar == VK_SHIFT)
        m_bShiftDown = 1;
    else if (nChar == VK_C && m_bShiftDown)
        m_bJapaneseMenu = m_bJapaneseMenu == 0 ? 1 : 0;
}

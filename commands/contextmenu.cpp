// The right-click menu, in English or Japanese, and Shift+C to switch between them.
#include "commands/menucommands.h"
#include "eyes/eyesdlg.h"
#include "platform/framework/menu.h"
#include "res/resource.h"

void CEyesDlg::InitMenuLanguage() { m_bJapaneseMenu = m_process.m_bJapanese; }

void CEyesDlg::OnContextMenu(HWND, CPoint point) { ShowContextMenu(point); }

void CEyesDlg::ShowContextMenu(CPoint point) {
    CMenu menu;  // a fresh copy every time: no mark outlives one showing
    if (!menu.LoadMenu(IDR_CONTEXTMENU)) return;
    // Only the exact value 1 selects the second pop-up; the order matches ContextMenuTemplate.
    const bool japanese = m_bJapaneseMenu == 1;
    CMenu* popup = menu.GetSubMenu(japanese ? 1 : 0);
    if (popup == nullptr) return;
    const CMenuState state{m_bTopMost, m_bGoActive, m_nAppearance};
    // The marks must be built for the same language as the pop-up, since each language has its own
    // command ids.
    for (const CMenuMark& mark : MenuMarks(state, japanese)) {
        if (mark.flags == MF_CHECKED)
            popup->CheckMenuItem(mark.id, MF_BYCOMMAND | MF_CHECKED);
        else
            popup->EnableMenuItem(mark.id, MF_BYCOMMAND | mark.flags);
    }

    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

// Shift is remembered from its own key message, so C toggles the language only while the flag is
// set; the next showing of the menu picks it up.
void CEyesDlg::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_SHIFT)
        m_bShiftDown = 1;
    else if (nChar == VK_C && m_bShiftDown)
        m_bJapaneseMenu = m_bJapaneseMenu == 0 ? 1 : 0;
    Default();
}

void CEyesDlg::OnKeyUp(UINT, UINT, UINT) {
    // Releasing whichever key clears the flag, not just Shift.
    m_bShiftDown = 0;
    Default();
}

// The right-click menu, in English or Japanese, and Shift+C to switch between them.
#include "app/eyesapp.h"
#include "eyes/eyesdlg.h"
#include "eyes/looks.h"
#include "platform/framework/menu.h"
#include "res/resource.h"

namespace {

// The ids of one language's pop-up that get marks; the looks' are in kLooks.
struct MenuIds {
    UINT topMost;
    UINT goActive;
};

constexpr MenuIds kEnglish{ID_TOPMOST, ID_GOACTIVE};
constexpr MenuIds kJapanese{ID_TOPMOST_JP, ID_GOACTIVE_JP};

}  // namespace

void CEyesDlg::InitMenuLanguage() { m_bJapaneseMenu = EyesApp().m_bJapanese; }

void CEyesDlg::OnContextMenu(HWND, CPoint point) { ShowContextMenu(point); }

void CEyesDlg::ShowContextMenu(CPoint point) {
    CMenu menu;  // a fresh copy every time: no mark outlives one showing
    if (!menu.LoadMenu(IDR_CONTEXTMENU)) return;
    const bool japanese = m_bJapaneseMenu == 1;
    CMenu* popup = menu.GetSubMenu(japanese ? 1 : 0);
    if (popup == nullptr) return;
    const MenuIds& ids = japanese ? kJapanese : kEnglish;

    if (m_bTopMost) popup->CheckMenuItem(ids.topMost, MF_BYCOMMAND | MF_CHECKED);
    if (m_bGoActive) {
        popup->CheckMenuItem(ids.goActive, MF_BYCOMMAND | MF_CHECKED);
        popup->EnableMenuItem(ids.topMost, MF_BYCOMMAND | MF_GRAYED);
    }
    if (IsLook(m_nAppearance)) {
        const CLook& look = kLooks[m_nAppearance];
        popup->CheckMenuItem(japanese ? look.idJapanese : look.idEnglish, MF_BYCOMMAND | MF_CHECKED);
    }

    popup->TrackPopupMenu(TPM_RIGHTBUTTON, point.x, point.y, this);
}

void CEyesDlg::OnKeyDown(UINT nChar, UINT, UINT) {
    if (nChar == VK_SHIFT)
        m_bShiftDown = 1;
    else if (nChar == VK_C && m_bShiftDown)
        m_bJapaneseMenu = m_bJapaneseMenu == 0 ? 1 : 0;
    Default();
}

void CEyesDlg::OnKeyUp(UINT, UINT, UINT) {
    m_bShiftDown = 0;
    Default();
}

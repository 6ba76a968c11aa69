#include "platform/framework/dialog.h"

#include "platform/framework/api.h"
#include "platform/framework/desktop.h"
#include "platform/framework/resources.h"

const CMsgMapEntry CDialog::s_messageEntries[] = {
    ON_MESSAGE(WM_INITDIALOG, &CDialog::HandleInitDialog),
    ON_MESSAGE(WM_CLOSE, &CDialog::OnClose),
    ON_COMMAND(IDOK, &CDialog::OnOKCommand),
    ON_COMMAND(IDCANCEL, &CDialog::OnCancelCommand),
};
DEFINE_MESSAGE_TABLE(CDialog, CWnd)

LRESULT CDialog::HandleInitDialog() { return OnInitDialog(); }

// A close request to a dialog is its Cancel.
void CDialog::OnClose() { OnCancel(); }

void CDialog::EndDialog(int result) {
    m_nResult = result;
    m_bEnded = true;
    // Wakes the modal loop when the request came while it waited.
    if (m_hWnd != nullptr) PostMessage(WM_NULL);
}

BOOL CDialog::PreTranslateMessage(CMsg* pMsg) {
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) {
        SendMessage(WM_COMMAND, pMsg->wParam == VK_RETURN ? IDOK : IDCANCEL, 0);
        return TRUE;
    }
    return FALSE;
}

int CDialog::DoModal() {
    const CDialogTemplate* tmpl = AfxResources().Dialog(m_nTemplateId);
    if (tmpl == nullptr) return -1;
    const HWND owner = m_pParent != nullptr ? m_pParent->m_hWnd : nullptr;

    CWindowSpec spec;
    spec.className = "#32770";
    spec.title = tmpl->caption;
    spec.style = tmpl->style;
    spec.exStyle = tmpl->exStyle;
    spec.owner = owner;
    spec.dialog = tmpl;

    m_bEnded = false;
    m_nResult = IDCANCEL;
    if (owner != nullptr) Desktop().EnableWindow(owner, false);
    if (Messages().CreateOwnWindow(*this, spec) == nullptr) {
        if (owner != nullptr) Desktop().EnableWindow(owner, true);
        return -1;
    }
    if (!m_bEnded && (tmpl->style & WS_VISIBLE) == 0) ShowWindow(SW_SHOWNORMAL);

    while (!m_bEnded) {
        if (!PumpMessage()) break;  // the quit message ends every loop; it stays queued
    }

    // The owner gets its input back before the dialog goes, and the activation
    // when the dialog had it (not when the user had switched to another window).
    const bool wasActive = m_hWnd != nullptr && Desktop().ForegroundWindow() == m_hWnd;
    if (owner != nullptr) Desktop().EnableWindow(owner, true);
    if (m_hWnd != nullptr) {
        ShowWindow(SW_HIDE);
        DestroyWindow();
    }
    if (wasActive && owner != nullptr && Desktop().IsVisible(owner)) Desktop().SetForeground(owner);
    return m_nResult;
}

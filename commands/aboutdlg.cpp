#include "commands/aboutdlg.h"

#include "commands/boxes.h"
#include "placement/monitors.h"
#include "platform/framework/api.h"
#include "res/resource.h"

const CMsgMapEntry CAboutDlg::s_messageEntries[] = {
    ON_MESSAGE(WM_LBUTTONDOWN, &CAboutDlg::OnLButtonDown),
    ON_MESSAGE(WM_PAINT, &CAboutDlg::OnPaint),
    ON_MESSAGE(WM_ACTIVATE, &CAboutDlg::OnActivate),
};
DEFINE_MESSAGE_TABLE(CAboutDlg, CDialog)

CAboutDlg::CAboutDlg(CWnd* pParent) : CDialog(IDD_ABOUT, pParent) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const CRect eyes = GetParent()->GetWindowRect();
    const CRect box = GetWindowRect();
    // The rules hold within the monitor the user is looking at: the cursor's.
    const CRect monitor = MonitorOfPoint(GetCursorPos(), GetMonitors());
    const CPoint at = AboutBoxPosition(eyes, monitor, box.Width(), box.Height());
    SetWindowPos(wndTop, at.x, at.y, 0, 0, SWP_NOSIZE);
    return 1;
}

void CAboutDlg::OnLButtonDown(UINT, CPoint) { SendMessage(WM_CLOSE); }

void CAboutDlg::OnPaint() { Default(); }

void CAboutDlg::OnActivate(UINT nState, HWND, BOOL) {
    if (nState == WA_INACTIVE) SendMessage(WM_CLOSE);
}

void ShowAboutBox(CWnd& eyes) {
    CAboutDlg dlg(&eyes);
    dlg.DoModal();
}

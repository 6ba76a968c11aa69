/*
 * Opens the About box modally over the eyes and places it as it initialises, from the eyes'
 * rectangle and the monitor under the cursor. A left click in the box or its loss of activation
 * sends WM_CLOSE.
 */
#include "commands/aboutdlg.h"

#include "eyes/eyesdlg.h"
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

namespace {

// A box that would come nearer the monitor's bottom than this goes above the eyes.
constexpr int32_t kBottomClearance = 20;

}  // namespace

// Sums are done in 64 bits so that extreme coordinates cannot overflow before the clamps. With
// eyes at (500,300)-(535,317), a 200x100 box and a 1920x1080 monitor at the origin, x is 500 + 17
// - 100 = 417 and y is 317; once the eyes' bottom passes 960, y becomes their top minus 100.
CPoint AboutBoxPosition(const CRect& eyes, const CRect& desktop, int32_t w, int32_t h) {
    int64_t x = int64_t{eyes.left} + (int64_t{eyes.right} - eyes.left) / 2 - w / 2;
    if (x < desktop.left) x = desktop.left;
    if (x > int64_t{desktop.right} - w) x = int64_t{desktop.right} - w;
    int64_t y = eyes.bottom;
    if (eyes.bottom > int64_t{desktop.bottom} - h - kBottomClearance) y = int64_t{eyes.top} - h;
    return {static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    const CRect eyes = GetParent()->GetWindowRect();
    const CRect box = GetWindowRect();
    // The rules hold within the monitor the user is looking at: the cursor's.
    const CRect monitor = MonitorOfPoint(GetCursorPos(), GetMonitors());
    const CPoint at = AboutBoxPosition(eyes, monitor, box.Width(), box.Height());
    // SWP_NOSIZE makes the two zeros ignored, so the box keeps its size.
    SetWindowPos(wndTop, at.x, at.y, 0, 0, SWP_NOSIZE);
    return 1;
}

void CAboutDlg::OnLButtonDown(UINT, CPoint) { SendMessage(WM_CLOSE); }

void CAboutDlg::OnPaint() { Default(); }

void CAboutDlg::OnActivate(UINT nState, HWND, BOOL) {
    if (nState == WA_INACTIVE) SendMessage(WM_CLOSE);
}

void CEyesDlg::ShowAbout() {
    CAboutDlg dlg(this);
    dlg.DoModal();
}

#include "eyes/eyesdlg.h"

#include "platform/framework/api.h"
#include "platform/framework/region.h"
#include "res/resource.h"

// The table in the order the window's handlers were always listed in.
const CMsgMapEntry CEyesDlg::s_messageEntries[] = {
    ON_MESSAGE(WM_PAINT, &CEyesDlg::OnPaint),
    ON_MESSAGE(WM_CONTEXTMENU, &CEyesDlg::OnContextMenu),
    ON_MESSAGE(WM_TIMER, &CEyesDlg::OnTimer),
    ON_COMMAND(ID_TOPMOST, &CEyesDlg::ToggleTopMost),
    ON_COMMAND(ID_QUIT, &CEyesDlg::QuitAll),
    ON_MESSAGE(WM_LBUTTONDOWN, &CEyesDlg::OnLButtonDown),
    ON_MESSAGE(WM_MOUSEMOVE, &CEyesDlg::OnMouseMove),
    ON_MESSAGE(WM_LBUTTONUP, &CEyesDlg::OnLButtonUp),
    ON_COMMAND(ID_ABOUT, &CEyesDlg::ShowAbout),
    ON_COMMAND(ID_ABOUT_JP, &CEyesDlg::ShowAbout),
    ON_COMMAND(ID_TOPMOST_JP, &CEyesDlg::ToggleTopMost),
    ON_COMMAND(ID_QUIT_JP, &CEyesDlg::QuitAll),
    ON_MESSAGE(WM_KEYDOWN, &CEyesDlg::OnKeyDown),
    ON_MESSAGE(WM_KEYUP, &CEyesDlg::OnKeyUp),
    ON_COMMAND(ID_LOOK_STARRYNIGHT_JP, &CEyesDlg::OnLookStarryNight),
    ON_COMMAND(ID_LOOK_STAR_JP, &CEyesDlg::OnLookStar),
    ON_COMMAND(ID_LOOK_SALMONPINK_JP, &CEyesDlg::OnLookSalmonPink),
    ON_COMMAND(ID_LOOK_MONOCHROME_JP, &CEyesDlg::OnLookMonochrome),
    ON_COMMAND(ID_LOOK_PINKSNOW_JP, &CEyesDlg::OnLookPinkSnow),
    ON_COMMAND(ID_LOOK_STARRYNIGHT, &CEyesDlg::OnLookStarryNight),
    ON_COMMAND(ID_LOOK_STAR, &CEyesDlg::OnLookStar),
    ON_COMMAND(ID_LOOK_SALMONPINK, &CEyesDlg::OnLookSalmonPink),
    ON_COMMAND(ID_LOOK_MONOCHROME, &CEyesDlg::OnLookMonochrome),
    ON_COMMAND(ID_LOOK_PINKSNOW, &CEyesDlg::OnLookPinkSnow),
    ON_MESSAGE(WM_LBUTTONDBLCLK, &CEyesDlg::OnLButtonDblClk),
    ON_MESSAGE(WM_MOVE, &CEyesDlg::OnMove),
    ON_COMMAND(ID_GOACTIVE, &CEyesDlg::ToggleGoActive),
    ON_COMMAND(ID_GOACTIVE_JP, &CEyesDlg::ToggleGoActive),
    ON_MESSAGE(WM_QUERYDRAGICON, &CEyesDlg::OnQueryDragIcon),
    ON_COMMAND(ID_TASKLIST, &CEyesDlg::ShowTaskList),
    ON_COMMAND(ID_TASKLIST_JP, &CEyesDlg::ShowTaskList),
    ON_MESSAGE(WM_ACTIVATE, &CEyesDlg::OnActivate),
};
DEFINE_MESSAGE_TABLE(CEyesDlg, CDialog)

CEyesDlg::CEyesDlg(CWnd* pParent) : CDialog(IDD_EYES, pParent) {
    LoadMasks();
    ApplyAppearance(PinkSnow);
    m_ptCursor = kStraightAhead;
    m_bMoved = m_bAnimate = m_nBlinkTick = m_bTopMost = 0;
    m_nCloseFrame = m_nOpenFrame = m_nBlinkCount = m_nLookStep = 0;
    m_bDragging = m_bShiftDown = 0;
    m_pPerchWnd = nullptr;
    m_rcPerch = {};
    // Looked up once: the eyes keep naming these windows for their whole run.
    m_pProgmanWnd = FindWindow("Progman", "Program Manager");
    m_pTrayWnd = FindWindow("Shell_TrayWnd", nullptr);
}

// The image slots release their bitmaps with the object.
CEyesDlg::~CEyesDlg() = default;

BOOL CEyesDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    InitMenuLanguage();
    LoadSettings();
    SetTimer(IDT_TICK, TICK_PERIOD_MS);
    ToggleTopMost();
    InitLookPath();
    MakeEyeRegion();
    SetWindowText(LoadString(IDS_EYES_TITLE));
    return TRUE;
}

int CEyesDlg::MakeEyeRegion() {
    CRgn leftEye, rightEye, eyes;
    leftEye.CreateEllipticRgn(0, 0, kRightEyeX, kEyesHeight);
    // The right box reaches one column past the window; the window clips it.
    rightEye.CreateEllipticRgn(kRightEyeX, 0, 2 * kRightEyeX, kEyesHeight);
    if (eyes.CombineRgn(&rightEye, &leftEye, RGN_OR) == RGN_ERROR) {
        AfxMessageBox("Can't make WindowRgn.");
        SendMessage(WM_CLOSE);
    }
    // Strips that round off the bottom of each eye around the pupil centres.
    static constexpr CRect kStrips[] = {{6, 16, 11, 17}, {24, 16, 29, 17}, {4, 15, 13, 16}, {22, 15, 31, 16}};
    for (const CRect& strip : kStrips) {
        CRgn piece, combined;
        piece.CreateRectRgn(strip.left, strip.top, strip.right, strip.bottom);
        combined.CombineRgn(&eyes, &piece, RGN_OR);
        eyes = std::move(combined);
    }
    return SetWindowRgn(std::move(eyes), TRUE);
}

void CEyesDlg::OnPaint() {
    Default();
    m_bMoved = 1;
    m_bAnimate = 1;
    AnimateTick();
}

BOOL CEyesDlg::PreTranslateMessage(CMsg* pMsg) {
    // Neither Enter nor Escape may end the eyes.
    if (pMsg->message == WM_KEYDOWN && (pMsg->wParam == VK_RETURN || pMsg->wParam == VK_ESCAPE)) return TRUE;
    return CDialog::PreTranslateMessage(pMsg);
}

LRESULT CEyesDlg::OnQueryDragIcon() { return Default(); }

// Activation changes nothing for the eyes; the default activation handling is
// left out on purpose.
void CEyesDlg::OnActivate(UINT, HWND, BOOL) {}

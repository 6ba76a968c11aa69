#include "eyes/eyesdlg.h"

#include <array>

#include "commands/menucommands.h"
#include "platform/framework/api.h"
#include "platform/framework/region.h"
#include "res/resource.h"

namespace {

// A command of the context menu: its handler comes from the menu's row.
#define MENU_COMMAND(id) \
    CMsgMapEntry { WM_COMMAND, (id), &RunMenuCommand, MenuCommandName(id) }

// The table in the order the window's handlers were always listed in.
constexpr CMsgMapEntry kListedEntries[] = {
    ON_MESSAGE(WM_PAINT, &CEyesDlg::OnPaint),
    ON_MESSAGE(WM_CONTEXTMENU, &CEyesDlg::OnContextMenu),
    ON_MESSAGE(WM_TIMER, &CEyesDlg::OnTimer),
    MENU_COMMAND(ID_TOPMOST),
    MENU_COMMAND(ID_QUIT),
    ON_MESSAGE(WM_LBUTTONDOWN, &CEyesDlg::OnLButtonDown),
    ON_MESSAGE(WM_MOUSEMOVE, &CEyesDlg::OnMouseMove),
    ON_MESSAGE(WM_LBUTTONUP, &CEyesDlg::OnLButtonUp),
    MENU_COMMAND(ID_ABOUT),
    MENU_COMMAND(ID_ABOUT_JP),
    MENU_COMMAND(ID_TOPMOST_JP),
    MENU_COMMAND(ID_QUIT_JP),
    ON_MESSAGE(WM_KEYDOWN, &CEyesDlg::OnKeyDown),
    ON_MESSAGE(WM_KEYUP, &CEyesDlg::OnKeyUp),
    MENU_COMMAND(ID_LOOK_STARRYNIGHT_JP),
    MENU_COMMAND(ID_LOOK_STAR_JP),
    MENU_COMMAND(ID_LOOK_SALMONPINK_JP),
    MENU_COMMAND(ID_LOOK_MONOCHROME_JP),
    MENU_COMMAND(ID_LOOK_PINKSNOW_JP),
    MENU_COMMAND(ID_LOOK_STARRYNIGHT),
    MENU_COMMAND(ID_LOOK_STAR),
    MENU_COMMAND(ID_LOOK_SALMONPINK),
    MENU_COMMAND(ID_LOOK_MONOCHROME),
    MENU_COMMAND(ID_LOOK_PINKSNOW),
    ON_MESSAGE(WM_LBUTTONDBLCLK, &CEyesDlg::OnLButtonDblClk),
    ON_MESSAGE(WM_MOVE, &CEyesDlg::OnMove),
    MENU_COMMAND(ID_GOACTIVE),
    MENU_COMMAND(ID_GOACTIVE_JP),
    ON_MESSAGE(WM_QUERYDRAGICON, &CEyesDlg::OnQueryDragIcon),
    MENU_COMMAND(ID_TASKLIST),
    MENU_COMMAND(ID_TASKLIST_JP),
    ON_MESSAGE(WM_ACTIVATE, &CEyesDlg::OnActivate),
};
#undef MENU_COMMAND

constexpr bool Listed(UINT id) {
    for (const CMsgMapEntry& e : kListedEntries)
        if (e.message == WM_COMMAND && e.id == id) return true;
    return false;
}

constexpr size_t kUnlistedCommands = [] {
    size_t n = 0;
    for (UINT id : kMenuCommandIds) n += Listed(id) ? 0 : 1;
    return n;
}();

// Then the commands of menu rows the list above does not name yet, in the
// menu's order: a new row needs no entry of its own.
constexpr auto kEntries = [] {
    std::array<CMsgMapEntry, std::size(kListedEntries) + kUnlistedCommands> entries{};
    size_t n = 0;
    for (const CMsgMapEntry& e : kListedEntries) entries[n++] = e;
    for (UINT id : kMenuCommandIds)
        if (!Listed(id)) entries[n++] = {WM_COMMAND, id, &RunMenuCommand, MenuCommandName(id)};
    return entries;
}();

static_assert([] {
    for (const CMsgMapEntry& e : kListedEntries)
        if (e.message == WM_COMMAND && e.name == nullptr) return false;  // an id no menu row sends
    return true;
}());

}  // namespace

const CMessageMap CEyesDlg::s_messageMap{&CDialog::s_messageMap, std::span(kEntries)};
const CMessageMap* CEyesDlg::GetMessageMap() const { return &s_messageMap; }

CEyesDlg::CEyesDlg(CWnd* pParent, CEyesProcess& process) : CDialog(IDD_EYES, pParent), m_process(process) {
    LoadMasks();
    ApplyAppearance(PinkSnow);
    m_ptCursor = kStraightAhead;
    m_bMoved = m_bAnimate = m_nBlinkTick = m_bTopMost = 0;
    m_nCloseFrame = m_nOpenFrame = m_nBlinkCount = m_nLookStep = 0;
    m_bDragging = m_bShiftDown = 0;
    m_pPerchWnd = nullptr;
    m_rcPerch = {};
    // Looked up once: the eyes keep naming these windows for their whole run.
    m_pProgmanWnd = FindShellWindow(ShellWindow::Desktop);
    m_pTrayWnd = FindShellWindow(ShellWindow::Taskbar);
}

CEyesState CEyesDlg::State() const {
    return {m_pTrayWnd,    m_pProgmanWnd, m_bGoActive,     m_pPerchWnd,    m_pForeWnd,   m_rcPerch,
            m_nAppearance, m_bShiftDown,  m_bJapaneseMenu, m_ptGrab,       m_bDragging,  m_ptSaved,
            m_nLookStep,   m_lookPath,    m_ptCursor,      m_ptLastScreen, m_bTopMost,   m_bAnimate,
            m_bMoved,      m_nBlinkTick,  m_nCloseFrame,   m_nOpenFrame,   m_nBlinkCount};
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
    for (const CRect& strip : kEyeBottomStrips) {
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

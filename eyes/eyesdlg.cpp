#include "eyes/eyesdlg.h"

#include <algorithm>
#include <array>

#include "commands/aboutdlg.h"
#include "commands/menucommands.h"
#include "commands/tasklist.h"
#include "platform/framework/api.h"
#include "platform/framework/region.h"
#include "res/resource.h"
#include "settings/settings.h"

namespace {

// The message table's entry for every command the menu sends.
LRESULT RunMenuCommand(CWnd& wnd, WPARAM wParam, LPARAM) {
    RunMenuCommand(static_cast<CEyesDlg&>(wnd), static_cast<UINT>(wParam & 0xFFFF));
    return 0;
}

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

CEyesDlg::CEyesDlg(CWnd* pParent, CEyesProcess& process)
    : CDialog(IDD_EYES, pParent),
      m_process(process),
      m_drawing({*this, process.s_ptLastLook}),
      m_tracking({*this, process.s_nIdleTicks, m_drawing.Blink()}),
      m_placement(*this) {
    LoadMasks();
    ApplyAppearance(PinkSnow);
    // The topics start with the cursor straight ahead, nothing moving, no perch
    // and no drag.
    // Looked up once: the eyes keep naming these windows for their whole run.
    m_pProgmanWnd = FindShellWindow(ShellWindow::Desktop);
    m_pTrayWnd = FindShellWindow(ShellWindow::Taskbar);
}

CEyesState CEyesDlg::State() const {
    const CTrackState t = m_tracking.State();
    const CBlinkState& b = t.blink;
    const CEyesPlacement::CValues p = m_placement.Values();
    return {m_pTrayWnd,       m_pProgmanWnd,      p.m_bGoActive,
            p.m_pPerchWnd,    p.m_pForeWnd,       p.m_rcPerch,
            m_drawing.Look(), m_menu.ShiftDown(), m_menu.JapaneseMenu(),
            p.m_ptGrab,       p.m_bDragging,      t.m_ptSaved,
            t.m_nLookStep,    m_tracking.Path(),  t.m_ptCursor,
            t.m_ptLastScreen, p.m_bTopMost,       b.m_bAnimate,
            b.m_bMoved,       b.m_nBlinkTick,     b.m_nCloseFrame,
            b.m_nOpenFrame,   b.m_nBlinkCount};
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
    m_drawing.Blink().m_bMoved = 1;
    m_drawing.Blink().m_bAnimate = 1;
    AnimateTick();
}

LRESULT CEyesDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Whatever a message does, it finds the state the left-out ticks would have
    // made; the tick handles its own.
    if (message != WM_TIMER) CountTicksLeftOut();
    return CDialog::WindowProc(message, wParam, lParam);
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

// --- The doors ------------------------------------------------------------------

CPoint CEyesDlg::CursorOnScreen() const { return GetCursorPos(); }
CPoint CEyesDlg::ToClient(CPoint screen) const { return ScreenToClient(screen); }
CPoint CEyesDlg::ToScreen(CPoint client) const { return ClientToScreen(client); }
CRect CEyesDlg::WindowRect() const { return GetWindowRect(); }
void CEyesDlg::MoveEyesTo(CPoint corner) { MoveWindow(corner.x, corner.y, kEyesWidth, kEyesHeight, TRUE); }
void CEyesDlg::SetTopMost(bool on) {
    SetWindowPos(on ? wndTopMost : wndNoTopMost, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE);
}
void CEyesDlg::CaptureMouse() { SetCapture(); }

// --- Blink and drawing ------------------------------------------------------------

void CEyesDlg::LoadMasks() { m_drawing.LoadMasks(); }
void CEyesDlg::ApplyAppearance(Appearance look) { m_drawing.ApplyAppearance(look); }
void CEyesDlg::DrawPupilToward(int32_t bx, int32_t by, const CPoint& target) {
    m_drawing.DrawPupilToward(bx, by, target);
}
void CEyesDlg::LookAt(const CPoint& target) { m_drawing.LookAt(target); }
void CEyesDlg::AnimateTick() { m_drawing.AnimateTick(m_tracking.Cursor()); }
void CEyesDlg::DrawCloseFrame(int32_t frame, int32_t x, int32_t y, const CPoint& target) {
    m_drawing.DrawCloseFrame(frame, x, y, target);
}
void CEyesDlg::DrawOpenFrame(int32_t frame, int32_t x, int32_t y, const CPoint& target) {
    m_drawing.DrawOpenFrame(frame, x, y, target);
}
void CEyesDlg::DrawFrame(const CFrame& frame, const CPoint& target) { m_drawing.DrawFrame(frame, target); }

void CEyesDlg::SelectLook(Appearance look) {
    ApplyAppearance(look);
    SaveLookSettings();
}

// --- Tracking and idle --------------------------------------------------------------

void CEyesDlg::OnTimer(UINT) {
    // The ticks left out before this one were still and drew nothing: they count
    // first, as if each had come.
    const UINT leftOut = std::max(TicksLeftOut(IDT_TICK), TicksLeftOutSoFar(IDT_TICK));
    if (leftOut > m_nQuietCounted)
        m_tracking.ApplyQuietTicks(static_cast<int32_t>(leftOut - m_nQuietCounted));
    m_nQuietCounted = 0;
    const CEyesPlacement::CValues placed = m_placement.Values();
    TrackTick();
    if (m_placement.GoActive()) PerchOnActiveWindow();
    RestIfSettled(placed);
    Default();
}

// Settled: no drag, and neither the nudge onto the screen nor the seat moved the
// eyes or changed what placement keeps, so the same desktop gives the same
// nothing next tick. Then the still ticks ahead that draw nothing need not come;
// a movement of the pointer or a change of the desktop brings the tick back.
void CEyesDlg::RestIfSettled(const CEyesPlacement::CValues& placedBefore) {
    if (m_placement.Dragging() || !(m_placement.Values() == placedBefore)) return;
    const CTrackState s = m_tracking.State();
    // A pointer that moved on this tick is likely to move on the next: resting
    // would only have the system wake the eyes early again, every tick.
    if (s.blink.m_bMoved) return;
    // The window moved (or was seated) after the cursor was read: the next tick
    // sees a movement.
    if (s.m_ptLastScreen != m_tracking.ScreenRead()) return;
    const int32_t quiet = QuietTicksAhead(s, m_process.s_ptLastLook, m_tracking.Path(), kMaxQuietTicks);
    if (quiet > 0) RestTimer(IDT_TICK, static_cast<UINT>(quiet));
}

void CEyesDlg::CountTicksLeftOut() {
    if (m_hWnd == nullptr) return;
    const UINT passed = TicksLeftOutSoFar(IDT_TICK);
    if (passed <= m_nQuietCounted) return;
    m_tracking.ApplyQuietTicks(static_cast<int32_t>(passed - m_nQuietCounted));
    m_nQuietCounted = passed;
}

void CEyesDlg::InitLookPath() { m_tracking.InitLookPath(); }

void CEyesDlg::TrackTick() {
    const CTickDraw draw = m_tracking.Track();
    switch (draw.kind) {
        case CTickDraw::Kind::None: break;
        case CTickDraw::Kind::Animate: DrawFrame(draw.frame, draw.target); break;
        case CTickDraw::Kind::LookAt: LookAt(draw.target); break;
    }
    if (!m_placement.Dragging() && !m_placement.GoActive()) KeepOnScreen();
    m_tracking.EndTick();
}

// --- Placement ----------------------------------------------------------------------

void CEyesDlg::OnLButtonDown(UINT, CPoint point) {
    m_placement.StartDrag(point);
    Default();
}

void CEyesDlg::OnMouseMove(UINT, CPoint point) {
    if (!m_placement.DragTo(point)) return;
    Default();
}

void CEyesDlg::OnLButtonUp(UINT, CPoint) {
    m_placement.EndDrag();
    Default();
}

void CEyesDlg::OnMove(int, int) { m_process.m_rcWindow = GetWindowRect(); }

void CEyesDlg::KeepOnScreen() { m_placement.KeepOnScreen(); }
void CEyesDlg::ToggleTopMost() { m_placement.ToggleTopMost(); }

void CEyesDlg::PerchOnActiveWindow() {
    // A seat comes after the tick's own bookkeeping; make the next tick see it.
    if (m_placement.PerchOnActiveWindow({m_pTrayWnd, m_pProgmanWnd})) m_tracking.CountMoveAsMovement();
}

void CEyesDlg::ToggleGoActive() {
    m_placement.ToggleGoActive();
    SaveLookSettings();
}

// --- Settings -----------------------------------------------------------------------

void CEyesDlg::SaveLookSettings() {
    CSettings s;
    s.appearance = m_drawing.Look();
    s.goActive = m_placement.GoActive();
    SaveSettings(s, SettingsGroup::Look);
}

void CEyesDlg::LoadSettings() {
    const CSettings saved = LoadSettingsFile();
    const CStartSettings start = StartSettings(saved, m_drawing.Look(), PositionScale(), GetMonitors());
    ApplyAppearance(start.look);
    if (start.goActive) m_placement.SetGoActive(*start.goActive);
    if (start.corner)
        SetWindowPos(wndTop, start.corner->x, start.corner->y, kEyesWidth, kEyesHeight, SWP_SHOWWINDOW);
    else
        SetWindowPos(wndTop, 0, 0, kEyesWidth, kEyesHeight, SWP_NOMOVE);
}

// --- Commands -----------------------------------------------------------------------

void CEyesDlg::InitMenuLanguage() { m_menu.InitMenuLanguage(m_process.m_bJapanese); }

void CEyesDlg::OnContextMenu(HWND, CPoint point) { ShowContextMenu(point); }

void CEyesDlg::ShowContextMenu(CPoint point) {
    m_menu.ShowContextMenu(point, {m_placement.TopMost(), m_placement.GoActive(), m_drawing.Look()}, *this);
}

void CEyesDlg::OnKeyDown(UINT nChar, UINT, UINT) {
    m_menu.KeyDown(nChar);
    Default();
}

void CEyesDlg::OnKeyUp(UINT, UINT, UINT) {
    m_menu.KeyUp();
    Default();
}

void CEyesDlg::ShowAbout() { ShowAboutBox(*this); }
void CEyesDlg::ShowTaskList() { ShowTaskListWindow(); }

void CEyesDlg::QuitAll() {
    CloseTaskList();
    SendMessage(WM_CLOSE);
}

void CEyesDlg::OnLButtonDblClk(UINT, CPoint) { PressStartButton(); }
void CEyesDlg::PressStartButton() { PressStart(m_pTrayWnd); }
int32_t CEyesDlg::GlideCursorTo(int32_t x, int32_t y, int32_t speed, GlideStepProc step, int32_t user) {
    return GlideCursor(x, y, speed, step, user);
}

// The eyes window: a borderless 35x17 window cut to the shape of two eyes. Its
// state is held by its topics (tracking and idle, blink and drawing, placement,
// the menu), each of which reaches only what its door gives it; the window
// composes them, and its handlers and operations delegate to them. The rest of
// the program and the tests read the state as values (State).
#pragma once

#include <array>
#include <cstdint>

#include "commands/contextmenu.h"
#include "commands/menucommands.h"
#include "commands/startbutton.h"
#include "eyes/decisions.h"
#include "eyes/drawing.h"
#include "eyes/eyesconst.h"
#include "eyes/eyesprocess.h"
#include "eyes/looks.h"
#include "eyes/tracking.h"
#include "placement/placement.h"
#include "platform/framework/dialog.h"

// The eyes window's own state as values, by the members' names.
struct CEyesState {
    HWND m_pTrayWnd = nullptr;
    HWND m_pProgmanWnd = nullptr;
    int32_t m_bGoActive = 1;
    HWND m_pPerchWnd = nullptr;
    HWND m_pForeWnd = nullptr;
    CRect m_rcPerch;
    int32_t m_nAppearance = PinkSnow;
    int32_t m_bShiftDown = 0;
    int32_t m_bJapaneseMenu = 0;
    CPoint m_ptGrab;
    int32_t m_bDragging = 0;
    CPoint m_ptSaved;
    int32_t m_nLookStep = 0;
    LookPath m_lookPath{};
    CPoint m_ptCursor = kStraightAhead;
    CPoint m_ptLastScreen{INT32_MIN, INT32_MIN};
    int32_t m_bTopMost = 0;
    int32_t m_bAnimate = 0;
    int32_t m_bMoved = 0;
    int32_t m_nBlinkTick = 0;
    int32_t m_nCloseFrame = 0;
    int32_t m_nOpenFrame = 0;
    int32_t m_nBlinkCount = 0;
};

class CEyesDlg : public CDialog, public IMenuCommands, private ITrackedWindow, private IPlacedWindow {
public:
    CEyesDlg(CWnd* pParent, CEyesProcess& process);
    ~CEyesDlg() override;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    BOOL PreTranslateMessage(CMsg* pMsg) override;
    BOOL OnInitDialog() override;

    // Shape and start-up.
    int MakeEyeRegion();
    void InitMenuLanguage();
    void LoadSettings();
    void SaveLookSettings();

    // Looks and drawing.
    void LoadMasks();
    void ApplyAppearance(Appearance look);
    // Every picture is drawn toward the target it is given.
    void DrawPupilToward(int32_t bx, int32_t by, const CPoint& target);
    void LookAt(const CPoint& target);
    void AnimateTick();  // one step of the blink, toward the cursor
    void DrawCloseFrame(int32_t frame, int32_t x, int32_t y, const CPoint& target);
    void DrawOpenFrame(int32_t frame, int32_t x, int32_t y, const CPoint& target);
    void DrawFrame(const CFrame& frame, const CPoint& target);

    // The tick.
    void TrackTick();
    void InitLookPath();
    void KeepOnScreen();
    void PerchOnActiveWindow();
    // Resting: the still ticks ahead that draw nothing are left to the system to
    // skip, and the ones it skipped are counted before anything else is handled.
    void RestIfSettled(const CEyesPlacement::CValues& placedBefore);
    // Counts the ticks left out so far as if each had come. Every message
    // handler starts with it; whatever reads the state between ticks from inside
    // the program (a tool's dump) calls it first.
    void CountTicksLeftOut();

    // Commands.
    void ToggleTopMost() override;
    void ToggleGoActive() override;
    void ShowContextMenu(CPoint point);
    void ShowAbout() override;
    void ShowTaskList() override;
    void QuitAll() override;
    void PressStartButton();
    int32_t GlideCursorTo(int32_t x, int32_t y, int32_t speed, GlideStepProc step, int32_t user);

    // Message handlers.
    void OnPaint();
    void OnContextMenu(HWND pWnd, CPoint point);
    void OnTimer(UINT nIDEvent);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnKeyDown(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnKeyUp(UINT nChar, UINT nRepCnt, UINT nFlags);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnMove(int x, int y);
    LRESULT OnQueryDragIcon();
    void OnActivate(UINT nState, HWND pWndOther, BOOL bMinimized);
    // The command of every look: ApplyAppearance, then SaveLookSettings.
    void SelectLook(Appearance look) override;

    // What the window's state holds now, as values: for tests, tools and checks,
    // which look and never touch. Between ticks, after CountTicksLeftOut.
    CEyesState State() const;
    const EyeImageSet& Images() const { return m_drawing.Images(); }

    DECLARE_MESSAGE_TABLE()

private:
    // The doors the topics reach the window through.
    CPoint CursorOnScreen() const override;
    CPoint ToClient(CPoint screen) const override;
    CPoint ToScreen(CPoint client) const override;
    CRect WindowRect() const override;
    void MoveEyesTo(CPoint corner) override;
    void SetTopMost(bool on) override;
    void CaptureMouse() override;

    // The process's share of the state, which the application object holds.
    CEyesProcess& m_process;

    // The shell's windows, looked up once: the eyes keep naming them for their whole run.
    HWND m_pTrayWnd = nullptr;
    HWND m_pProgmanWnd = nullptr;

    // The topics, each with its part of the state.
    CEyesDrawing m_drawing;
    CEyesTracking m_tracking;
    CEyesPlacement m_placement;
    CEyesMenu m_menu;

    // Of the ticks left out since the last WM_TIMER, how many are counted already.
    UINT m_nQuietCounted = 0;
};

// The eyes window: a borderless 35x17 window cut to the shape of two eyes, and
// all of its state, which is its own: the rest of the program and the tests
// read it as values (State) and change it only through the window's handlers
// and operations.
#pragma once

#include <array>
#include <cstdint>

#include "eyes/decisions.h"
#include "eyes/eyesconst.h"
#include "eyes/eyesprocess.h"
#include "eyes/looks.h"
#include "platform/framework/bitmap.h"
#include "platform/framework/dialog.h"

// The images every picture of the eyes is drawn from, in declaration order.
struct EyeImageSet {
    CBitmap m_bmMask1;
    CBitmap m_bmFrame1;
    CBitmap m_bmMask2;
    CBitmap m_bmFrame2;
    CBitmap m_bmMask3;
    CBitmap m_bmFrame3;
    CBitmap m_bmShut;
    CBitmap m_bmOpen;
    CBitmap m_bmPupil;
    CBitmap m_bmLidShut;
    CBitmap m_bmLid1;
    CBitmap m_bmLid2;
    CBitmap m_bmLid3;
};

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

// A function the cursor glide calls after every move: nonzero goes on, 0 stops.
using GlideStepProc = int32_t (*)(int32_t x, int32_t y, int32_t user);

class CEyesDlg : public CDialog, private EyeImageSet {
public:
    CEyesDlg(CWnd* pParent, CEyesProcess& process);
    ~CEyesDlg() override;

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

    // Commands.
    void ToggleTopMost();
    void ToggleGoActive();
    void ShowContextMenu(CPoint point);
    void ShowAbout();
    void ShowTaskList();
    void QuitAll();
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
    void SelectLook(Appearance look);

    // What the window's state holds now, as values: for tests, tools and checks,
    // which look and never touch.
    CEyesState State() const;
    const EyeImageSet& Images() const { return *this; }

    DECLARE_MESSAGE_TABLE()

private:
    // The state the pure decisions take and give back.
    CBlinkState BlinkState() const;
    void SetBlinkState(const CBlinkState& s);
    CTrackState TrackState() const;
    void SetTrackState(const CTrackState& s);

    // The process's share of the state, which the application object holds.
    CEyesProcess& m_process;

    // State, in declaration order.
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

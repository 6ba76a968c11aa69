// The eyes window: a borderless 35x17 window cut to the shape of two eyes, and
// all of its state.
#pragma once

#include <array>
#include <cstdint>

#include "eyes/eyesconst.h"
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

using LookPath = std::array<CPoint, kLookPathLength>;

// A function the cursor glide calls after every move: nonzero goes on, 0 stops.
using GlideStepProc = int32_t (*)(int32_t x, int32_t y, int32_t user);

class CEyesDlg : public CDialog, public EyeImageSet {
public:
    explicit CEyesDlg(CWnd* pParent);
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
    void DrawPupilToward(int32_t bx, int32_t by, const CPoint& target);
    void DrawPupil(int32_t bx, int32_t by);
    void LookAt(const CPoint& target);
    void AnimateTick();
    void DrawCloseFrame(int32_t x, int32_t y);
    void DrawOpenFrame(int32_t x, int32_t y);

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
    void OnLookStarryNight();
    void OnLookStar();
    void OnLookSalmonPink();
    void OnLookMonochrome();
    void OnLookPinkSnow();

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

    DECLARE_MESSAGE_TABLE()

    void SelectLook(Appearance look);
};

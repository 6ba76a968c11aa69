// Blink and drawing: the thirteen images, the look they hold, and the blink
// cycle. It draws on the one window it is given and keeps the point of the
// latest look-around drawing where the process keeps it; nothing else.
#pragma once

#include <cstdint>

#include "eyes/decisions.h"
#include "eyes/eyesconst.h"
#include "eyes/looks.h"
#include "platform/framework/bitmap.h"
#include "platform/framework/surface.h"
#include "platform/framework/types.h"

class CWnd;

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

// What the drawing reaches: the window it draws on, and the process's last
// look point (s_ptLastLook), which outlives the window.
struct CDrawingDoor {
    CWnd& canvas;
    CPoint& s_ptLastLook;
};

class CEyesDrawing {
public:
    explicit CEyesDrawing(CDrawingDoor door) : m_door(door) {}

    void LoadMasks();
    void ApplyAppearance(Appearance look);
    // Every picture is drawn toward the target it is given.
    void DrawPupilToward(int32_t bx, int32_t by, const CPoint& target);
    void LookAt(const CPoint& target);
    void AnimateTick(const CPoint& target);  // one step of the blink
    void DrawCloseFrame(int32_t frame, int32_t x, int32_t y, const CPoint& target);
    void DrawOpenFrame(int32_t frame, int32_t x, int32_t y, const CPoint& target);
    void DrawFrame(const CFrame& frame, const CPoint& target);

    const EyeImageSet& Images() const { return m_images; }
    int32_t Look() const { return m_nAppearance; }
    // The blink cycle, which the tick drives and the paint wakes.
    CBlinkState& Blink() { return m_blink; }
    const CBlinkState& Blink() const { return m_blink; }

private:
    // Where a box's pupil goes; false when it has no place (nothing to draw).
    static bool PupilPlace(int32_t bx, int32_t by, const CPoint& target, CPoint& corner);
    void PutPupil(CSurface& s, CPoint corner) const;
    void DrawPupils(CSurface& s, int32_t x, int32_t y, const CPoint& target);
    void ComposeLidFrame(CSurface& s, int32_t x, int32_t y, const CPoint& target, const CBitmap& frame,
                         const CBitmap& mask, const CBitmap& lid);
    void ComposeOpen(CSurface& s, int32_t x, int32_t y, const CPoint& target);

    // The open frame last drawn at the window's corner: the picture as it was
    // left then, and the pupils' squares (their top-left corners).
    struct COpenDrawn {
        bool bValid = false;
        CSurfaceStamp stamp;
        CPoint left;
        CPoint right;
    };

    CDrawingDoor m_door;
    COpenDrawn m_open;
    EyeImageSet m_images;
    int32_t m_nAppearance = PinkSnow;
    // m_bAnimate, m_bMoved, m_nBlinkTick, m_nCloseFrame, m_nOpenFrame, m_nBlinkCount
    CBlinkState m_blink;
};

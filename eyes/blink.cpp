/*
 * Draws the pictures of the two eyes and moves the blink on by one step per AnimateTick. The blink
 * members travel to BlinkStep and back as one CBlinkState value, and the frame it returns goes
 * through DrawFrame to the closing or opening pictures at the window's corner. Each picture is
 * built up on the window's client surface from images and pupils, so the order of the blits
 * decides what covers what.
 */
#include <cstdint>

#include "eyes/eyesconst.h"
#include "eyes/eyesdlg.h"

namespace {

// The left pupil, then the right one, whose eye box lies kRightEyeX columns on.
// A frame placed so far right that the right box has no 32-bit column would have
// that pupil far outside the window: it is left out rather than computed with an
// overflow.
void DrawPupils(CEyesDlg& dlg, int32_t x, int32_t y, const CPoint& target) {
    dlg.DrawPupilToward(x, y, target);
    if (x <= INT32_MAX - kRightEyeX) dlg.DrawPupilToward(x + kRightEyeX, y, target);
}

// One lid frame: the frame image, both pupils, the mask, then the overlay.
void ComposeLidFrame(CEyesDlg& dlg, CSurface& s, int32_t x, int32_t y, const CPoint& target,
                     const CBitmap& frame, const CBitmap& mask, const CBitmap& lid) {
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, frame.Surface(), 0, 0, SRCCOPY);
    DrawPupils(dlg, x, y, target);
    // MERGEPAINT ORs the inverted mask into the picture: black mask pixels turn white, white ones
    // keep the frame and pupils. The SRCINVERT after it XORs the lid in, so black lid pixels
    // change nothing. The pupils must be down before both, or the lid would not cover them.
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, mask.Surface(), 0, 0, MERGEPAINT);
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, lid.Surface(), 0, 0, SRCINVERT);
}

void ComposeOpen(CEyesDlg& dlg, CSurface& s, int32_t x, int32_t y, const CPoint& target,
                 const CBitmap& open) {
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, open.Surface(), 0, 0, SRCCOPY);
    DrawPupils(dlg, x, y, target);
}

}  // namespace

void CEyesDlg::DrawCloseFrame(int32_t frame, int32_t x, int32_t y, const CPoint& target) {
    if (frame < 0 || frame >= kClosingFrames) return;
    CClientDC dc(this);
    CSurface& s = dc.Surface();
    switch (frame) {
        case 0: ComposeOpen(*this, s, x, y, target, m_bmOpen); break;
        case 1: ComposeLidFrame(*this, s, x, y, target, m_bmFrame1, m_bmMask1, m_bmLid1); break;
        case 2: ComposeLidFrame(*this, s, x, y, target, m_bmFrame2, m_bmMask2, m_bmLid2); break;
        case 3: ComposeLidFrame(*this, s, x, y, target, m_bmFrame3, m_bmMask3, m_bmLid3); break;
        // The shut eyes have no pupils, so target plays no part here.
        case 4:
            BitBlt(s, x, y, kEyesWidth, kEyesHeight, m_bmShut.Surface(), 0, 0, SRCCOPY);
            BitBlt(s, x, y, kEyesWidth, kEyesHeight, m_bmLidShut.Surface(), 0, 0, SRCINVERT);
            break;
    }
}

// Runs the closing pictures backwards: opening frame n shows closing frame 3 - n, so 0 gives the
// third lid and 3 the open eyes. A number outside 0 to 3 draws nothing.
void CEyesDlg::DrawOpenFrame(int32_t frame, int32_t x, int32_t y, const CPoint& target) {
    if (frame < 0 || frame >= kOpeningFrames) return;
    CClientDC dc(this);
    CSurface& s = dc.Surface();
    switch (frame) {
        case 0: ComposeLidFrame(*this, s, x, y, target, m_bmFrame3, m_bmMask3, m_bmLid3); break;
        case 1: ComposeLidFrame(*this, s, x, y, target, m_bmFrame2, m_bmMask2, m_bmLid2); break;
        case 2: ComposeLidFrame(*this, s, x, y, target, m_bmFrame1, m_bmMask1, m_bmLid1); break;
        case 3: ComposeOpen(*this, s, x, y, target, m_bmOpen); break;
    }
}

void CEyesDlg::DrawFrame(const CFrame& frame, const CPoint& target) {
    switch (frame.kind) {
        case CFrame::Kind::None: break;
        case CFrame::Kind::Closing: DrawCloseFrame(frame.n, 0, 0, target); break;
        case CFrame::Kind::Opening: DrawOpenFrame(frame.n, 0, 0, target); break;
        case CFrame::Kind::Open: {
            CClientDC dc(this);
            ComposeOpen(*this, dc.Surface(), 0, 0, target, m_bmOpen);
            break;
        }
    }
}

CBlinkState CEyesDlg::BlinkState() const {
    // Filled by position: the order must match CBlinkState's declaration, and since all six are
    // int32_t a swap would still compile.
    return {m_bAnimate, m_bMoved, m_nBlinkTick, m_nCloseFrame, m_nOpenFrame, m_nBlinkCount};
}

void CEyesDlg::SetBlinkState(const CBlinkState& s) {
    m_bAnimate = s.m_bAnimate;
    m_bMoved = s.m_bMoved;
    m_nBlinkTick = s.m_nBlinkTick;
    m_nCloseFrame = s.m_nCloseFrame;
    m_nOpenFrame = s.m_nOpenFrame;
    m_nBlinkCount = s.m_nBlinkCount;
}

void CEyesDlg::AnimateTick() {
    const CBlinkStep step = BlinkStep(BlinkState());
    // The cycle is stored already advanced, while step.draw is the frame for the position it has
    // just left.
    SetBlinkState(step.next);
    DrawFrame(step.draw, m_ptCursor);
}

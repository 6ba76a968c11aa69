// Blink and drawing: the frames of the blink, the pupils, and the look-around.
#include "eyes/drawing.h"

#include <cstdint>

#include "eyes/eyesconst.h"
#include "eyes/pupil.h"
#include "platform/framework/wnd.h"

// The left pupil, then the right one, whose eye box lies kRightEyeX columns on.
// A frame placed so far right that the right box has no 32-bit column would have
// that pupil far outside the window: it is left out rather than computed with an
// overflow.
void CEyesDrawing::DrawPupils(CSurface& s, int32_t x, int32_t y, const CPoint& target) {
    CPoint corner;
    if (PupilPlace(x, y, target, corner)) PutPupil(s, corner);
    if (x <= INT32_MAX - kRightEyeX && PupilPlace(x + kRightEyeX, y, target, corner)) PutPupil(s, corner);
}

// One lid frame: the frame image, both pupils, the mask, then the overlay.
void CEyesDrawing::ComposeLidFrame(CSurface& s, int32_t x, int32_t y, const CPoint& target,
                                   const CBitmap& frame, const CBitmap& mask, const CBitmap& lid) {
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, frame.Surface(), 0, 0, SRCCOPY);
    DrawPupils(s, x, y, target);
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, mask.Surface(), 0, 0, MERGEPAINT);
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, lid.Surface(), 0, 0, SRCINVERT);
}

// The open image and both pupils. While the pointer moves this is drawn every
// tick at the window's corner: over the open frame drawn there last, if nothing
// has written on the picture since, only the two pupils' squares change. The
// open image goes back under the old ones and the new ones are drawn, which
// leaves the picture drawing it whole would give.
void CEyesDrawing::ComposeOpen(CSurface& s, int32_t x, int32_t y, const CPoint& target) {
    const CSurface& open = m_images.m_bmOpen.Surface();
    if (x != 0 || y != 0) {
        BitBlt(s, x, y, kEyesWidth, kEyesHeight, open, 0, 0, SRCCOPY);
        DrawPupils(s, x, y, target);
        return;
    }
    // At the corner both boxes have a place.
    CPoint left, right;
    PupilPlace(0, 0, target, left);
    PupilPlace(kRightEyeX, 0, target, right);
    if (m_open.bValid && m_open.stamp == s.Stamp()) {
        if (left == m_open.left && right == m_open.right) return;
        for (const CPoint& p : {m_open.left, m_open.right})
            BitBlt(s, p.x, p.y, kPupilSize, kPupilSize, open, p.x, p.y, SRCCOPY);
    } else {
        BitBlt(s, 0, 0, kEyesWidth, kEyesHeight, open, 0, 0, SRCCOPY);
    }
    PutPupil(s, left);
    PutPupil(s, right);
    m_open = {true, s.Stamp(), left, right};
}

void CEyesDrawing::DrawCloseFrame(int32_t frame, int32_t x, int32_t y, const CPoint& target) {
    if (frame < 0 || frame >= kClosingFrames) return;
    CClientDC dc(&m_door.canvas);
    CSurface& s = dc.Surface();
    const EyeImageSet& i = m_images;
    switch (frame) {
        case 0: ComposeOpen(s, x, y, target); break;
        case 1: ComposeLidFrame(s, x, y, target, i.m_bmFrame1, i.m_bmMask1, i.m_bmLid1); break;
        case 2: ComposeLidFrame(s, x, y, target, i.m_bmFrame2, i.m_bmMask2, i.m_bmLid2); break;
        case 3: ComposeLidFrame(s, x, y, target, i.m_bmFrame3, i.m_bmMask3, i.m_bmLid3); break;
        case 4:
            BitBlt(s, x, y, kEyesWidth, kEyesHeight, i.m_bmShut.Surface(), 0, 0, SRCCOPY);
            BitBlt(s, x, y, kEyesWidth, kEyesHeight, i.m_bmLidShut.Surface(), 0, 0, SRCINVERT);
            break;
    }
}

void CEyesDrawing::DrawOpenFrame(int32_t frame, int32_t x, int32_t y, const CPoint& target) {
    if (frame < 0 || frame >= kOpeningFrames) return;
    CClientDC dc(&m_door.canvas);
    CSurface& s = dc.Surface();
    const EyeImageSet& i = m_images;
    switch (frame) {
        case 0: ComposeLidFrame(s, x, y, target, i.m_bmFrame3, i.m_bmMask3, i.m_bmLid3); break;
        case 1: ComposeLidFrame(s, x, y, target, i.m_bmFrame2, i.m_bmMask2, i.m_bmLid2); break;
        case 2: ComposeLidFrame(s, x, y, target, i.m_bmFrame1, i.m_bmMask1, i.m_bmLid1); break;
        case 3: ComposeOpen(s, x, y, target); break;
    }
}

void CEyesDrawing::DrawFrame(const CFrame& frame, const CPoint& target) {
    switch (frame.kind) {
        case CFrame::Kind::None: break;
        case CFrame::Kind::Closing: DrawCloseFrame(frame.n, 0, 0, target); break;
        case CFrame::Kind::Opening: DrawOpenFrame(frame.n, 0, 0, target); break;
        case CFrame::Kind::Open: {
            CClientDC dc(&m_door.canvas);
            ComposeOpen(dc.Surface(), 0, 0, target);
            break;
        }
    }
}

void CEyesDrawing::AnimateTick(const CPoint& target) {
    const CBlinkStep step = BlinkStep(m_blink);
    m_blink = step.next;
    DrawFrame(step.draw, target);
}

bool CEyesDrawing::PupilPlace(int32_t bx, int32_t by, const CPoint& target, CPoint& corner) {
    // A box so far right or down that its pupil has no 32-bit place lies far
    // outside the window: there is nothing to draw.
    constexpr int32_t kFarthest = INT32_MAX - kEyeCentreOffset - kPupilReach - kPupilSize / 2;
    if (bx > kFarthest || by > kFarthest) return false;
    const CPoint c = PupilCentre({bx + kEyeCentreOffset, by + kEyeCentreOffset}, target);
    corner = {c.x - kPupilSize / 2, c.y - kPupilSize / 2};
    return true;
}

void CEyesDrawing::PutPupil(CSurface& s, CPoint corner) const {
    BitBlt(s, corner.x, corner.y, kPupilSize, kPupilSize, m_images.m_bmPupil.Surface(), 0, 0, SRCCOPY);
}

void CEyesDrawing::DrawPupilToward(int32_t bx, int32_t by, const CPoint& target) {
    CPoint corner;
    if (!PupilPlace(bx, by, target, corner)) return;
    CClientDC dc(&m_door.canvas);
    PutPupil(dc.Surface(), corner);
}

void CEyesDrawing::LookAt(const CPoint& target) {
    if (target.x == m_door.s_ptLastLook.x && target.y == m_door.s_ptLastLook.y) return;
    CClientDC dc(&m_door.canvas);
    ComposeOpen(dc.Surface(), 0, 0, target);
    m_door.s_ptLastLook = target;
}

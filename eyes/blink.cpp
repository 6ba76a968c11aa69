#include <cstdint>

#include "eyes/eyesconst.h"
#include "eyes/eyesdlg.h"

namespace {

// The left pupil, then the right one, whose eye box lies kRightEyeX columns on.
// A frame placed so far right that the right box has no 32-bit column would have
// that pupil far outside the window: it is left out rather than computed with an
// overflow.
void DrawPupils(CEyesDlg& dlg, int32_t x, int32_t y) {
    dlg.DrawPupil(x, y);
    if (x <= INT32_MAX - kRightEyeX) dlg.DrawPupil(x + kRightEyeX, y);
}

// One lid frame: the frame image, both pupils, the mask, then the overlay.
void ComposeLidFrame(CEyesDlg& dlg, CSurface& s, int32_t x, int32_t y, const CBitmap& frame,
                     const CBitmap& mask, const CBitmap& lid) {
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, frame.Surface(), 0, 0, SRCCOPY);
    DrawPupils(dlg, x, y);
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, mask.Surface(), 0, 0, MERGEPAINT);
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, lid.Surface(), 0, 0, SRCINVERT);
}

void ComposeOpen(CEyesDlg& dlg, CSurface& s, int32_t x, int32_t y) {
    BitBlt(s, x, y, kEyesWidth, kEyesHeight, dlg.m_bmOpen.Surface(), 0, 0, SRCCOPY);
    DrawPupils(dlg, x, y);
}

}  // namespace

void CEyesDlg::DrawCloseFrame(int32_t x, int32_t y) {
    if (m_nCloseFrame < 0 || m_nCloseFrame >= kClosingFrames) return;
    CClientDC dc(this);
    CSurface& s = dc.Surface();
    switch (m_nCloseFrame) {
        case 0: ComposeOpen(*this, s, x, y); break;
        case 1: ComposeLidFrame(*this, s, x, y, m_bmFrame1, m_bmMask1, m_bmLid1); break;
        case 2: ComposeLidFrame(*this, s, x, y, m_bmFrame2, m_bmMask2, m_bmLid2); break;
        case 3: ComposeLidFrame(*this, s, x, y, m_bmFrame3, m_bmMask3, m_bmLid3); break;
        case 4:
            BitBlt(s, x, y, kEyesWidth, kEyesHeight, m_bmShut.Surface(), 0, 0, SRCCOPY);
            BitBlt(s, x, y, kEyesWidth, kEyesHeight, m_bmLidShut.Surface(), 0, 0, SRCINVERT);
            break;
    }
}

void CEyesDlg::DrawOpenFrame(int32_t x, int32_t y) {
    if (m_nOpenFrame < 0 || m_nOpenFrame >= kOpeningFrames) return;
    CClientDC dc(this);
    CSurface& s = dc.Surface();
    switch (m_nOpenFrame) {
        case 0: ComposeLidFrame(*this, s, x, y, m_bmFrame3, m_bmMask3, m_bmLid3); break;
        case 1: ComposeLidFrame(*this, s, x, y, m_bmFrame2, m_bmMask2, m_bmLid2); break;
        case 2: ComposeLidFrame(*this, s, x, y, m_bmFrame1, m_bmMask1, m_bmLid1); break;
        case 3: ComposeOpen(*this, s, x, y); break;
    }
}

void CEyesDlg::AnimateTick() {
    if (!m_bAnimate) return;
    const int32_t t = m_nBlinkTick;
    if (t >= 0 && t <= kLastClosingTick) {
        DrawCloseFrame(0, 0);
        if (++m_nCloseFrame >= kClosingFrames) {
            m_nCloseFrame = 0;
            if (++m_nBlinkCount >= kBlinksToSleep) {
                m_nBlinkCount = 0;
                m_bAnimate = 0;  // asleep
            }
        }
    } else if (t > kLastClosingTick && t <= kLastOpeningTick) {
        DrawOpenFrame(0, 0);
        if (++m_nOpenFrame >= kOpeningFrames) m_nOpenFrame = 0;
    } else if (m_bMoved) {
        CClientDC dc(this);
        ComposeOpen(*this, dc.Surface(), 0, 0);
    }
    if (++m_nBlinkTick >= kBlinkPeriod) m_nBlinkTick = 0;
}

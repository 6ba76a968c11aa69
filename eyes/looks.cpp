/*
 * Loads the bitmaps the eyes are drawn from: the lid masks, which all looks share, and the image
 * set of one look, replaced as a whole when the look changes.
 */
#include "eyes/drawing.h"

namespace {

void Reload(CBitmap& slot, int id) {
    slot.DeleteObject();
    slot.LoadBitmap(id);
}

}  // namespace

void CEyesDrawing::LoadMasks() {
    m_images.m_bmMask1.LoadBitmap(kLidMasks[0]);
    m_images.m_bmMask2.LoadBitmap(kLidMasks[1]);
    m_images.m_bmMask3.LoadBitmap(kLidMasks[2]);
}

void CEyesDrawing::ApplyAppearance(Appearance look) {
    // Checked before kLooks is indexed: a number such as 5, past the last row, leaves the present
    // look and images untouched.
    if (!IsLook(look)) return;
    const CLookImages& images = kLooks[look].images;
    Reload(m_images.m_bmLid1, images.lids[0]);
    Reload(m_images.m_bmLid2, images.lids[1]);
    Reload(m_images.m_bmLid3, images.lids[2]);
    Reload(m_images.m_bmLidShut, images.lidShut);
    Reload(m_images.m_bmFrame1, images.frames[0]);
    Reload(m_images.m_bmFrame2, images.frames[1]);
    Reload(m_images.m_bmFrame3, images.frames[2]);
    Reload(m_images.m_bmShut, images.shut);
    Reload(m_images.m_bmOpen, images.open);
    Reload(m_images.m_bmPupil, images.pupil);
    m_nAppearance = look;
    m_open.bValid = false;  // composed from the former look's images
}

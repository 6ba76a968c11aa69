#include "eyes/eyesdlg.h"

namespace {

void Reload(CBitmap& slot, int id) {
    slot.DeleteObject();
    slot.LoadBitmap(id);
}

}  // namespace

void CEyesDlg::LoadMasks() {
    m_bmMask1.LoadBitmap(kLidMasks[0]);
    m_bmMask2.LoadBitmap(kLidMasks[1]);
    m_bmMask3.LoadBitmap(kLidMasks[2]);
}

void CEyesDlg::ApplyAppearance(Appearance look) {
    if (!IsLook(look)) return;
    const CLookImages& images = kLooks[look].images;
    Reload(m_bmLid1, images.lids[0]);
    Reload(m_bmLid2, images.lids[1]);
    Reload(m_bmLid3, images.lids[2]);
    Reload(m_bmLidShut, images.lidShut);
    Reload(m_bmFrame1, images.frames[0]);
    Reload(m_bmFrame2, images.frames[1]);
    Reload(m_bmFrame3, images.frames[2]);
    Reload(m_bmShut, images.shut);
    Reload(m_bmOpen, images.open);
    Reload(m_bmPupil, images.pupil);
    m_nAppearance = look;
}

void CEyesDlg::SelectLook(Appearance look) {
    ApplyAppearance(look);
    SaveLookSettings();
}

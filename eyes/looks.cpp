#include "eyes/eyesdlg.h"

namespace {

// The images of one look, by resource number.
struct LookImages {
    int open, frame1, frame2, frame3, shut;
    int lid1, lid2, lid3, lidShut;
    int pupil;
};

constexpr LookImages kLooks[] = {
    /* StarryNight */ {138, 130, 133, 135, 137, 178, 179, 180, 181, 151},
    /* Star        */ {138, 130, 133, 135, 137, 186, 187, 185, 184, 140},
    /* SalmonPink  */ {166, 199, 198, 197, 196, 169, 170, 171, 173, 175},
    /* Monochrome  */ {150, 145, 146, 148, 149, 172, 172, 172, 172, 139},
    /* PinkSnow    */ {138, 130, 133, 135, 137, 172, 172, 172, 172, 141},
};

void Reload(CBitmap& slot, int id) {
    slot.DeleteObject();
    slot.LoadBitmap(id);
}

}  // namespace

void CEyesDlg::LoadMasks() {
    m_bmMask1.LoadBitmap(129);
    m_bmMask2.LoadBitmap(132);
    m_bmMask3.LoadBitmap(134);
}

void CEyesDlg::ApplyAppearance(Appearance look) {
    if (look < StarryNight || look > PinkSnow) return;
    const LookImages& images = kLooks[look];
    Reload(m_bmLid1, images.lid1);
    Reload(m_bmLid2, images.lid2);
    Reload(m_bmLid3, images.lid3);
    Reload(m_bmLidShut, images.lidShut);
    Reload(m_bmFrame1, images.frame1);
    Reload(m_bmFrame2, images.frame2);
    Reload(m_bmFrame3, images.frame3);
    Reload(m_bmShut, images.shut);
    Reload(m_bmOpen, images.open);
    Reload(m_bmPupil, images.pupil);
    m_nAppearance = look;
}

void CEyesDlg::SelectLook(Appearance look) {
    ApplyAppearance(look);
    SaveLookSettings();
}

void CEyesDlg::OnLookStarryNight() { SelectLook(StarryNight); }
void CEyesDlg::OnLookStar() { SelectLook(Star); }
void CEyesDlg::OnLookSalmonPink() { SelectLook(SalmonPink); }
void CEyesDlg::OnLookMonochrome() { SelectLook(Monochrome); }
void CEyesDlg::OnLookPinkSnow() { SelectLook(PinkSnow); }

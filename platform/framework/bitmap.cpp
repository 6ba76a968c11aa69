/*
 * Loads image resources into CBitmap objects, which only point at pixels that the process context
 * owns, so copying or emptying a bitmap leaves the shared image alone.
 */
#include "platform/framework/bitmap.h"

#include <memory>

#include "platform/framework/context.h"
#include "platform/framework/resources.h"
#include "platform/framework/xpm.h"

namespace {

// Images are decoded once per process and shared by every CBitmap that loads them.
const CSurface* DecodedImage(const CImageResource& res) {
    auto& slot = AfxGetContext()->m_images[res.id];
    if (!slot) {
        auto image = std::make_unique<CSurface>();
        // A failed decode leaves the slot empty, so the next load tries again.
        if (!DecodeXpm(res.xpm, *image)) return nullptr;
        slot = std::move(image);
    }
    return slot.get();
}

const CSurface& EmptySurface() {
    static const CSurface empty;
    return empty;
}

}  // namespace

BOOL CBitmap::LoadBitmap(int id) {
    // Emptied first, so that a failed load does not leave the previous image behind.
    DeleteObject();
    const CImageResource* res = AfxResources().Image(id);
    if (res == nullptr) return FALSE;
    m_pImage = DecodedImage(*res);
    if (m_pImage == nullptr) return FALSE;
    m_nId = id;
    m_nDepth = res->nDepth;
    return TRUE;
}

void CBitmap::DeleteObject() {
    m_pImage = nullptr;
    m_nId = 0;
    m_nDepth = 0;
}

const CSurface& CBitmap::Surface() const { return m_pImage != nullptr ? *m_pImage : EmptySurface(); }

// Images of the program's resources.
#pragma once

#include "platform/framework/surface.h"

class CBitmap {
public:
    // Loads image resource id; FALSE (and empty) when there is none.
    BOOL LoadBitmap(int id);
    void DeleteObject();
    bool IsLoaded() const { return m_pImage != nullptr; }
    int ResourceId() const { return m_nId; }
    int Depth() const { return m_nDepth; }  // 16 or 256 colours
    // The pixels; an empty surface when nothing is loaded.
    const CSurface& Surface() const;

private:
    const CSurface* m_pImage = nullptr;  // decoded once per process, shared
    int m_nId = 0;
    int m_nDepth = 0;
};

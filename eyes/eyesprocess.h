// What the eyes keep once per process, beside their window: the application
// object holds it and hands it to the eyes window when it makes it, so the eyes
// write it through that door instead of reaching up for the application.
#pragma once

#include <cstdint>

#include "platform/framework/types.h"

struct CEyesProcess {
    int32_t m_bJapanese = 0;  // the user's locale is Japanese; the menu starts in Japanese
    CRect m_rcWindow;         // the eyes' latest place, saved at the end
    // Ticks since the cursor last moved, and the point of the latest LookAt drawing.
    int32_t s_nIdleTicks = 0;
    CPoint s_ptLastLook{0, 0};
};

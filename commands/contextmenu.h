// The right-click menu and its language: English or Japanese, switched with
// Shift+C. It shows the menu for the window that takes its commands, marked
// from the values it is given.
#pragma once

#include <cstdint>

#include "commands/menucommands.h"
#include "platform/framework/types.h"

class CWnd;

class CEyesMenu {
public:
    void InitMenuLanguage(int32_t japanese) { m_bJapaneseMenu = japanese; }
    void ShowContextMenu(CPoint point, const CMenuState& state, CWnd& owner);
    void KeyDown(UINT nChar);
    void KeyUp() { m_bShiftDown = 0; }

    int32_t ShiftDown() const { return m_bShiftDown; }
    int32_t JapaneseMenu() const { return m_bJapaneseMenu; }

private:
    int32_t m_bShiftDown = 0;
    int32_t m_bJapaneseMenu = 0;
};

// The eyes window's message table, entry by entry, in its order.
#include <gtest/gtest.h>

#include "eyes/eyesdlg.h"

namespace {

struct Expected {
    UINT message;
    UINT id;
    LRESULT (*invoke)(CWnd&, WPARAM, LPARAM);
};

template <auto F>
constexpr auto Handler = &msgmap::Thunk<F>::Invoke;

const Expected kTable[] = {
    {WM_PAINT, 0, Handler<&CEyesDlg::OnPaint>},
    {WM_CONTEXTMENU, 0, Handler<&CEyesDlg::OnContextMenu>},
    {WM_TIMER, 0, Handler<&CEyesDlg::OnTimer>},
    {WM_COMMAND, 32773, Handler<&CEyesDlg::ToggleTopMost>},
    {WM_COMMAND, 32772, Handler<&CEyesDlg::QuitAll>},
    {WM_LBUTTONDOWN, 0, Handler<&CEyesDlg::OnLButtonDown>},
    {WM_MOUSEMOVE, 0, Handler<&CEyesDlg::OnMouseMove>},
    {WM_LBUTTONUP, 0, Handler<&CEyesDlg::OnLButtonUp>},
    {WM_COMMAND, 32775, Handler<&CEyesDlg::ShowAbout>},
    {WM_COMMAND, 32793, Handler<&CEyesDlg::ShowAbout>},
    {WM_COMMAND, 32784, Handler<&CEyesDlg::ToggleTopMost>},
    {WM_COMMAND, 32794, Handler<&CEyesDlg::QuitAll>},
    {WM_KEYDOWN, 0, Handler<&CEyesDlg::OnKeyDown>},
    {WM_KEYUP, 0, Handler<&CEyesDlg::OnKeyUp>},
    {WM_COMMAND, 32827, Handler<&CEyesDlg::OnLookStarryNight>},
    {WM_COMMAND, 32828, Handler<&CEyesDlg::OnLookStar>},
    {WM_COMMAND, 32829, Handler<&CEyesDlg::OnLookSalmonPink>},
    {WM_COMMAND, 32832, Handler<&CEyesDlg::OnLookMonochrome>},
    {WM_COMMAND, 32833, Handler<&CEyesDlg::OnLookPinkSnow>},
    {WM_COMMAND, 32822, Handler<&CEyesDlg::OnLookStarryNight>},
    {WM_COMMAND, 32823, Handler<&CEyesDlg::OnLookStar>},
    {WM_COMMAND, 32824, Handler<&CEyesDlg::OnLookSalmonPink>},
    {WM_COMMAND, 32830, Handler<&CEyesDlg::OnLookMonochrome>},
    {WM_COMMAND, 32831, Handler<&CEyesDlg::OnLookPinkSnow>},
    {WM_LBUTTONDBLCLK, 0, Handler<&CEyesDlg::OnLButtonDblClk>},
    {WM_MOVE, 0, Handler<&CEyesDlg::OnMove>},
    {WM_COMMAND, 32834, Handler<&CEyesDlg::ToggleGoActive>},
    {WM_COMMAND, 32835, Handler<&CEyesDlg::ToggleGoActive>},
    {WM_QUERYDRAGICON, 0, Handler<&CEyesDlg::OnQueryDragIcon>},
    {WM_COMMAND, 32837, Handler<&CEyesDlg::ShowTaskList>},
    {WM_COMMAND, 32836, Handler<&CEyesDlg::ShowTaskList>},
    {WM_ACTIVATE, 0, Handler<&CEyesDlg::OnActivate>},
};

TEST(EyesMessageTable, MatchesTheWindowsTableInOrder) {
    const CMessageMap& map = CEyesDlg::s_messageMap;
    ASSERT_EQ(map.entries.size(), std::size(kTable));
    for (size_t i = 0; i < std::size(kTable); ++i) {
        SCOPED_TRACE("entry " + std::to_string(i) + " " + map.entries[i].name);
        EXPECT_EQ(map.entries[i].message, kTable[i].message);
        EXPECT_EQ(map.entries[i].id, kTable[i].id);
        EXPECT_EQ(map.entries[i].invoke, kTable[i].invoke);
    }
}

TEST(EyesMessageTable, FallsBackToTheDialogsTable) {
    EXPECT_EQ(CEyesDlg::s_messageMap.base, &CDialog::s_messageMap);
}

}  // namespace

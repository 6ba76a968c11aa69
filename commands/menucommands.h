// The context menu's commands, one row each: the row builds both languages'
// pop-ups, their check marks and greying, and the eyes window's dispatch. A new
// command is a row here and its handler on CEyesDlg.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>
#include <vector>

#include "eyes/eyesdlg.h"
#include "eyes/looks.h"
#include "platform/framework/resources.h"
#include "res/resource.h"

// What the marks of the menu are drawn from.
struct CMenuState {
    int32_t m_bTopMost = 0;
    int32_t m_bGoActive = 0;
    int32_t m_nAppearance = 0;
};

struct CMenuCommand {
    enum class Kind { Command, Looks, Separator };
    Kind kind;
    UINT idEnglish;  // 0 for the looks' sub-menu and the separators
    UINT idJapanese;
    const char* english;  // "&&" for an ampersand
    const char* japanese;
    void (CEyesDlg::*handler)();  // a command's; the looks' rows all run SelectLook
    const char* handlerName;
    bool (*checked)(const CMenuState&);  // null: never checked
    bool (*greyed)(const CMenuState&);   // null: never greyed
};

namespace menurows {

constexpr CMenuCommand Command(UINT en, UINT jp, const char* english, const char* japanese,
                               void (CEyesDlg::*handler)(), const char* name,
                               bool (*checked)(const CMenuState&) = nullptr,
                               bool (*greyed)(const CMenuState&) = nullptr) {
    return {CMenuCommand::Kind::Command, en, jp, english, japanese, handler, name, checked, greyed};
}
constexpr CMenuCommand Separator() {
    return {CMenuCommand::Kind::Separator, 0, 0, "", "", nullptr, "", nullptr, nullptr};
}

constexpr bool TopMost(const CMenuState& s) { return s.m_bTopMost != 0; }
constexpr bool GoActive(const CMenuState& s) { return s.m_bGoActive != 0; }

}  // namespace menurows

// The rows of either pop-up, top to bottom.
inline constexpr CMenuCommand kMenuCommands[] = {
    menurows::Command(ID_TASKLIST, ID_TASKLIST_JP, "Show Task List", "タスクリスト表示",
                      &CEyesDlg::ShowTaskList, "&CEyesDlg::ShowTaskList"),
    {CMenuCommand::Kind::Looks, 0, 0, "Appearance", "アピアランス", nullptr, "&CEyesDlg::SelectLook", nullptr,
     nullptr},
    menurows::Separator(),
    menurows::Command(ID_GOACTIVE, ID_GOACTIVE_JP, "On the actvie window", "アクティブウィンドウへ移動",
                      &CEyesDlg::ToggleGoActive, "&CEyesDlg::ToggleGoActive", &menurows::GoActive),
    // Riding on the active window keeps the eyes on top, so the choice is taken away.
    menurows::Command(ID_TOPMOST, ID_TOPMOST_JP, "Always on top", "常に手前に表示", &CEyesDlg::ToggleTopMost,
                      "&CEyesDlg::ToggleTopMost", &menurows::TopMost, &menurows::GoActive),
    menurows::Separator(),
    menurows::Command(ID_ABOUT, ID_ABOUT_JP, "About Peepkin ...", "Peepkinについて ...", &CEyesDlg::ShowAbout,
                      "&CEyesDlg::ShowAbout"),
    menurows::Separator(),
    menurows::Command(ID_QUIT, ID_QUIT_JP, "Quit", "終了", &CEyesDlg::QuitAll, "&CEyesDlg::QuitAll"),
};

// Every id the menu can send, in the order of the rows (a look's where its
// sub-menu stands, in the order of that sub-menu).
inline constexpr size_t kMenuCommandIdCount = [] {
    size_t n = 0;
    for (const CMenuCommand& row : kMenuCommands) {
        if (row.kind == CMenuCommand::Kind::Command) n += 2;
        if (row.kind == CMenuCommand::Kind::Looks) n += 2 * std::size(kLooks);
    }
    return n;
}();
inline constexpr std::array<UINT, kMenuCommandIdCount> kMenuCommandIds = [] {
    std::array<UINT, kMenuCommandIdCount> ids{};
    size_t n = 0;
    for (const CMenuCommand& row : kMenuCommands) {
        if (row.kind == CMenuCommand::Kind::Command) {
            ids[n++] = row.idEnglish;
            ids[n++] = row.idJapanese;
        } else if (row.kind == CMenuCommand::Kind::Looks) {
            for (int32_t r = 0; r < kLookCount; ++r)
                for (const CLook& look : kLooks)
                    if (look.menuRow == r) ids[n++] = look.idEnglish, ids[n++] = look.idJapanese;
        }
    }
    return ids;
}();

// The handler's name of a command id, for the message table; null for an id the
// menu does not send.
constexpr const char* MenuCommandName(UINT id) {
    for (const CMenuCommand& row : kMenuCommands) {
        if (row.kind == CMenuCommand::Kind::Command && (row.idEnglish == id || row.idJapanese == id))
            return row.handlerName;
        if (row.kind == CMenuCommand::Kind::Looks && IsLookCommand(id)) return row.handlerName;
    }
    return nullptr;
}

// Runs the command the menu sent (the message table's entry for every id above).
LRESULT RunMenuCommand(CWnd& wnd, WPARAM wParam, LPARAM lParam);

// The template of the context menu: the English pop-up, then the Japanese one.
CMenuTemplate ContextMenuTemplate();

// A mark to set on one language's pop-up, in the order they are set.
struct CMenuMark {
    UINT id;
    UINT flags;  // MF_CHECKED or MF_GRAYED
};
std::vector<CMenuMark> MenuMarks(const CMenuState& state, bool japanese);

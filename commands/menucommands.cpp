/*
 * Turns the kMenuCommands table into the menu's template, its marks and its dispatch, so the three
 * stay in step. The template holds one pop-up per language, and both are built from the same rows.
 * A chosen id comes back to RunMenuCommand, which finds its look or row and calls the eyes window.
 */
#include "commands/menucommands.h"

namespace {

using Kind = CMenuTemplateItem::Kind;

CMenuTemplateItem Popup(const char* text, std::vector<CMenuTemplateItem> rows) {
    return {Kind::Popup, text, 0, std::move(rows)};
}

// Looks are listed by their menuRow, not by their place in kLooks, so the table can keep the order
// that m_nAppearance indexes.
std::vector<CMenuTemplateItem> LookRows(bool japanese) {
    std::vector<CMenuTemplateItem> rows;
    for (int32_t r = 0; r < kLookCount; ++r)
        for (const CLook& look : kLooks)
            if (look.menuRow == r)
                rows.push_back({Kind::Command,
                                japanese ? look.japanese : look.english,
                                japanese ? look.idJapanese : look.idEnglish,
                                {}});
    return rows;
}

std::vector<CMenuTemplateItem> PopupRows(bool japanese) {
    std::vector<CMenuTemplateItem> rows;
    for (const CMenuCommand& row : kMenuCommands) {
        const char* text = japanese ? row.japanese : row.english;
        switch (row.kind) {
            case CMenuCommand::Kind::Command:
                rows.push_back({Kind::Command, text, japanese ? row.idJapanese : row.idEnglish, {}});
                break;
            case CMenuCommand::Kind::Looks: rows.push_back(Popup(text, LookRows(japanese))); break;
            case CMenuCommand::Kind::Separator: rows.push_back({Kind::Separator, "", 0, {}}); break;
        }
    }
    return rows;
}

}  // namespace

CMenuTemplate ContextMenuTemplate() {
    // The pop-ups' own captions are never shown.
    return {IDR_CONTEXTMENU, {Popup("dum", PopupRows(false)), Popup("dum2", PopupRows(true))}};
}

// A row can yield two marks: with both m_bGoActive and m_bTopMost set, the top-most item is
// checked and then greyed. The IsLook test must come before kLooks is indexed, so an appearance
// outside the table gives no check mark.
std::vector<CMenuMark> MenuMarks(const CMenuState& state, bool japanese) {
    std::vector<CMenuMark> marks;
    for (const CMenuCommand& row : kMenuCommands) {
        if (row.kind == CMenuCommand::Kind::Looks && IsLook(state.m_nAppearance)) {
            const CLook& look = kLooks[state.m_nAppearance];
            marks.push_back({japanese ? look.idJapanese : look.idEnglish, MF_CHECKED});
        }
        if (row.kind != CMenuCommand::Kind::Command) continue;
        const UINT id = japanese ? row.idJapanese : row.idEnglish;
        if (row.checked != nullptr && row.checked(state)) marks.push_back({id, MF_CHECKED});
        if (row.greyed != nullptr && row.greyed(state)) marks.push_back({id, MF_GRAYED});
    }
    return marks;
}

// The window must be a CEyesDlg, as the cast is unchecked. Looks are tried first because their row
// has no handler; an id that matches nothing is ignored, also with 0.
LRESULT RunMenuCommand(CWnd& wnd, WPARAM wParam, LPARAM) {
    auto& dlg = static_cast<CEyesDlg&>(wnd);
    const auto id = static_cast<UINT>(wParam & 0xFFFF);
    if (const CLook* look = LookOfCommand(id)) {
        dlg.SelectLook(look->look);
        return 0;
    }
    for (const CMenuCommand& row : kMenuCommands) {
        if (row.kind == CMenuCommand::Kind::Command && (row.idEnglish == id || row.idJapanese == id)) {
            (dlg.*row.handler)();
            return 0;
        }
    }
    return 0;
}

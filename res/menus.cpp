// Menu 141: the context menu, an English pop-up and a Japanese one of the same shape.
#include "res/resource.h"
#include "res/tables.h"

namespace {

using Kind = CMenuTemplateItem::Kind;

// A command is a leaf: its child list stays empty, and the id is what tells one row from another
// with the same text.
CMenuTemplateItem Item(const char* text, UINT id) { return {Kind::Command, text, id, {}}; }
CMenuTemplateItem Separator() { return {Kind::Separator, "", 0, {}}; }
// Takes the rows by value and moves them in, so the finished child list is handed over without
// another copy. The id is 0 because the row opens its children instead of issuing a command.
CMenuTemplateItem Popup(const char* text, std::vector<CMenuTemplateItem> rows) {
    return {Kind::Popup, text, 0, std::move(rows)};
}

// The two top-level pop-ups hold the languages and must stay parallel: counting separators,
// Appearance is at index 1 and Quit at index 8 in both. Each language has its own ids, so a new
// command needs a row and an id in each pop-up.
CMenuTemplate ContextMenu() {
    return {
        IDR_CONTEXTMENU,
        {
            Popup("dum",
                  {
                      Item("Show Task List", ID_TASKLIST),
                      Popup("Appearance",
                            {
                                Item("Monochrome", ID_LOOK_MONOCHROME),
                                Item("Pink && Snow", ID_LOOK_PINKSNOW),
                                Item("Salmon Pink", ID_LOOK_SALMONPINK),
                                Item("Star", ID_LOOK_STAR),
                                Item("Starry Night", ID_LOOK_STARRYNIGHT),
                            }),
                      Separator(),
                      Item("On the actvie window", ID_GOACTIVE),
                      Item("Always on top", ID_TOPMOST),
                      Separator(),
                      Item("About Peepkin ...", ID_ABOUT),
                      Separator(),
                      Item("Quit", ID_QUIT),
                  }),
            Popup("dum2",
                  {
                      Item("タスクリスト表示", ID_TASKLIST_JP),
                      Popup("アピアランス",
                            {
                                Item("モノクロ", ID_LOOK_MONOCHROME_JP),
                                Item("ピンク && スノー", ID_LOOK_PINKSNOW_JP),
                                Item("サーモンピンク", ID_LOOK_SALMONPINK_JP),
                                Item("星", ID_LOOK_STAR_JP),
                                Item("星空", ID_LOOK_STARRYNIGHT_JP),
                            }),
                      Separator(),
                      Item("アクティブウィンドウへ移動", ID_GOACTIVE_JP),
                      Item("常に手前に表示", ID_TOPMOST_JP),
                      Separator(),
                      Item("Peepkinについて ...", ID_ABOUT_JP),
                      Separator(),
                      Item("終了", ID_QUIT_JP),
                  }),
        },
    };
}

}  // namespace

// The span only points at the array, so the array is static: it is built on the first call and
// stays valid for later users of the span.
std::span<const CMenuTemplate> ProgramMenus() {
    static const CMenuTemplate menus[] = {ContextMenu()};
    return menus;
}

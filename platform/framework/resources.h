// The program's resources as the framework sees them: dialog templates, menu
// templates and strings, addressed by number. The program's res/ folder defines
// the lookup functions; back ends receive the data through the desktop interface.
#pragma once

#include <string>
#include <vector>

#include "platform/framework/types.h"

// A static text control of a dialog template, in dialog units.
struct CStaticTextTemplate {
    CRect rcDlu;
    std::string text;  // UTF-8
};

struct CDialogTemplate {
    int id = 0;
    uint32_t style = 0;
    uint32_t exStyle = 0;
    CRect rcDlu;  // position and size in dialog units
    std::string caption;
    int nFontPoints = 9;
    std::string fontName;  // UTF-8
    std::vector<CStaticTextTemplate> texts;
};

// One row of a menu template: an item with a command id, a separator, or a
// pop-up with rows of its own. Texts are UTF-8 and keep the menu convention that
// "&&" shows as one ampersand.
struct CMenuTemplateItem {
    enum class Kind { Command, Separator, Popup };
    Kind kind = Kind::Command;
    std::string text;
    UINT id = 0;
    std::vector<CMenuTemplateItem> children;
};

struct CMenuTemplate {
    int id = 0;
    std::vector<CMenuTemplateItem> bar;  // the menu bar: pop-ups
};

// Defined by the program (res/).
const CDialogTemplate* FindDialogTemplate(int id);
const CMenuTemplate* FindMenuTemplate(int id);
const char* FindString(int id);  // UTF-8, nullptr when unknown

// The program's resources as the framework sees them: dialog templates, menu
// templates, strings and images, addressed by number. The program hands them over
// with its application object; back ends receive the data through the desktop
// interface.
#pragma once

#include <span>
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

// Dialog units to pixels on every system: four units across make the dialog
// font's average character width (baseX), eight down its height (baseY), each
// rounded to the nearest pixel, halves away from zero, as the home platform's
// dialog manager maps them (MulDiv).
struct CDialogUnits {
    int32_t baseX = 6;
    int32_t baseY = 12;

    int32_t X(int32_t dlu) const { return Scale(dlu, baseX, 4); }
    int32_t Y(int32_t dlu) const { return Scale(dlu, baseY, 8); }

private:
    static int32_t Scale(int32_t dlu, int32_t base, int32_t per) {
        const int64_t n = int64_t{dlu} * base;
        return static_cast<int32_t>((n >= 0 ? n + per / 2 : n - per / 2) / per);
    }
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

struct CStringResource {
    int id = 0;
    const char* text = "";  // UTF-8
};

// An image as XPM text (see xpm.h); nDepth is the palette size it is drawn for.
struct CImageResource {
    int id = 0;
    int nDepth = 0;
    const char* const* xpm = nullptr;
};

// Everything of one program, by number; each lookup gives nullptr for a number
// the program has no resource of.
struct CResourceSet {
    std::span<const CDialogTemplate> dialogs;
    std::span<const CMenuTemplate> menus;
    std::span<const CStringResource> strings;
    std::span<const CImageResource> images;

    const CDialogTemplate* Dialog(int id) const;
    const CMenuTemplate* Menu(int id) const;
    const char* String(int id) const;
    const CImageResource* Image(int id) const;
};

// The running program's resources: those its application object brought.
const CResourceSet& AfxResources();

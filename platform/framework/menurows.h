// A menu's rows as the test suites read them back, one a line: two spaces deeper
// for each sub-menu, then `item "TEXT"`, `popup "TEXT"` or `separator`, then the
// marks (docs/scenarios.md, "Menu rows"). Every back end writes the rows its
// window system holds in this one form.
#pragma once

#include <string>

struct CMenuRow {
    enum class Kind { Item, Popup, Separator };

    int depth = 0;
    Kind kind = Kind::Item;
    std::string text;  // UTF-8; quotes and backslashes are escaped in the line
    bool bChecked = false;
    bool bGrayed = false;
    bool bNoColumn = false;  // the row has no column for a check mark
};

// The row's line, with its line end.
std::string MenuRowLine(const CMenuRow& row);

// Writes the rows' lines to the file PEEPKIN_MENU_DUMP names, for the test
// suites; nothing when it names none.
void WriteMenuDump(const std::string& lines);

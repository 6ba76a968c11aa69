/*
 * Turns menu rows into text lines and saves the joined lines to a file chosen by an environment
 * variable.
 */
#include "platform/framework/menurows.h"

#include <cstdio>
#include <cstdlib>

std::string MenuRowLine(const CMenuRow& row) {
    std::string line(static_cast<size_t>(row.depth) * 2, ' ');
    if (row.kind == CMenuRow::Kind::Separator) return line + "separator\n";
    line += row.kind == CMenuRow::Kind::Popup ? "popup \"" : "item \"";
    for (const char c : row.text) {
        // Escaping keeps the closing quote unambiguous: a"b is written as a\"b.
        if (c == '"' || c == '\\') line += '\\';
        line += c;
    }
    line += '"';
    if (row.bChecked) line += " checked";
    if (row.bGrayed) line += " grayed";
    if (row.bNoColumn) line += " nocolumn";
    return line + "\n";
}

void WriteMenuDump(const std::string& lines) {
    const char* path = std::getenv("PEEPKIN_MENU_DUMP");
    if (path == nullptr || *path == '\0') return;
    // Mode "w" empties the file first, so a later dump replaces an earlier one; a failed open
    // writes nothing and reports nothing.
    if (FILE* f = std::fopen(path, "w")) {
        std::fputs(lines.c_str(), f);
        std::fclose(f);
    }
}

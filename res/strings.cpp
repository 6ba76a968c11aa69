// String 103: the eyes window's title, by which a second copy finds the first.
#include "res/resource.h"
#include "res/tables.h"

std::span<const CStringResource> ProgramStrings() {
    static const CStringResource strings[] = {
        {IDS_EYES_TITLE, "Peepkin for Win95!"},
    };
    return strings;
}

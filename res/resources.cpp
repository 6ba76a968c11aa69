/*
 * Gathers the four resource tables on first use and returns that same set thereafter.
 */
#include "res/resource.h"
#include "res/tables.h"

const CResourceSet& ProgramResources() {
    static const CResourceSet resources{ProgramDialogs(), ProgramMenus(), ProgramStrings(), ProgramImages()};
    return resources;
}

/*
 * Builds one resource set on the first call and returns that same object afterwards.
 */
#include "app/resources.h"

#include "commands/menucommands.h"
#include "res/tables.h"

namespace {

std::span<const CMenuTemplate> ProgramMenus() {
    // Static, because the returned span only points at it.
    static const CMenuTemplate menus[] = {ContextMenuTemplate()};
    return menus;
}

}  // namespace

const CResourceSet& ProgramResources() {
    static const CResourceSet resources{ProgramDialogs(), ProgramMenus(), ProgramStrings(), ProgramImages()};
    return resources;
}

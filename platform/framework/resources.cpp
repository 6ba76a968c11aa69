/*
 * Looks resources up by number with a linear search over the program's tables; the first entry
 * with the id wins, and the pointers returned lead into the program's own data, so they last only
 * as long as it does.
 */
#include "platform/framework/resources.h"

#include "platform/framework/app.h"

namespace {

template <typename T>
const T* ById(std::span<const T> items, int id) {
    for (const T& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

}  // namespace

const CDialogTemplate* CResourceSet::Dialog(int id) const { return ById(dialogs, id); }
const CMenuTemplate* CResourceSet::Menu(int id) const { return ById(menus, id); }
const CImageResource* CResourceSet::Image(int id) const { return ById(images, id); }

const char* CResourceSet::String(int id) const {
    const CStringResource* s = ById(strings, id);
    return s != nullptr ? s->text : nullptr;
}

const CResourceSet& AfxResources() { return AfxGetApp()->m_resources; }

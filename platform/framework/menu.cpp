/*
 * Turns a menu template into a tree of items, changes the items' check and gray marks by id, and
 * shows a menu as a pop-up whose chosen command is posted to the owner. LoadMenu comes first, as
 * the other methods work on what it filled in. Each pop-up holds its own copy of its items, so
 * marks set on the bar afterwards don't reach it, nor the reverse.
 */
#include "platform/framework/menu.h"

#include "platform/framework/api.h"
#include "platform/framework/resources.h"
#include "platform/framework/wnd.h"

namespace {

std::vector<CMenuItem> ItemsFrom(const std::vector<CMenuTemplateItem>& rows) {
    std::vector<CMenuItem> items;
    items.reserve(rows.size());
    for (const CMenuTemplateItem& row : rows) {
        CMenuItem item;
        item.kind = row.kind;
        item.text = row.text;
        item.id = row.id;
        item.children = ItemsFrom(row.children);
        items.push_back(std::move(item));
    }
    return items;
}

// Depth first, so the first of two equal ids wins; other kinds of item are skipped even if their
// id matches.
CMenuItem* FindById(std::vector<CMenuItem>& items, UINT id) {
    for (CMenuItem& item : items) {
        if (item.kind == CMenuTemplateItem::Kind::Command && item.id == id) return &item;
        if (CMenuItem* inner = FindById(item.children, id)) return inner;
    }
    return nullptr;
}

// Distinct from each previous state returned: 0, MF_CHECKED (8) or MF_GRAYED (1).
constexpr UINT kNotFound = 0xFFFFFFFFu;

}  // namespace

BOOL CMenu::LoadMenu(int id) {
    const CMenuTemplate* tmpl = AfxResources().Menu(id);
    // A failed load keeps the old items.
    if (tmpl == nullptr) return FALSE;
    m_items = ItemsFrom(tmpl->bar);
    // Pointers from an earlier GetSubMenu dangle from here on.
    m_popups.clear();
    m_popups.resize(m_items.size());
    for (size_t i = 0; i < m_items.size(); ++i) m_popups[i].m_items = m_items[i].children;
    return TRUE;
}

CMenu* CMenu::GetSubMenu(int pos) {
    if (pos < 0 || static_cast<size_t>(pos) >= m_popups.size()) return nullptr;
    return &m_popups[static_cast<size_t>(pos)];
}

UINT CMenu::CheckMenuItem(UINT id, UINT flags) {
    CMenuItem* item = FindById(m_items, id);
    if (item == nullptr) return kNotFound;
    const UINT previous = item->bChecked ? MF_CHECKED : 0;
    item->bChecked = (flags & MF_CHECKED) != 0;
    return previous;
}

UINT CMenu::EnableMenuItem(UINT id, UINT flags) {
    CMenuItem* item = FindById(m_items, id);
    if (item == nullptr) return kNotFound;
    const UINT previous = item->bGrayed ? MF_GRAYED : 0;
    item->bGrayed = (flags & MF_GRAYED) != 0;
    return previous;
}

BOOL CMenu::TrackPopupMenu(UINT flags, int32_t x, int32_t y, CWnd* owner) {
    const HWND hwndOwner = owner != nullptr ? owner->m_hWnd : nullptr;
    const UINT chosen = Desktop().TrackPopupMenu(m_items, CPoint{x, y}, hwndOwner, flags);
    // Posted, so the owner handles it from its message loop, after this call; 0 means nothing to
    // post.
    if (chosen != 0 && hwndOwner != nullptr) ::PostMessage(hwndOwner, WM_COMMAND, chosen, 0);
    return TRUE;
}

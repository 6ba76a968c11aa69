// FLTK's modal user interface: the popup menu and the message box. Both run
// FLTK's own loop, in which the nested pump keeps the program's timers going.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/fl_ask.H>

#include <deque>

#include "platform/framework/messages.h"
#include "platform/x11/x11desktop.h"

namespace {

using Kind = CMenuTemplateItem::Kind;

// FLTK's menu format: one flat array, each sub-menu's rows followed by an empty
// row. A separator is a flag on the row above it. Labels keep the "&&" of the
// menu texts: FLTK, too, shows it as one ampersand.
void Flatten(const std::vector<CMenuItem>& items, std::vector<Fl_Menu_Item>& out,
             std::deque<std::string>& labels) {
    for (const CMenuItem& item : items) {
        if (item.kind == Kind::Separator) {
            if (!out.empty()) out.back().flags |= FL_MENU_DIVIDER;
            continue;
        }
        labels.push_back(item.text);
        Fl_Menu_Item row{};
        row.text = labels.back().c_str();
        if (item.bGrayed) row.flags |= FL_MENU_INACTIVE;
        if (item.kind == Kind::Popup) {
            row.flags |= FL_SUBMENU;
            out.push_back(row);
            Flatten(item.children, out, labels);
            out.push_back(Fl_Menu_Item{});
            continue;
        }
        if (item.bChecked) row.flags |= FL_MENU_TOGGLE | FL_MENU_VALUE;
        row.user_data_ = reinterpret_cast<void*>(static_cast<uintptr_t>(item.id));
        out.push_back(row);
    }
}

}  // namespace

UINT CX11Desktop::TrackPopupMenu(const std::vector<CMenuItem>& items, CPoint pt, HWND, UINT) {
    std::vector<Fl_Menu_Item> rows;
    std::deque<std::string> labels;
    Flatten(items, rows, labels);
    if (rows.empty()) return 0;
    rows.push_back(Fl_Menu_Item{});
    // FLTK places a popup relative to the window of the latest event.
    const int ox = Fl::event_x_root() - Fl::event_x(), oy = Fl::event_y_root() - Fl::event_y();
    ReleaseCapture();
    BeginNested();
    const Fl_Menu_Item* chosen = rows[0].popup(pt.x - ox, pt.y - oy);
    EndNested();
    if (chosen == nullptr || (chosen->flags & FL_SUBMENU)) return 0;
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(chosen->user_data_));
}

int CX11Desktop::MessageBox(HWND, const std::string& text, const std::string& caption, UINT type) {
    fl_message_title(caption.c_str());
    BeginNested();
    if ((type & 0xF0) == MB_ICONEXCLAMATION)
        fl_alert("%s", text.c_str());
    else
        fl_message("%s", text.c_str());
    EndNested();
    return IDOK;
}

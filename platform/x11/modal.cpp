// FLTK's modal user interface: the popup menu and the message box. Both run
// FLTK's own loop, in which the nested pump keeps the program's timers going.
#include <FL/Fl.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Window.H>
#include <FL/fl_ask.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <cstdio>
#include <cstdlib>
#include <deque>

#include "platform/framework/menurows.h"
#include "platform/framework/messages.h"
#include "platform/x11/x11desktop.h"

namespace {

using Kind = CMenuTemplateItem::Kind;

// Every row has a check column, as on the program's home platform: the texts of
// one menu start at the same place, and only the mark comes and goes. FLTK's own
// toggle rows draw a box and move their text aside, so the rows draw themselves.
constexpr auto kCheckedRow = static_cast<Fl_Labeltype>(FL_FREE_LABELTYPE);
constexpr auto kUncheckedRow = static_cast<Fl_Labeltype>(FL_FREE_LABELTYPE + 1);
constexpr int kCheckColumn = 16;

// The display's scale, for the rows' marks and texts.
int s_nRowScale = 1;

void DrawRow(const Fl_Label* label, int x, int y, int w, int h, Fl_Align align) {
    TheX11Desktop()->TextFonts().Opened(label->size);
    fl_color(label->color);
    if (label->type == kCheckedRow) {
        const int n = s_nRowScale, cx = x + 3 * n, cy = y + h / 2;
        fl_line_style(FL_SOLID, 2 * n);
        fl_line(cx, cy, cx + 3 * n, cy + 3 * n, cx + 9 * n, cy - 4 * n);
        fl_line_style(0);
    }
    fl_font(label->font, label->size);
    const int column = kCheckColumn * s_nRowScale;
    fl_draw(label->value, x + column, y, w - column, h, align, nullptr, 0);
}

void MeasureRow(const Fl_Label* label, int& w, int& h) {
    TheX11Desktop()->TextFonts().Opened(label->size);
    fl_font(label->font, label->size);
    fl_measure(label->value, w, h, 0);
    w += kCheckColumn * s_nRowScale;
}

// FLTK's menu format: one flat array, each sub-menu's rows followed by an empty
// row. A separator belongs to the visible row above it, which for a sub-menu is
// its title row. Labels keep the "&&" of the menu texts: FLTK, too, shows it as
// one ampersand.
void Flatten(const std::vector<CMenuItem>& items, std::vector<Fl_Menu_Item>& out,
             std::deque<std::string>& labels, int textSize) {
    size_t above = SIZE_MAX;  // the visible row before this one
    for (const CMenuItem& item : items) {
        if (item.kind == Kind::Separator) {
            if (above != SIZE_MAX) out[above].flags |= FL_MENU_DIVIDER;
            continue;
        }
        labels.push_back(item.text);
        Fl_Menu_Item row{};
        row.text = labels.back().c_str();
        row.labeltype_ = item.bChecked ? kCheckedRow : kUncheckedRow;
        row.labelsize_ = static_cast<Fl_Fontsize>(textSize);
        if (item.bGrayed) row.flags |= FL_MENU_INACTIVE;
        above = out.size();
        if (item.kind == Kind::Popup) {
            row.flags |= FL_SUBMENU;
            out.push_back(row);
            Flatten(item.children, out, labels, textSize);
            out.push_back(Fl_Menu_Item{});
            continue;
        }
        row.user_data_ = reinterpret_cast<void*>(static_cast<uintptr_t>(item.id));
        out.push_back(row);
    }
}

// The rows as the menu shows them (menurows.h), for the test suite. A row
// without a check column (FLTK's plain rows) says so.
const Fl_Menu_Item* AddRows(std::string& out, const Fl_Menu_Item* row, int depth) {
    for (; row->text != nullptr; ++row) {
        const int type = row->labeltype_, flags = row->flags;
        const bool popup = (flags & FL_SUBMENU) != 0;
        CMenuRow line;
        line.depth = depth;
        line.kind = popup ? CMenuRow::Kind::Popup : CMenuRow::Kind::Item;
        line.text = row->text;
        line.bChecked = type == kCheckedRow || (flags & FL_MENU_VALUE);
        line.bGrayed = (flags & FL_MENU_INACTIVE) != 0;
        line.bNoColumn = type != kCheckedRow && type != kUncheckedRow && !(flags & FL_MENU_TOGGLE);
        out += MenuRowLine(line);
        if (popup) row = AddRows(out, row + 1, depth + 1);
        if (flags & FL_MENU_DIVIDER)
            out += MenuRowLine({depth, CMenuRow::Kind::Separator, "", false, false, false});
    }
    return row;
}

void DumpRows(const std::vector<Fl_Menu_Item>& rows) {
    if (std::getenv("PEEPKIN_MENU_DUMP") == nullptr) return;  // the usual run builds no text
    std::string out;
    AddRows(out, rows.data(), 0);
    WriteMenuDump(out);
}

}  // namespace

UINT CX11Desktop::TrackPopupMenu(const std::vector<CMenuItem>& items, CPoint pt, HWND, UINT) {
    static const bool s_bLabels = [] {
        Fl::set_labeltype(kCheckedRow, DrawRow, MeasureRow);
        Fl::set_labeltype(kUncheckedRow, DrawRow, MeasureRow);
        return true;
    }();
    (void)s_bLabels;
    std::vector<Fl_Menu_Item> rows;
    std::deque<std::string> labels;
    s_nRowScale = m_scale.n;
    // 0 keeps the toolkit's own size, as the menus have always had it.
    Flatten(items, rows, labels, m_scale.n == 1 ? 0 : m_scale.ToDevice(FL_NORMAL_SIZE));
    if (rows.empty()) return 0;
    rows.push_back(Fl_Menu_Item{});
    DumpRows(rows);
    // FLTK places a popup relative to the window of the latest event.
    const int ox = Fl::event_x_root() - Fl::event_x(), oy = Fl::event_y_root() - Fl::event_y();
    const CPoint at = m_scale.PointToDevice(pt);
    ReleaseCapture();
    const Fl_Menu_Item* chosen = nullptr;
    {
        CTextFontsHeld fonts(m_textFonts);  // for this showing only
        BeginNested();
        chosen = rows[0].popup(at.x - ox, at.y - oy);
        EndNested();
    }
    if (chosen == nullptr || (chosen->flags & FL_SUBMENU)) return 0;
    return static_cast<UINT>(reinterpret_cast<uintptr_t>(chosen->user_data_));
}

// A box owned by a topmost window stays above it, as on the program's home
// platform: FLTK shows its box inside fl_alert, so a look from its loop gives the
// box the above state once the window manager has taken it on (it ignores the
// request for a window it does not manage yet).
void CX11Desktop::KeepBoxAbove(void* data) {
    auto* self = static_cast<CX11Desktop*>(data);
    if (self->m_bKeepAboveOurselves) return;  // no window manager: a box mapped later is on top anyway
    Fl_Window* box = fl_message_icon()->window();
    const bool managed =
        box != nullptr && box->shown() &&
        !self->m_props.Longs(fl_xid(box), self->m_atoms.wmState, self->m_atoms.wmState).empty();
    if (!managed) {
        Fl::repeat_timeout(0.02, KeepBoxAbove, data);
        return;
    }
    self->m_props.ChangeState(fl_xid(box), true, self->m_atoms.netWmStateAbove);
}

int CX11Desktop::MessageBox(HWND owner, const std::string& text, const std::string& caption, UINT type) {
    fl_message_title(caption.c_str());
    if (m_scale.n > 1) fl_message_font(FL_HELVETICA, m_scale.ToDevice(FL_NORMAL_SIZE));
    // The message in that size, the button in the toolkit's own.
    CTextFontsHeld fonts(m_textFonts);
    m_textFonts.Opened(m_scale.ToDevice(FL_NORMAL_SIZE));
    m_textFonts.Opened(FL_NORMAL_SIZE);
    const COwnWindow* w = Own(owner);
    if (w != nullptr && w->bTopMost) Fl::add_timeout(0.0, KeepBoxAbove, this);
    BeginNested();
    if ((type & 0xF0) == MB_ICONEXCLAMATION)
        fl_alert("%s", text.c_str());
    else
        fl_message("%s", text.c_str());
    EndNested();
    Fl::remove_timeout(KeepBoxAbove, this);
    return IDOK;
}

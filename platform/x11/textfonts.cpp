#include "platform/x11/textfonts.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <X11/Xft/Xft.h>
#include <fontconfig/fontconfig.h>
#include <malloc.h>

#include <algorithm>

#include "platform/x11/fontlibs.h"

// The toolkit's font of the latest fl_font() (its Xft font); exported, declared
// only for its own sources.
extern void* fl_xftfont;

namespace {

// A face name no font has: renaming the face makes the toolkit drop its fonts.
constexpr const char* kNoFontName = "peepkin: no font";

}  // namespace

void CTextFonts::Hold() {
    if (m_nHolders++ > 0) return;
    if (!m_bToldXft) {
        // Xft keeps up to 16 closed fonts (and their faces' files) for a later
        // open. Its defaults are those it would have used, read from the X
        // resources as it does, with none kept.
        FcPattern* defaults = FcPatternCreate();
        if (defaults != nullptr) {
            XftDefaultSubstitute(m_dpy, DefaultScreen(m_dpy), defaults);
            FcPatternDel(defaults, FC_PIXEL_SIZE);  // the size asked for decides, as before
            FcPatternDel(defaults, XFT_MAX_UNREF_FONTS);
            FcPatternAddInteger(defaults, XFT_MAX_UNREF_FONTS, 0);
            XftDefaultSet(m_dpy, defaults);  // takes the pattern
        }
        // Xft's FreeType library lives as long as the process: made now, below
        // what the configuration and the fonts take for the showing, it leaves
        // no pages of theirs in use when they go.
        XftInitFtLibrary();
        m_bToldXft = true;
    }
    if (m_bConfigOut) {
        // The same configuration as at the first showing: the system's files
        // and font caches, read again (about 3 ms).
        if (FcConfig* config = FcInitLoadConfigAndFonts()) {
            FcConfigSetCurrent(config);
            FcConfigDestroy(config);  // the current one holds it
            m_bConfigOut = false;
        }
    }
}

void CTextFonts::LetGo() {
    if (m_nHolders == 0 || --m_nHolders > 0) return;
    Close();
}

void CTextFonts::Opened(int size) {
    if (std::find(m_sizes.begin(), m_sizes.end(), size) == m_sizes.end()) m_sizes.push_back(size);
}

void CTextFonts::Close() {
    // The toolkit opens a font for each size it is asked for and never closes
    // one; it forgets them when the face is given another name. Each is taken
    // from it first by selecting it, then closed here. A size it had not opened
    // is opened for the moment: the configuration is still in.
    std::vector<XftFont*> open;
    for (int size : m_sizes) {
        fl_font(FL_HELVETICA, size);
        auto* font = static_cast<XftFont*>(fl_xftfont);
        if (font != nullptr && std::find(open.begin(), open.end(), font) == open.end()) open.push_back(font);
    }
    m_sizes.clear();
    Fl::set_font(FL_HELVETICA, kNoFontName);
    Fl::set_font(FL_HELVETICA, kTextFontName);
    fl_xftfont = nullptr;
    for (XftFont* font : open) XftFontClose(m_dpy, font);  // the last one unmaps the face's file
    // The configuration holds every font directory's cache mapped and its rules
    // parsed; an empty one stands in until the next text. A font opened in the
    // meantime would find no face, so every text is held (Hold).
    if (FcConfig* empty = FcConfigCreate()) {
        if (FcConfigSetCurrent(empty)) m_bConfigOut = true;
        FcConfigDestroy(empty);
    }
    malloc_trim(0);  // the heap the configuration and the glyphs took, back to the system
    ReleaseFontLibraryPages();
}

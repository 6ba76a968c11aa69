// The font of the texts the program shows now and then: the context menu, the
// message boxes and the About box. It is matched and opened while one of them
// is up and let go when the last one closes, with the font configuration it
// was matched in: between two showings the process keeps no font file mapped,
// no glyphs and no font caches (some 4 MB after the Japanese menu).
#pragma once

#include <X11/Xlib.h>

#include <vector>

// The face of every text we draw: one with Japanese glyphs, for the menus and boxes.
inline constexpr const char* kTextFontName = "VL PGothic";

class CTextFonts {
public:
    explicit CTextFonts(Display* dpy) : m_dpy(dpy) {}
    CTextFonts(const CTextFonts&) = delete;
    CTextFonts& operator=(const CTextFonts&) = delete;

    // Around the life of every window or loop that measures or draws a text.
    void Hold();
    void LetGo();
    // The toolkit's text face has been opened in this size (pixels).
    void Opened(int size);

private:
    void Close();

    Display* m_dpy;
    int m_nHolders = 0;
    bool m_bToldXft = false;    // closed fonts are freed, not kept for a later open
    bool m_bConfigOut = false;  // an empty configuration stands in for the system's
    std::vector<int> m_sizes;   // the sizes opened since the last close
};

// One holder for a scope: a modal loop.
class CTextFontsHeld {
public:
    explicit CTextFontsHeld(CTextFonts& fonts) : m_fonts(fonts) { m_fonts.Hold(); }
    ~CTextFontsHeld() { m_fonts.LetGo(); }
    CTextFontsHeld(const CTextFontsHeld&) = delete;
    CTextFontsHeld& operator=(const CTextFontsHeld&) = delete;

private:
    CTextFonts& m_fonts;
};

// The font libraries (fontconfig and FreeType), loaded with the first text the
// program shows instead of at every start. Where the toolkit is linked into the
// program, its calls and Xft's forward to the loaded libraries (fontlibs.cpp):
// the first call of any of their functions loads both, and ends the program
// with a message when they or one of the functions are missing. Where it is
// shared, the libraries are linked as usual.
#pragma once

inline constexpr const char* kFontconfigLibraryFile = "libfontconfig.so.1";
inline constexpr const char* kFreetypeLibraryFile = "libfreetype.so.6";

// Takes the pages of the libraries' code and read-only data out of the
// process's memory, once no text is up: what the menus ran stays resident
// otherwise, some 0.8 MB. Nothing where they are linked.
void ReleaseFontLibraryPages();

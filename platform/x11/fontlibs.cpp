// The font libraries, loaded when the first text is shown. The eyes draw no
// text until a menu or a box comes up, and linked in, fontconfig, FreeType and
// the five libraries under them are loaded and relocated in every start,
// before the first picture. The toolkit and Xft, linked into the program, call
// the libraries' functions by their own names; they forward to what was loaded.
#include "platform/x11/fontlibs.h"

#include <dlfcn.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_LCD_FILTER_H
#include FT_SYNTHESIS_H
#include <fontconfig/fontconfig.h>
// After both libraries' own headers.
#include <fontconfig/fcfreetype.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#if PEEPKIN_FONTS_LOADED

// Every function of the two libraries the toolkit, Xft and the program call:
// its result, its name, its parameters and the arguments passed on.
#define PEEPKIN_FONT_FUNCTIONS(F)                                                                           \
    F(FT_Error, FT_Done_Face, (FT_Face face), (face))                                                       \
    F(void, FT_GlyphSlot_Embolden, (FT_GlyphSlot slot), (slot))                                             \
    F(FT_Error, FT_Init_FreeType, (FT_Library * alibrary), (alibrary))                                      \
    F(FT_Error, FT_Library_SetLcdFilter, (FT_Library library, FT_LcdFilter filter), (library, filter))      \
    F(FT_Error, FT_Load_Glyph, (FT_Face face, FT_UInt glyph_index, FT_Int32 load_flags),                    \
      (face, glyph_index, load_flags))                                                                      \
    F(FT_Error, FT_Matrix_Invert, (FT_Matrix * matrix), (matrix))                                           \
    F(void, FT_Matrix_Multiply, (const FT_Matrix* a, FT_Matrix* b), (a, b))                                 \
    F(FT_Error, FT_New_Face,                                                                                \
      (FT_Library library, const char* filepathname, FT_Long face_index, FT_Face* aface),                   \
      (library, filepathname, face_index, aface))                                                           \
    F(FT_Error, FT_Render_Glyph, (FT_GlyphSlot slot, FT_Render_Mode render_mode), (slot, render_mode))      \
    F(FT_Error, FT_Set_Char_Size,                                                                           \
      (FT_Face face, FT_F26Dot6 char_width, FT_F26Dot6 char_height, FT_UInt horz_resolution,                \
       FT_UInt vert_resolution),                                                                            \
      (face, char_width, char_height, horz_resolution, vert_resolution))                                    \
    F(void, FT_Set_Transform, (FT_Face face, FT_Matrix * matrix, FT_Vector * delta), (face, matrix, delta)) \
    F(void, FT_Vector_Transform, (FT_Vector * vector, const FT_Matrix* matrix), (vector, matrix))           \
    F(FcCharSet*, FcCharSetCopy, (FcCharSet * src), (src))                                                  \
    F(FcChar32, FcCharSetCount, (const FcCharSet* a), (a))                                                  \
    F(void, FcCharSetDestroy, (FcCharSet * fcs), (fcs))                                                     \
    F(FcBool, FcCharSetHasChar, (const FcCharSet* fcs, FcChar32 ucs4), (fcs, ucs4))                         \
    F(FcConfig*, FcConfigCreate, (void), ())                                                                \
    F(void, FcConfigDestroy, (FcConfig * config), (config))                                                 \
    F(FcBlanks*, FcConfigGetBlanks, (FcConfig * config), (config))                                          \
    F(FcBool, FcConfigSetCurrent, (FcConfig * config), (config))                                            \
    F(FcBool, FcConfigSubstitute, (FcConfig * config, FcPattern * p, FcMatchKind kind), (config, p, kind))  \
    F(void, FcDefaultSubstitute, (FcPattern * pattern), (pattern))                                          \
    F(FcPattern*, FcFontMatch, (FcConfig * config, FcPattern * p, FcResult * result), (config, p, result))  \
    F(FT_UInt, FcFreeTypeCharIndex, (FT_Face face, FcChar32 ucs4), (face, ucs4))                            \
    F(FcCharSet*, FcFreeTypeCharSet, (FT_Face face, FcBlanks * blanks), (face, blanks))                     \
    F(FcBool, FcInit, (void), ())                                                                           \
    F(FcConfig*, FcInitLoadConfigAndFonts, (void), ())                                                      \
    F(void, FcMatrixMultiply, (FcMatrix * result, const FcMatrix* a, const FcMatrix* b), (result, a, b))    \
    F(void, FcMatrixRotate, (FcMatrix * m, double c, double s), (m, c, s))                                  \
    F(FcBool, FcNameConstant, (const FcChar8* string, int* result), (string, result))                       \
    F(FcPattern*, FcNameParse, (const FcChar8* name), (name))                                               \
    F(FcBool, FcPatternAddBool, (FcPattern * p, const char* object, FcBool b), (p, object, b))              \
    F(FcBool, FcPatternAddDouble, (FcPattern * p, const char* object, double d), (p, object, d))            \
    F(FcBool, FcPatternAddInteger, (FcPattern * p, const char* object, int i), (p, object, i))              \
    F(FcBool, FcPatternAddMatrix, (FcPattern * p, const char* object, const FcMatrix* s), (p, object, s))   \
    F(FcBool, FcPatternAddString, (FcPattern * p, const char* object, const FcChar8* s), (p, object, s))    \
    F(FcPattern*, FcPatternCreate, (void), ())                                                              \
    F(FcBool, FcPatternDel, (FcPattern * p, const char* object), (p, object))                               \
    F(void, FcPatternDestroy, (FcPattern * p), (p))                                                         \
    F(FcPattern*, FcPatternDuplicate, (const FcPattern* p), (p))                                            \
    F(FcResult, FcPatternGet, (const FcPattern* p, const char* object, int id, FcValue* v),                 \
      (p, object, id, v))                                                                                   \
    F(FcResult, FcPatternGetBool, (const FcPattern* p, const char* object, int n, FcBool* b),               \
      (p, object, n, b))                                                                                    \
    F(FcResult, FcPatternGetCharSet, (const FcPattern* p, const char* object, int n, FcCharSet** c),        \
      (p, object, n, c))                                                                                    \
    F(FcResult, FcPatternGetDouble, (const FcPattern* p, const char* object, int n, double* d),             \
      (p, object, n, d))                                                                                    \
    F(FcResult, FcPatternGetFTFace, (const FcPattern* p, const char* object, int n, FT_Face* f),            \
      (p, object, n, f))                                                                                    \
    F(FcResult, FcPatternGetInteger, (const FcPattern* p, const char* object, int n, int* i),               \
      (p, object, n, i))                                                                                    \
    F(FcResult, FcPatternGetMatrix, (const FcPattern* p, const char* object, int n, FcMatrix** s),          \
      (p, object, n, s))                                                                                    \
    F(FcResult, FcPatternGetString, (const FcPattern* p, const char* object, int n, FcChar8** s),           \
      (p, object, n, s))                                                                                    \
    F(void, FcPatternPrint, (const FcPattern* p), (p))                                                      \
    F(FcPattern*, FcPatternVaBuild, (FcPattern * p, va_list va), (p, va))                                   \
    F(int, FcStrCmpIgnoreCase, (const FcChar8* s1, const FcChar8* s2), (s1, s2))                            \
    F(int, FcUtf16ToUcs4, (const FcChar8* src_orig, FcEndian endian, FcChar32* dst, int len),               \
      (src_orig, endian, dst, len))                                                                         \
    F(FcBool, FcUtf8Len, (const FcChar8* string, int len, int* nchar, int* wchar),                          \
      (string, len, nchar, wchar))                                                                          \
    F(int, FcUtf8ToUcs4, (const FcChar8* src_orig, FcChar32* dst, int len), (src_orig, dst, len))

namespace {

// The pointers have the headers' own types: a forward whose parameters
// differed from the library's would not compile.
struct CFontFunctions {
#define PEEPKIN_FONT_POINTER(result, name, params, args) decltype(&::name) name = nullptr;
    PEEPKIN_FONT_FUNCTIONS(PEEPKIN_FONT_POINTER)
#undef PEEPKIN_FONT_POINTER
};

std::once_flag s_once;
bool s_bLoaded = false;
CFontFunctions s_fonts;
// The pages of the loaded libraries that hold only what their files hold: code
// and read-only data, never written (relocated data is in writable segments).
std::vector<std::pair<uintptr_t, size_t>> s_fileOnlyPages;

int AddName(dl_phdr_info* info, size_t, void* data) {
    static_cast<std::set<std::string>*>(data)->insert(info->dlpi_name);
    return 0;
}

// Whether the object's code was patched where it was loaded (text
// relocations): then its code pages are its own, not the file's.
bool HasTextRelocations(const dl_phdr_info* info) {
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_DYNAMIC) continue;
        for (auto* d = reinterpret_cast<const ElfW(Dyn)*>(info->dlpi_addr + ph.p_vaddr); d->d_tag != DT_NULL;
             ++d) {
            if (d->d_tag == DT_TEXTREL || (d->d_tag == DT_FLAGS && (d->d_un.d_val & DF_TEXTREL))) return true;
        }
    }
    return false;
}

int AddFileOnlyPages(dl_phdr_info* info, size_t, void* data) {
    const auto& before = *static_cast<const std::set<std::string>*>(data);
    if (before.count(info->dlpi_name) != 0 || HasTextRelocations(info)) return 0;
    const uintptr_t page = static_cast<uintptr_t>(sysconf(_SC_PAGESIZE));
    for (int i = 0; i < info->dlpi_phnum; ++i) {
        const ElfW(Phdr)& ph = info->dlpi_phdr[i];
        if (ph.p_type != PT_LOAD || (ph.p_flags & PF_W) != 0) continue;
        // Whole pages inside the segment: a page it shares with a writable one is left.
        const uintptr_t start = (info->dlpi_addr + ph.p_vaddr + page - 1) & ~(page - 1);
        const uintptr_t end = (info->dlpi_addr + ph.p_vaddr + ph.p_filesz) & ~(page - 1);
        if (end > start) s_fileOnlyPages.emplace_back(start, end - start);
    }
    return 0;
}

void Load() {
    std::set<std::string> before;
    dl_iterate_phdr(AddName, &before);
    // Fontconfig brings FreeType in; both are looked in for every function.
    void* fontconfig = dlopen(kFontconfigLibraryFile, RTLD_NOW | RTLD_LOCAL);
    void* freetype = fontconfig != nullptr ? dlopen(kFreetypeLibraryFile, RTLD_NOW | RTLD_LOCAL) : nullptr;
    if (freetype == nullptr) return;
    CFontFunctions found;
    bool bAll = true;
#define PEEPKIN_FONT_RESOLVE(result, name, params, args)                                                 \
    found.name = reinterpret_cast<decltype(&::name)>(dlsym(fontconfig, #name));                          \
    if (found.name == nullptr) found.name = reinterpret_cast<decltype(&::name)>(dlsym(freetype, #name)); \
    bAll = bAll && found.name != nullptr;
    PEEPKIN_FONT_FUNCTIONS(PEEPKIN_FONT_RESOLVE)
#undef PEEPKIN_FONT_RESOLVE
    // Never closed: fontconfig and FreeType keep state for the life of the
    // process, and the toolkit holds their objects.
    if (!bAll) return;
    dl_iterate_phdr(AddFileOnlyPages, &before);
    s_fonts = found;
    s_bLoaded = true;
}

const CFontFunctions& Fonts() {
    std::call_once(s_once, Load);
    if (!s_bLoaded) {
        // A text without its fonts cannot be drawn; the libraries are the
        // package's own dependencies, so this is a broken installation.
        const char* why = dlerror();
        std::fprintf(stderr, "peepkin: cannot load the font libraries %s and %s%s%s\n",
                     kFontconfigLibraryFile, kFreetypeLibraryFile, why != nullptr ? ": " : "",
                     why != nullptr ? why : "");
        std::_Exit(1);
    }
    return s_fonts;
}

}  // namespace

void ReleaseFontLibraryPages() {
    // Private file pages never written: dropped, they are read again from the
    // file (the system's cache) when next run. A debugger's breakpoints in
    // them would go too.
    for (const auto& [start, size] : s_fileOnlyPages)
        madvise(reinterpret_cast<void*>(start), size, MADV_DONTNEED);
}

extern "C" {

#define PEEPKIN_FONT_FORWARD(result, name, params, args) \
    result name params { return Fonts().name args; }
PEEPKIN_FONT_FUNCTIONS(PEEPKIN_FONT_FORWARD)
#undef PEEPKIN_FONT_FORWARD

}  // extern "C"

#else  // the libraries are linked

void ReleaseFontLibraryPages() {}

#endif

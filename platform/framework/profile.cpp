#include "platform/framework/profile.h"

#include <optional>
#include <string_view>

// The file format, as this engine reads it, which is how the platform's own
// profile functions have always read it:
//  - A line ends at a CR, an LF or a CR LF; empty lines mean nothing.
//  - Every line is trimmed of white space: space, tab, LF, VT, FF, CR and the
//    end-of-file mark 0x1A.
//  - A line starting with '[' that has a ']' later is a section header: the
//    name lies between the '[' and the last ']'. Any other line is a key line:
//    the name is what stands before the first '=', the value what follows it.
//    A line without '=' is a key without a value: it reads as missing, and a
//    later key of its name is not seen either. A ';' is nothing special.
//  - Key lines before the first header belong to the section with the empty
//    name.
//  - Names and values are trimmed, and end at a NUL byte. Names match
//    regardless of ASCII case; the first of two equal sections or keys counts.
//  - A value in single or in double quotes loses them.
//  - After a UTF-8 byte-order mark the file is UTF-8 text, which is handed over
//    in the system's code page; without one, bytes are handed over as they are.
// A write changes the one line of its key (or adds one), and keeps every other
// byte.

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a';
}

std::string_view TrimLeft(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    return s;
}

std::string_view TrimRight(std::string_view s) {
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string_view Trim(std::string_view s) { return TrimRight(TrimLeft(s)); }

std::string_view UpToNul(std::string_view s) { return s.substr(0, s.find('\0')); }

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string Cut(std::string_view s) { return std::string(s.substr(0, kProfileValueMax)); }

// The default as a read hands it back: cut, without trailing blanks.
std::string DefaultOf(std::string_view def) {
    def = def.substr(0, kProfileValueMax);
    while (!def.empty() && (def.back() == ' ' || def.back() == '\t')) def.remove_suffix(1);
    return std::string(def);
}

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end) its
// line end, one of CR LF, LF and CR.
struct Line {
    size_t begin = 0;
    size_t contentEnd = 0;
    size_t end = 0;
};

Line LineAt(std::string_view text, size_t pos) {
    Line line{pos, text.size(), text.size()};
    const size_t brk = text.find_first_of("\r\n", pos);
    if (brk != std::string_view::npos) {
        line.contentEnd = brk;
        line.end = brk + (text.substr(brk, 2) == "\r\n" ? 2 : 1);
    }
    return line;
}

// A line ended by an LF without a CR: in a CRLF file only a value's own line
// feed makes one.
bool EndsInBareLf(std::string_view text, const Line& line) {
    return line.end == line.contentEnd + 1 && text[line.contentEnd] == '\n';
}

bool IsEmptyLine(const Line& line) { return line.contentEnd == line.begin && line.end > line.begin; }

bool HasBom(std::string_view text) { return text.substr(0, kBom.size()) == kBom; }

// A file of UTF-16 text, which the engine does not read: it is never written
// either, so that no byte-wise change can spoil it.
bool IsUtf16(std::string_view text) {
    return text.substr(0, 2) == "\xFF\xFE" || text.substr(0, 2) == "\xFE\xFF";
}

size_t ParseStart(std::string_view text) { return HasBom(text) ? kBom.size() : 0; }

// The line end most lines of the file use. An LF directly followed by CRLF is a
// value's own line feed and does not count, so a CRLF file holding such values
// stays a CRLF file.
std::string_view LineEndOf(std::string_view text) {
    size_t crlf = 0, lf = 0;
    for (size_t nl = text.find('\n'); nl != std::string_view::npos; nl = text.find('\n', nl + 1)) {
        if (nl > 0 && text[nl - 1] == '\r')
            ++crlf;
        else if (text.substr(nl + 1, 2) != "\r\n")
            ++lf;
    }
    return crlf > lf ? "\r\n" : "\n";
}

enum class LineKind { kOther, kSection, kKey };

struct Classified {
    LineKind kind = LineKind::kOther;
    std::string_view name;                   // trimmed section or key name, up to a NUL
    size_t equals = std::string_view::npos;  // offset of a key line's '=', if it has one
    size_t trimmedEnd = 0;                   // offset where the line's trimmed text ends
};

Classified Classify(std::string_view text, const Line& line) {
    Classified c;
    const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
    const std::string_view left = TrimLeft(content);
    const std::string_view trimmed = TrimRight(left);
    if (trimmed.empty()) return c;
    const size_t first = line.begin + (content.size() - left.size());
    c.trimmedEnd = first + trimmed.size();
    if (trimmed.front() == '[') {
        const size_t close = trimmed.rfind(']');
        if (close != std::string_view::npos && close > 0) {
            c.kind = LineKind::kSection;
            c.name = UpToNul(Trim(trimmed.substr(1, close - 1)));
            return c;
        }
    }
    c.kind = LineKind::kKey;
    const size_t eq = trimmed.find('=');
    if (eq == std::string_view::npos) {
        c.name = UpToNul(trimmed);
        return c;
    }
    c.name = UpToNul(TrimRight(trimmed.substr(0, eq)));
    c.equals = first + eq;
    return c;
}

// Where a key is, or where it would go, in the text of a file.
struct Location {
    bool sectionFound = false;
    size_t insertAt = 0;  // where a new key line of the section goes
    bool keyFound = false;
    Line keyLine;
    Classified key;
    // The empty line directly after a key line ended by a bare LF, which a
    // value written with a trailing LF leaves behind; begin == end when none.
    Line trailer;
};

Location Find(std::string_view text, std::string_view section, std::string_view key, bool crlfFile) {
    Location loc;
    // Keys before the first header belong to the section without a name.
    bool inSection = section.empty();
    loc.sectionFound = inSection;
    loc.insertAt = ParseStart(text);
    for (size_t pos = ParseStart(text); pos < text.size();) {
        const Line line = LineAt(text, pos);
        pos = line.end;
        const Classified c = Classify(text, line);
        if (c.kind == LineKind::kSection) {
            if (inSection) break;  // only the first section of that name counts
            if (EqualNoCase(c.name, section)) {
                inSection = loc.sectionFound = true;
                loc.insertAt = line.end;
            }
            continue;
        }
        if (!inSection || c.kind != LineKind::kKey) continue;

        Line next{line.end, line.end, line.end};
        if (EndsInBareLf(text, line) && line.end < text.size()) {
            const Line candidate = LineAt(text, line.end);
            if (IsEmptyLine(candidate)) next = candidate;
        }
        // New keys go after the section's last key. In a CRLF file the empty
        // line after a bare LF belongs to that key's value, not to the blank
        // lines that close the section. In an LF file the two look alike and the
        // new key goes before it; a later save of the older key then costs one
        // more line, once.
        loc.insertAt = (crlfFile && next.end > next.begin) ? next.end : line.end;
        if (EqualNoCase(c.name, key)) {
            loc.keyFound = true;
            loc.keyLine = line;
            loc.key = c;
            loc.trailer = next;
            break;  // the first key of that name counts
        }
    }
    return loc;
}

// The value as read: none for a key without '='.
std::optional<std::string_view> ValueOf(std::string_view text, const Location& loc) {
    if (loc.key.equals == std::string_view::npos) return std::nullopt;
    std::string_view value =
        UpToNul(TrimLeft(text.substr(loc.key.equals + 1, loc.key.trimmedEnd - loc.key.equals - 1)));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return value;
}

// Names are stored on a line of their own and must read back as the same name:
// no line ends, nothing that would make the line a header or split it at the
// wrong '=', and no NUL, where reading would end the name.
bool IsStorableName(std::string_view name) {
    return !name.empty() && name.find_first_of(std::string_view("=[]\r\n\0", 7)) == std::string_view::npos;
}

// A value may end in one LF (the program stores its window position that way);
// any other line end would start a line the file does not mean to have.
bool IsStorableValue(std::string_view value) {
    if (!value.empty() && value.back() == '\n') value.remove_suffix(1);
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// The file's text with key set to value.
std::string Updated(std::string_view text, std::string_view section, std::string_view key,
                    std::string_view value) {
    const std::string_view eol = LineEndOf(text);
    const Location loc = Find(text, section, key, eol == "\r\n");
    // A line end for content that lacks one. A CR already ends a line; in a
    // CRLF file it gets its LF.
    auto separator = [&](size_t at) -> std::string_view {
        if (at == ParseStart(text) || text[at - 1] == '\n') return {};
        if (text[at - 1] == '\r') return eol == "\r\n" ? "\n" : "";
        return eol;
    };
    const std::string line = std::string(key) + "=" + std::string(value) + std::string(eol);
    std::string out;
    out.reserve(text.size() + line.size() + section.size() + 8);

    if (loc.keyFound) {
        // A value written with a trailing LF leaves an empty line after its key
        // line. When the key line ends in a bare LF and exactly one empty line
        // follows, that line is taken as part of the old entry (and replaced)
        // if the new value ends in LF too, since it brings the empty line back,
        // or if the file uses CRLF, where that pattern can only come from such
        // a value. Saving the same value again thus leaves the file as it is.
        // In an LF file a new value without the LF leaves the empty line alone:
        // there it cannot be told from a blank line somebody put there.
        const bool endsInLf = !value.empty() && value.back() == '\n';
        const bool absorb = loc.trailer.end > loc.trailer.begin && (endsInLf || eol == "\r\n");
        const Line& last = absorb ? loc.trailer : loc.keyLine;
        size_t keepEnd = loc.key.trimmedEnd;
        std::string_view equals = "=";  // a key without one gets it
        if (loc.key.equals != std::string_view::npos) {
            equals = {};
            size_t valueBegin = loc.key.equals + 1;
            while (valueBegin < loc.keyLine.contentEnd && IsBlank(text[valueBegin])) ++valueBegin;
            // Keep the blanks after '=' unless the new value brings its own, so
            // that saving " x" again and again does not add a blank each time.
            keepEnd = (!value.empty() && IsBlank(value.front())) ? loc.key.equals + 1 : valueBegin;
        }
        out.append(text.substr(0, keepEnd));
        out.append(equals);
        out.append(value);
        // On a last line without a line end, a value's LF would otherwise
        // stand in for the line end and the next save would add one.
        std::string_view end = text.substr(last.contentEnd, last.end - last.contentEnd);
        if (end.empty() && endsInLf) end = eol;
        // An absorbed empty line whose own end is a bare LF would leave the new
        // key line looking like a stored LF again, and the next save would take
        // the line after it too: without an LF of its own the value's line gets
        // the file's line end.
        if (absorb && !endsInLf) end = eol;
        out.append(end);
        out.append(text.substr(last.end));
    } else if (loc.sectionFound) {
        out.append(text.substr(0, loc.insertAt));
        out.append(separator(loc.insertAt));
        out.append(line);
        out.append(text.substr(loc.insertAt));
    } else {
        out.append(text);
        out.append(separator(text.size()));
        out.append("[").append(section).append("]").append(eol);
        out.append(line);
    }
    return out;
}

size_t SharedPrefix(std::string_view a, std::string_view b) {
    size_t n = 0;
    while (n < a.size() && n < b.size() && a[n] == b[n]) ++n;
    return n;
}

}  // namespace

std::string ReadProfileString(const std::string& section, const std::string& key, const std::string& def,
                              const std::string& path, CProfileFiles& files) {
    std::string s(UpToNul(Trim(section))), k(UpToNul(Trim(key)));
    std::string text;
    // An empty name finds a line "=value", as the platform's functions do.
    if (files.ReadAll(path, text) != CProfileFiles::Read::kOk || IsUtf16(text)) return DefaultOf(def);
    const bool utf8 = HasBom(text);
    if (utf8) {
        s = files.Utf8FromSystem(s);
        k = files.Utf8FromSystem(k);
    }
    const Location loc = Find(text, s, k, false);
    const std::optional<std::string_view> value = loc.keyFound ? ValueOf(text, loc) : std::nullopt;
    if (!value) return DefaultOf(def);
    return Cut(utf8 ? files.SystemFromUtf8(*value) : std::string(*value));
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& path, CProfileFiles& files) {
    std::string s(Trim(section)), k(Trim(key)), v(value);
    if (!IsStorableName(s) || !IsStorableName(k) || !IsStorableValue(v)) return false;

    std::string text;
    const CProfileFiles::Read read = files.ReadAll(path, text);
    if (read == CProfileFiles::Read::kFailed) return false;  // what cannot be read cannot be kept
    const bool exists = read == CProfileFiles::Read::kOk;
    // A file the user made read-only stays as it is, as with the platform's own
    // profile functions; replacing it would not ask.
    if (exists && (!files.MayChange(path) || IsUtf16(text))) return false;
    if (HasBom(text)) {
        s = files.Utf8FromSystem(s);
        k = files.Utf8FromSystem(k);
        v = files.Utf8FromSystem(v);
        if (!IsStorableName(s) || !IsStorableName(k) || !IsStorableValue(v)) return false;
    }
    const std::string updated = Updated(text, s, k, v);
    if (exists && updated == text) return true;
    return files.Replace(path, updated, SharedPrefix(text, updated));
}

std::u32string CodePointsFromUtf8(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        const size_t len = b < 0x80 ? 1 : b < 0xC2 ? 0 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : b < 0xF5 ? 4 : 0;
        if (len == 0) {
            out += U'\xFFFD';
            ++i;
            continue;
        }
        char32_t cp = len == 1 ? b : b & (0x7Fu >> len);
        size_t n = 1;
        for (; n < len && i + n < text.size() && (static_cast<unsigned char>(text[i + n]) & 0xC0) == 0x80;
             ++n)
            cp = (cp << 6) | (static_cast<unsigned char>(text[i + n]) & 0x3Fu);
        i += n;
        static constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
        const bool bad = n < len || cp < kLeast[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF);
        out += bad ? U'\xFFFD' : cp;
    }
    return out;
}

#include "platform/framework/profile.h"

#include <string_view>

// The file format, as this engine reads it:
//  - Lines end at LF; one CR before the LF (or at the very end of the file) is
//    not part of the line. A lone CR elsewhere is an ordinary byte.
//  - A UTF-8 byte-order mark at the start is skipped, and kept when writing.
//  - A NUL byte is an ordinary byte: it never ends a line or the file, and a
//    value holding one is returned whole.
//  - A line whose first non-blank byte is '[' and which has a ']' later is a
//    section header; the name is what lies between them. A '[' without a ']'
//    makes a line of junk, so a broken header does not end the section above it.
//  - A line whose first non-blank byte is ';' is a comment.
//  - Any other line with a '=' and a non-empty name before it is a key line.
//    Key lines before the first header belong to no section and are never read.
//  - Everything else is kept as it is and means nothing.
// Names and values are trimmed of spaces and tabs, names match regardless of
// ASCII case, and the first of two equal sections or keys is the one that counts.

namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

char LowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (LowerAscii(a[i]) != LowerAscii(b[i])) return false;
    return true;
}

std::string Cut(std::string_view s) { return std::string(s.substr(0, kProfileValueMax)); }

// One line of the file: [begin, contentEnd) is its text, [contentEnd, end) its line end.
struct Line {
    size_t begin = 0;
    size_t contentEnd = 0;
    size_t end = 0;
};

Line LineAt(std::string_view text, size_t pos) {
    Line line{pos, text.size(), text.size()};
    const size_t nl = text.find('\n', pos);
    if (nl != std::string_view::npos) {
        line.contentEnd = nl;
        line.end = nl + 1;
    }
    if (line.contentEnd > pos && text[line.contentEnd - 1] == '\r') --line.contentEnd;
    return line;
}

// A line ended by an LF without a CR: in a CRLF file only a value's own line
// feed makes one.
bool EndsInBareLf(std::string_view text, const Line& line) {
    return line.end == line.contentEnd + 1 && text[line.contentEnd] == '\n';
}

// Nothing but a line end (a lone CR can only be one at the end of the file).
bool IsEmptyLine(const Line& line) { return line.contentEnd == line.begin && line.end > line.begin; }

size_t ParseStart(std::string_view text) { return text.substr(0, kBom.size()) == kBom ? kBom.size() : 0; }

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
    std::string_view name;  // trimmed section or key name
    size_t equals = 0;      // offset of the '=' of a key line
};

Classified Classify(std::string_view text, const Line& line) {
    Classified c;
    const std::string_view content = text.substr(line.begin, line.contentEnd - line.begin);
    size_t first = 0;
    while (first < content.size() && IsBlank(content[first])) ++first;
    if (first == content.size() || content[first] == ';') return c;
    if (content[first] == '[') {
        const size_t close = content.find(']', first + 1);
        if (close != std::string_view::npos) {
            c.kind = LineKind::kSection;
            c.name = Trim(content.substr(first + 1, close - first - 1));
        }
        return c;
    }
    const size_t eq = content.find('=');
    if (eq == std::string_view::npos) return c;
    c.name = Trim(content.substr(0, eq));
    if (c.name.empty()) return c;
    c.kind = LineKind::kKey;
    c.equals = line.begin + eq;
    return c;
}

// Where a key is, or where it would go, in the text of a file.
struct Location {
    bool sectionFound = false;
    size_t insertAt = 0;  // where a new key line of the section goes
    bool keyFound = false;
    Line keyLine;
    size_t equals = 0;
    // The empty line directly after a key line ended by a bare LF, which a
    // value written with a trailing LF leaves behind; begin == end when none.
    Line trailer;
};

Location Find(std::string_view text, std::string_view section, std::string_view key, bool crlfFile) {
    Location loc;
    bool inSection = false;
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
            loc.equals = c.equals;
            loc.trailer = next;
            break;  // the first key of that name counts
        }
    }
    return loc;
}

std::string ValueOf(std::string_view text, const Location& loc) {
    std::string_view value = Trim(text.substr(loc.equals + 1, loc.keyLine.contentEnd - loc.equals - 1));
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
        value = value.substr(1, value.size() - 2);
    return Cut(value);
}

// Names are stored on a line of their own and must read back as the same name:
// no line ends, nothing that would make the line a header, a comment or split
// it at the wrong '=', and no NUL, which the platform's C-string calls could
// never pass. A key may not start with ';', which would make its line a comment.
bool IsStorableName(std::string_view name, bool isKey) {
    if (name.empty() || (isKey && name.front() == ';')) return false;
    return name.find_first_of(std::string_view("=[]\r\n\0", 7)) == std::string_view::npos;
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
    // A line end for content that lacks one; after a lone CR at the end only the
    // LF is missing.
    auto separator = [&](size_t at) -> std::string_view {
        if (at == ParseStart(text) || text[at - 1] == '\n') return {};
        return text[at - 1] == '\r' ? "\n" : eol;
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
        size_t valueBegin = loc.equals + 1;
        while (valueBegin < loc.keyLine.contentEnd && IsBlank(text[valueBegin])) ++valueBegin;
        // Keep the blanks after '=' unless the new value brings its own, so
        // that saving " x" again and again does not add a blank each time.
        const size_t keepEnd = (!value.empty() && IsBlank(value.front())) ? loc.equals + 1 : valueBegin;
        out.append(text.substr(0, keepEnd));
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

}  // namespace

std::string ReadProfileString(const std::string& section, const std::string& key, const std::string& def,
                              const std::string& path, CProfileFiles& files) {
    const std::string_view s = Trim(section), k = Trim(key);
    std::string text;
    if (s.empty() || k.empty() || files.ReadAll(path, text) != CProfileFiles::Read::kOk) return Cut(def);
    const Location loc = Find(text, s, k, false);
    return loc.keyFound ? ValueOf(text, loc) : Cut(def);
}

bool WriteProfileString(const std::string& section, const std::string& key, const std::string& value,
                        const std::string& path, CProfileFiles& files) {
    const std::string_view s = Trim(section), k = Trim(key);
    if (!IsStorableName(s, false) || !IsStorableName(k, true) || !IsStorableValue(value)) return false;

    std::string text;
    const CProfileFiles::Read read = files.ReadAll(path, text);
    if (read == CProfileFiles::Read::kFailed) return false;  // what cannot be read cannot be kept
    const bool exists = read == CProfileFiles::Read::kOk;
    // A file the user made read-only stays as it is, as with the platform's own
    // profile functions; replacing it would not ask.
    if (exists && !files.MayChange(path)) return false;
    const std::string updated = Updated(text, s, k, value);
    if (exists && updated == text) return true;
    return files.Replace(path, updated);
}

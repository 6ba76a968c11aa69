/*
 * Runs a text scenario against one simulated desktop and reports whether it passed, did not hold,
 * or was badly written. RunScenario splits the text into lines and hands them to a Runner, which
 * cuts each line into words and calls the member function its first word stands for. These
 * functions change or read a single sim::World, so each line builds on what earlier ones left
 * there, and a program must be started before its values can be checked. Lines that open a block
 * (settings, for, expect menu) read the following lines themselves and move the caller's index to
 * the closing word. Trouble of either kind is thrown as a Problem and becomes one message, with
 * file and line, in RunScenario.
 */
#include "tools/peepkin-sim/scenario.h"

#include <strings.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <utility>
#include <vector>

#include "app/eyesapp.h"
#include "eyes/eyesdlg.h"
#include "platform/framework/menurows.h"
#include "platform/framework/messages.h"
#include "platform/framework/scale.h"
#include "platform/posix/profilefiles.h"
#include "platform/sim/simworld.h"
#include "res/resource.h"
#include "tests/support/sim_eyes.h"
#include "tools/peepkin-sim/gif.h"
#include "tools/peepkin-sim/png.h"
#include "tools/peepkin-sim/svg.h"
#include "tools/peepkin-sim/xpmfile.h"

namespace {

// Thrown by Bad and Fail to leave a command from any depth. ExpectNot catches it to turn a failure
// into success, and RunScenario catches what is left.
struct Problem {
    // BadInput when the scenario itself cannot be carried out as written, Failed when it is well
    // formed but the simulated desktop is not in the state it asks for. ExpectNot relies on this
    // difference.
    ScenarioResult kind;
    // Holds only the reason. File, line and table row are added in RunScenario, so messages need
    // not mention them.
    std::string message;
};

// For malformed words, numbers out of bounds and names that do not exist. As it never returns,
// code after a call may rely on the condition that was tested.
[[noreturn]] void Bad(const std::string& message) { throw Problem{ScenarioResult::BadInput, message}; }
// For a check that does not hold or a step the present state does not allow. Choosing between this
// and Bad matters: under "expect not", a Fail counts as success and a Bad still ends the scenario.
[[noreturn]] void Fail(const std::string& message) { throw Problem{ScenarioResult::Failed, message}; }

// Bounds on what a scenario may ask for, so that no input makes the runner
// allocate without end or run for minutes: screens as large as any made, and
// pictures of at most 64 Mpixels.
constexpr int32_t kMaxScreenSide = 16384;
// 2 to the power 26, or 67,108,864. A screen of 16384 x 16384 keeps to the side limit but has
// 268,435,456 pixels, so the area needs this limit of its own; 8192 x 8192 just fits.
constexpr int64_t kMaxScreenPixels = int64_t{1} << 26;
// The limit for frame and screenshot, through ScaleOption. Recording has a lower one of its own in
// Record.
constexpr int32_t kMaxScale = 1024;
constexpr int32_t kMaxIconSize = 4096;
// In bytes, without the line ending. One longer line refuses the whole scenario before any command
// has run.
constexpr size_t kMaxLineLength = 64 * 1024;
// A day of the eyes' time in one line: a few seconds to run, longer than any
// scenario needs.
constexpr int64_t kMaxAdvanceMs = int64_t{24} * 60 * 60 * 1000;
// Rounded down, so a tick count within this limit, multiplied by TICK_PERIOD_MS, never exceeds
// kMaxAdvanceMs and cannot overflow.
constexpr int64_t kMaxAdvanceTicks = kMaxAdvanceMs / TICK_PERIOD_MS;

// --- Reading the text ---------------------------------------------------------

int HexDigit(char c) {
    // Gives 0 to 15, or -1 for any other character. Callers must test for the negative value
    // before they combine digits.
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Backslash escapes: \n \r \t \0 \\ \" \xHH.
std::string Unescape(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        // A backslash that is the last character has nothing to escape and is kept as it is.
        if (s[i] != '\\' || i + 1 >= s.size()) {
            out += s[i];
            continue;
        }
        const char c = s[++i];
        switch (c) {
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            case 't': out += '\t'; break;
            // One zero byte, not the start of an octal number: \012 gives a zero byte followed by
            // the characters 1 and 2.
            case '0': out += '\0'; break;
            case 'x': {
                // Both positions are checked against the end first, so a cut-off escape such as
                // \x4 gives -1 and is refused. \x41 gives 4 * 16 + 1 = 65, the letter A.
                const int hi = i + 1 < s.size() ? HexDigit(s[i + 1]) : -1;
                const int lo = i + 2 < s.size() ? HexDigit(s[i + 2]) : -1;
                if (hi < 0 || lo < 0) Bad("\\x needs two hex digits");
                out += static_cast<char>(hi * 16 + lo);
                i += 2;
                break;
            }
            default: out += c; break;
        }
    }
    return out;
}

// Splits a line into words; "quoted words" may hold spaces and escapes; # starts a comment.
std::vector<std::string> Tokenize(const std::string& line) {
    // Works in two steps: the loop finds where each word ends and leaves escapes untouched, then
    // Unescape decodes the word if it had a quoted part. In a word without quotes a backslash is
    // an ordinary character.
    std::vector<std::string> tokens;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // Tested only where a word begins, so a # inside a word is kept. That is why 3,4=#FF0000
        // stays whole although it holds a #.
        if (i >= line.size() || line[i] == '#') break;
        std::string raw;
        // Quotes may open in the middle of a word: title="My Window" becomes the one word title=My
        // Window. Once any part was quoted, the whole word is unescaped.
        bool quoted = false;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] == '"') {
                quoted = true;
                ++i;
                while (i < line.size() && line[i] != '"') {
                    // Copies the backslash here and the character after it on the next line, so
                    // that \" does not end the quoted part. The pair stays undecoded until
                    // Unescape sees it.
                    if (line[i] == '\\' && i + 1 < line.size()) raw += line[i++];
                    raw += line[i++];
                }
                if (i >= line.size()) Bad("unterminated quote");
                ++i;
            } else {
                raw += line[i++];
            }
        }
        // The word is added even when it is empty, so "" gives an empty word, which is how a
        // scenario passes an empty text.
        tokens.push_back(quoted ? Unescape(raw) : raw);
    }
    return tokens;
}

// Reads decimal, or hexadecimal after 0x, with an optional sign: -0x10 gives -16. The sign and
// prefix are taken off by hand because std::from_chars accepts neither a plus sign nor 0x.
int64_t ParseNumber(const std::string& s) {
    int64_t value = 0;
    const char* begin = s.data();
    const char* end = s.data() + s.size();
    bool negative = false;
    if (begin != end && (*begin == '-' || *begin == '+')) negative = *begin++ == '-';
    int base = 10;
    // Wants at least one character after the prefix. A bare 0x is therefore read as decimal, stops
    // at the x and is refused below.
    if (end - begin > 2 && begin[0] == '0' && (begin[1] == 'x' || begin[1] == 'X')) {
        base = 16;
        begin += 2;
    }
    auto [ptr, ec] = std::from_chars(begin, end, value, base);
    // The number has to reach the end of the word, so 12px is refused rather than read as 12.
    // Values too large for 64 bits come back as an error in ec.
    if (ec != std::errc() || ptr != end || begin == end) Bad("not a number: '" + s + "'");
    return negative ? -value : value;
}

// Reads 64 bits first and then checks the range, so 0xFFFFFFFF is refused as 4294967295 instead of
// wrapping to -1.
int32_t ParseInt(const std::string& s) {
    const int64_t v = ParseNumber(s);
    if (v < INT32_MIN || v > INT32_MAX) Bad("number out of range: " + s);
    return static_cast<int32_t>(v);
}

// The count is exact: a point with three numbers is as wrong as one with a single number. The text
// in what appears only in the message, as the form that was expected.
std::vector<int32_t> ParseList(const std::string& s, size_t count, const char* what) {
    std::vector<int32_t> values;
    std::stringstream ss(s);
    std::string part;
    while (std::getline(ss, part, ',')) values.push_back(ParseInt(part));
    if (values.size() != count) Bad(std::string("expected ") + what + ", got '" + s + "'");
    return values;
}

CPoint ParsePoint(const std::string& s) {
    auto v = ParseList(s, 2, "X,Y");
    return {v[0], v[1]};
}

CRect ParseRect(const std::string& s) {
    auto v = ParseList(s, 4, "L,T,R,B");
    return {v[0], v[1], v[2], v[3]};
}

std::string FormatPoint(CPoint p) { return std::to_string(p.x) + "," + std::to_string(p.y); }
std::string FormatRect(const CRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + "," + std::to_string(r.right) + "," +
           std::to_string(r.bottom);
}

std::string FormatColor(CColor c) {
    // Exactly enough for #, six digits and the closing zero. The result has the form ParseColor
    // reads: 255, 128, 0 gives #FF8000.
    char buf[8];
    std::snprintf(buf, sizeof buf, "#%02X%02X%02X", c.r, c.g, c.b);
    return buf;
}

CColor ParseColor(const std::string& s) {
    if (s.size() != 7 || s[0] != '#') Bad("expected #RRGGBB, got '" + s + "'");
    // All six digits are checked before byte runs, so HexDigit cannot give it -1. For #FF8000,
    // byte(1) is 15 * 16 + 15 = 255, byte(3) is 8 * 16 = 128 and byte(5) is 0.
    for (size_t i = 1; i < 7; ++i)
        if (HexDigit(s[i]) < 0) Bad("expected #RRGGBB, got '" + s + "'");
    auto byte = [&](size_t at) { return static_cast<uint8_t>(HexDigit(s[at]) * 16 + HexDigit(s[at + 1])); };
    return {byte(1), byte(3), byte(5)};
}

bool EndsWith(const std::string& s, const std::string& end) {
    // The text must be longer than the ending, so a bare .png does not count as a file name. Upper
    // and lower case differ.
    return s.size() > end.size() && s.compare(s.size() - end.size(), end.size(), end) == 0;
}

// name=value words after the command's fixed words.
std::map<std::string, std::string> Options(const std::vector<std::string>& t, size_t from,
                                           std::vector<std::string>* flags = nullptr) {
    std::map<std::string, std::string> options;
    for (size_t i = from; i < t.size(); ++i) {
        // Cuts at the first equals sign, so a value may contain more of them: title=a=b gives the
        // name title and the value a=b.
        const size_t eq = t[i].find('=');
        if (eq == std::string::npos) {
            // A word without an equals sign is an error unless the caller passes a flags vector.
            // Callers that do must check the collected words themselves.
            if (flags == nullptr) Bad("expected name=value, got '" + t[i] + "'");
            flags->push_back(t[i]);
        } else {
            // When a name is given twice, the later value replaces the earlier one.
            options[t[i].substr(0, eq)] = t[i].substr(eq + 1);
        }
    }
    return options;
}

// The names a scenario may use in place of a command's number. A new menu command needs an entry
// here to be found by its name; without one, FindMenuItem still finds it by its text or its
// decimal number.
const std::map<std::string, UINT>& CommandIds() {
    static const std::map<std::string, UINT> ids{
        {"ID_QUIT", ID_QUIT},
        {"ID_TOPMOST", ID_TOPMOST},
        {"ID_ABOUT", ID_ABOUT},
        {"ID_TOPMOST_JP", ID_TOPMOST_JP},
        {"ID_ABOUT_JP", ID_ABOUT_JP},
        {"ID_QUIT_JP", ID_QUIT_JP},
        {"ID_LOOK_STARRYNIGHT", ID_LOOK_STARRYNIGHT},
        {"ID_LOOK_STAR", ID_LOOK_STAR},
        {"ID_LOOK_SALMONPINK", ID_LOOK_SALMONPINK},
        {"ID_LOOK_STARRYNIGHT_JP", ID_LOOK_STARRYNIGHT_JP},
        {"ID_LOOK_STAR_JP", ID_LOOK_STAR_JP},
        {"ID_LOOK_SALMONPINK_JP", ID_LOOK_SALMONPINK_JP},
        {"ID_LOOK_MONOCHROME", ID_LOOK_MONOCHROME},
        {"ID_LOOK_PINKSNOW", ID_LOOK_PINKSNOW},
        {"ID_LOOK_MONOCHROME_JP", ID_LOOK_MONOCHROME_JP},
        {"ID_LOOK_PINKSNOW_JP", ID_LOOK_PINKSNOW_JP},
        {"ID_GOACTIVE", ID_GOACTIVE},
        {"ID_GOACTIVE_JP", ID_GOACTIVE_JP},
        {"ID_TASKLIST_JP", ID_TASKLIST_JP},
        {"ID_TASKLIST", ID_TASKLIST},
    };
    return ids;
}

UINT ParseKey(const std::string& s) {
    static const std::map<std::string, UINT> names{
        {"shift", VK_SHIFT}, {"c", VK_C}, {"enter", VK_RETURN}, {"escape", VK_ESCAPE}};
    // Names are compared in lower case, so Shift and SHIFT are the same key. Anything that is not
    // a name is read as a number, for example 0x43.
    std::string lower = s;
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    auto it = names.find(lower);
    if (it != names.end()) return it->second;
    return static_cast<UINT>(ParseInt(s));
}

// Searches depth first and returns the first match in menu order, or null. The pointer leads into
// the caller's items, so it must be used before that menu changes.
const CMenuItem* FindMenuItem(const std::vector<CMenuItem>& items, const std::string& key) {
    for (const CMenuItem& item : items) {
        if (item.kind != CMenuTemplateItem::Kind::Separator) {
            // Separators never match. Popups match by their text alone, commands by text, by a
            // name from CommandIds or by decimal id.
            const bool byText = item.text == key;
            const bool byId =
                item.kind == CMenuTemplateItem::Kind::Command &&
                (CommandIds().count(key) ? CommandIds().at(key) == item.id : std::to_string(item.id) == key);
            if (byText || byId) return &item;
        }
        // An item is tested before its children, so a popup with the wanted text wins over a
        // command of the same text inside it. Choose then refuses it, because it takes only
        // commands.
        if (const CMenuItem* inner = FindMenuItem(item.children, key)) return inner;
    }
    return nullptr;
}

// --- Menu rows: one line a row, two spaces deeper for each sub-menu ------------------

std::string MenuRow(int depth, const std::string& kind, const std::string& text, bool bChecked,
                    bool bGrayed) {
    // Every word other than separator and popup becomes an item. Callers therefore have to pass
    // one of the three words; ParseMenuRow checks this beforehand.
    const CMenuRow::Kind k = kind == "separator" ? CMenuRow::Kind::Separator
                             : kind == "popup"   ? CMenuRow::Kind::Popup
                                                 : CMenuRow::Kind::Item;
    return MenuRowLine({depth, k, text, bChecked, bGrayed});
}

// Appends to out without clearing it, so that the recursion can build a single text. A popup's own
// row comes first, then its children one level deeper.
void AddMenuRows(const std::vector<CMenuItem>& items, int depth, std::string& out) {
    for (const CMenuItem& item : items) {
        switch (item.kind) {
            case CMenuTemplateItem::Kind::Separator:
                out += MenuRow(depth, "separator", "", false, false);
                break;
            case CMenuTemplateItem::Kind::Command:
                out += MenuRow(depth, "item", item.text, item.bChecked, item.bGrayed);
                break;
            case CMenuTemplateItem::Kind::Popup:
                out += MenuRow(depth, "popup", item.text, item.bChecked, item.bGrayed);
                AddMenuRows(item.children, depth + 1, out);
                break;
        }
    }
}

// A row as a scenario writes it, in the form AddMenuRows gives: the marks may come
// in any order, the indentation is two spaces a level.
std::string ParseMenuRow(const std::string& line) {
    // Counted on the raw line because Tokenize drops leading blanks. On a blank line this is npos,
    // which does no harm since the test for no words returns first.
    const size_t indent = line.find_first_not_of(' ');
    const std::vector<std::string> t = Tokenize(line);
    // Blank and comment lines add nothing, so a block may be spaced out and annotated freely.
    if (t.empty()) return "";
    if (indent % 2 != 0) Bad("a menu row is indented by two spaces a level");
    const std::string& kind = t[0];
    // Index of the first mark. A separator has no text, so its marks start at word 1; for item and
    // popup the text moves this on to 2.
    size_t next = 1;
    std::string text;
    if (kind == "item" || kind == "popup") {
        if (t.size() < 2) Bad(kind + " needs its text");
        text = t[next++];
    } else if (kind != "separator") {
        Bad("a menu row is item \"TEXT\", popup \"TEXT\" or separator, not '" + kind + "'");
    }
    bool checked = false, grayed = false;
    for (; next < t.size(); ++next) {
        if (t[next] == "checked")
            checked = true;
        else if (t[next] == "grayed")
            grayed = true;
        else
            Bad("unknown menu row mark '" + t[next] + "' (checked, grayed)");
    }
    // Goes through the same MenuRow as the rows of the open menu, so the two can be compared as
    // plain text. A row indented by four spaces gets depth 2.
    return MenuRow(static_cast<int>(indent / 2), kind, text, checked, grayed);
}

// Reads in binary mode, so carriage returns survive for the checks on exact bytes. A file that
// cannot be opened and an empty one both give an empty string; *exists tells them apart.
std::string ReadFileBytes(const std::string& path, bool* exists) {
    std::ifstream in(path, std::ios::binary);
    *exists = static_cast<bool>(in);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// --- The runner -------------------------------------------------------------------

class Runner {
public:
    // The window namer and the program factory are set here, before any line can start a program.
    // The lambda makes a new CEyesApp at each call. The out stream is kept by reference and must
    // outlive the Runner.
    Runner(std::string file, std::ostream& out) : m_file(std::move(file)), m_out(out) {
        m_world.SetWindowNamer(&ProgramWindowName);
        m_world.SetProgram([] { return std::make_unique<CEyesApp>(); });
    }

    void Run(const std::vector<std::string>& text) {
        std::vector<Line> lines;
        // Lines are numbered from 1, as messages show them. This also lets m_rowLine use 0 for "no
        // row".
        for (size_t i = 0; i < text.size(); ++i) lines.push_back({text[i], static_cast<int>(i + 1)});
        RunLines(lines);
        // A scenario that ends without "record stop" still gets its GIF. A Problem leaves Run
        // before this point, so a recording that is still open then writes nothing.
        if (m_recording) StopRecording();
    }

    int LineNumber() const { return m_line; }
    // Where a problem inside a table's block comes from.
    std::string RowNote() const {
        return m_rowLine != 0 ? " (the row on line " + std::to_string(m_rowLine) + ")" : std::string();
    }

private:
    using Handler = void (Runner::*)(const std::vector<std::string>&);

    // A line of the file, or of a table's block with a row's cells put in.
    struct Line {
        // Raw text, not yet cut into words, because a settings block needs it exactly as written.
        std::string text;
        // The line's place in the file. Lines made from a table's block keep the number of the
        // block line they came from, so messages point at real text.
        int number;
    };

    // Also called by RunTable for each row's expanded block. The block readers get i by reference
    // and leave it on the closing line, which the loop's ++i then passes over.
    void RunLines(const std::vector<Line>& lines) {
        for (size_t i = 0; i < lines.size(); ++i) {
            // Set before the line is cut into words, so that an unterminated quote is reported on
            // its own line.
            m_line = lines[i].number;
            const std::vector<std::string> t = Tokenize(lines[i].text);
            if (t.empty()) continue;
            // Blocks are handled ahead of the command table because a handler gets only the words
            // of its own line and cannot reach the lines that follow.
            if (t[0] == "settings") {
                ReadBlock(lines, i, t);
                continue;
            }
            if (t[0] == "for") {
                RunTable(lines, i, t);
                continue;
            }
            const bool menuBlock =
                t[0] == "expect" && t.back() == "menu" && (t.size() == 2 || (t.size() == 3 && t[1] == "not"));
            // Only collects the rows. The line then goes on to the normal dispatch, where
            // ExpectMenu compares them. The rows have to be read for "expect not menu" too, or
            // they would be run as commands.
            if (menuBlock) ReadMenuBlock(lines, i);
            auto it = Commands().find(t[0]);
            if (it == Commands().end()) Bad("unknown command '" + t[0] + "'");
            (this->*(it->second))(t);
        }
    }

    // --- Tables: one block for each row ---
    static std::string Trimmed(const std::string& s) {
        // Takes off spaces and tabs only. For a blank string both searches give npos, which is
        // tested before substr would use it.
        const size_t b = s.find_first_not_of(" \t"), e = s.find_last_not_of(" \t");
        return b == std::string::npos ? std::string() : s.substr(b, e - b + 1);
    }
    // Letters, digits and underscores, not starting with a digit, and not empty. WithCells uses
    // the same test to tell a column reference from ordinary braces.
    static bool IsName(const std::string& s) {
        if (s.empty() || std::isdigit(static_cast<unsigned char>(s[0]))) return false;
        return std::all_of(s.begin(), s.end(),
                           [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; });
    }

    // A line that holds only the word (and maybe a comment).
    static bool IsWord(const Line& line, const char* word) {
        // Going through Tokenize lets "do" and "done" be indented or followed by a comment.
        const std::vector<std::string> t = Tokenize(line.text);
        return t.size() == 1 && t[0] == word;
    }

    // "| cell | cell |", then blanks or a comment. A cell is the text between two
    // bars without the blanks around it; in double quotes, exactly the text
    // between them (a bar there is a bar).
    static std::vector<std::string> Cells(const std::string& text) {
        const std::string row = Trimmed(text);
        if (row.empty() || row[0] != '|') Bad("a table row starts with |");
        std::vector<std::string> cells;
        std::string cell;
        bool quoted = false;
        size_t i = 1;
        for (; i < row.size(); ++i) {
            // Between quotes a bar belongs to the cell, so the row | "a|b" | c | has two cells,
            // a|b and c.
            if (row[i] == '"') quoted = !quoted;
            if (row[i] != '|' || quoted) {
                cell += row[i];
                continue;
            }
            std::string value = Trimmed(cell);
            // Quotes are removed only when they enclose the whole cell. A cell such as title="x y"
            // keeps them, so that Tokenize still sees one word after the cell is put into a line.
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            cells.push_back(value);
            cell.clear();
        }
        if (quoted) Bad("unterminated quote");
        // What follows the last bar. Only blanks or a comment may stand there; anything else means
        // that the closing bar was left out.
        const std::string rest = Trimmed(cell);
        if (!rest.empty() && rest[0] != '#') Bad("a table row ends with |");
        return cells;
    }

    // The line with each {NAME} of a column replaced by the row's cell.
    static std::string WithCells(const std::string& text, const std::vector<std::string>& names,
                                 const std::vector<std::string>& cells) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
            const std::string name =
                close != std::string::npos ? text.substr(i + 1, close - i - 1) : std::string();
            // Braces without a closing partner or around something that is no name, such as {1},
            // are copied as they are. A proper name that is no column is an error, which catches
            // typing mistakes in the block.
            if (!IsName(name)) {
                out += text[i];
                continue;
            }
            const auto column = std::find(names.begin(), names.end(), name);
            if (column == names.end()) Bad("no column named " + name);
            // The cell goes straight to the output and is not searched again, so braces inside a
            // cell stay as text. With columns X and Y and cells 10 and 20, "cursor {X} {Y}"
            // becomes "cursor 10 20".
            out += cells[static_cast<size_t>(column - names.begin())];
            i = close;
        }
        return out;
    }

    // for NAME...   then rows "| cell | cell |", then do, the block, done: the block
    // runs once for each row, with {NAME} standing for the row's cell.
    void RunTable(const std::vector<Line>& lines, size_t& i, const std::vector<std::string>& t) {
        // m_rowLine is set while a row's block runs, so a value other than 0 here means one table
        // inside another. Only one row can be tracked at a time.
        if (m_rowLine != 0) Bad("a table inside a table's block");
        if (t.size() < 2) Bad("usage: for NAME... (then rows, do, the block, done)");
        const std::vector<std::string> names(t.begin() + 1, t.end());
        for (const std::string& name : names)
            if (!IsName(name)) Bad("not a column name: '" + name + "'");
        // Each row keeps its line number so that RowNote can name it when a line of the block
        // fails.
        std::vector<std::pair<int, std::vector<std::string>>> rows;
        // Moves the caller's index, which ends up on "done". The rows are only collected here;
        // none runs until the whole table has been read.
        for (++i;; ++i) {
            if (i >= lines.size()) Bad("table without do");
            m_line = lines[i].number;
            if (IsWord(lines[i], "do")) break;
            const std::string text = Trimmed(lines[i].text);
            if (text.empty() || text[0] == '#') continue;
            std::vector<std::string> cells = Cells(text);
            if (cells.size() != names.size())
                Bad("the row has " + std::to_string(cells.size()) + " cells for " +
                    std::to_string(names.size()) + " columns");
            rows.emplace_back(lines[i].number, std::move(cells));
        }
        // A missing "done" is noticed only at the end of the lines. Reporting the line of "do"
        // points to where the open block began.
        const int doLine = lines[i].number;
        std::vector<Line> block;
        for (++i;; ++i) {
            if (i >= lines.size()) {
                m_line = doLine;
                Bad("do without done");
            }
            if (IsWord(lines[i], "done")) break;
            // Block lines are kept raw, since their braces are filled in separately for each row.
            // The first line holding only "done" ends the block, even if it was meant as content
            // of a settings block.
            block.push_back(lines[i]);
        }
        for (const auto& [rowLine, cells] : rows) {
            // The whole block is filled in before any of it runs, so an unknown column in its last
            // line stops the row before its first command has acted.
            std::vector<Line> expanded;
            for (const Line& line : block) {
                m_line = line.number;
                // Set before WithCells, so that its errors name the row as well.
                m_rowLine = rowLine;
                expanded.push_back({WithCells(line.text, names, cells), line.number});
            }
            // The desktop is not reset between rows: windows, programs and settings made by one
            // row are still there for the next.
            RunLines(expanded);
        }
        // Reached only when all rows have run. After a Problem the value stays, because
        // RunScenario asks for RowNote once the exception has come out.
        m_rowLine = 0;
    }

    // A new single-line command needs a handler and an entry here. Handlers get all the words,
    // with the command itself at index 0.
    static const std::map<std::string, Handler>& Commands() {
        static const std::map<std::string, Handler> commands{
            {"screen", &Runner::Screen},
            {"monitor", &Runner::Monitor},
            {"locale", &Runner::Locale},
            {"exe", &Runner::Exe},
            {"clock", &Runner::Clock},
            {"metrics", &Runner::Metrics},
            {"settings-raw", &Runner::SettingsRaw},
            {"nosettings", &Runner::NoSettings},
            {"readonly", &Runner::ReadOnly},
            {"window", &Runner::Window},
            {"child", &Runner::Child},
            {"taskbar", &Runner::Taskbar},
            {"progman", &Runner::Progman},
            {"volume", &Runner::Volume},
            {"tasklist", &Runner::TaskList},
            {"launcher", &Runner::Launcher},
            {"regions", &Runner::Regions},
            {"scale", &Runner::Scale},
            {"foreground", &Runner::Foreground},
            {"movewindow", &Runner::MoveWindow},
            {"remove", &Runner::Remove},
            {"close", &Runner::Close},
            {"start", &Runner::Start},
            {"target", &Runner::Target},
            {"cursor", &Runner::Cursor},
            {"advance", &Runner::Advance},
            {"press", &Runner::Press},
            {"release", &Runner::Release},
            {"click", &Runner::Click},
            {"dblclick", &Runner::DblClick},
            {"rclick", &Runner::RClick},
            {"key", &Runner::Key},
            {"choose", &Runner::Choose},
            {"dismiss", &Runner::Dismiss},
            {"answer", &Runner::Answer},
            {"losecapture", &Runner::LoseCapture},
            {"endsession", &Runner::EndSession},
            {"dump", &Runner::Dump},
            {"print", &Runner::Print},
            {"expect", &Runner::Expect},
            {"frame", &Runner::Frame},
            {"screenshot", &Runner::Screenshot},
            {"wiggle", &Runner::Wiggle},
            {"record", &Runner::Record},
            {"icon", &Runner::Icon},
        };
        return commands;
    }

    // The counts include the command word: "frame FILE.png [scale=N]" is 2 to 3.
    static void Need(const std::vector<std::string>& t, size_t min, size_t max, const char* usage) {
        if (t.size() < min || t.size() > max) Bad(std::string("usage: ") + usage);
    }

    // --- Set-up ---
    // screen W H sets the screen's size; screen FILE.png [scale=N] writes its picture.
    void Screen(const std::vector<std::string>& t) {
        // A file name as second word makes this a screenshot. The words are passed on unchanged,
        // so a message about the scale begins with the word the scenario used.
        if (t.size() >= 2 && EndsWith(t[1], ".png")) return Screenshot(t);
        Need(t, 3, 3, "screen W H | screen FILE.png [scale=N]");
        const int32_t width = ParseInt(t[1]), height = ParseInt(t[2]);
        if (width < 1 || width > kMaxScreenSide || height < 1 || height > kMaxScreenSide)
            Bad("screen: width and height must be 1 to " + std::to_string(kMaxScreenSide));
        // Each side may be within its limit while the area is not: 16384 x 8192 is 134,217,728
        // pixels. The product is taken in 64 bits.
        if (int64_t{width} * height > kMaxScreenPixels)
            Bad("screen: at most " + std::to_string(kMaxScreenPixels) + " pixels");
        m_world.SetScreen(width, height);
    }
    // monitor L,T,R,B adds a monitor; the first one declared is the primary.
    void Monitor(const std::vector<std::string>& t) {
        Need(t, 2, 2, "monitor L,T,R,B");
        const CRect r = ParseRect(t[1]);
        // Negative coordinates let a monitor stand to the left of or above the primary. The limits
        // are checked before Width and Height are used, so differences stay at 49152 or less and
        // cannot overflow.
        const auto inRange = [](int32_t v) { return v >= -kMaxScreenSide && v <= 2 * kMaxScreenSide; };
        if (!inRange(r.left) || !inRange(r.top) || !inRange(r.right) || !inRange(r.bottom))
            Bad("monitor: coordinates must be -" + std::to_string(kMaxScreenSide) + " to " +
                std::to_string(2 * kMaxScreenSide));
        if (r.right <= r.left || r.bottom <= r.top || r.Width() > kMaxScreenSide ||
            r.Height() > kMaxScreenSide)
            Bad("monitor: width and height must be 1 to " + std::to_string(kMaxScreenSide));
        m_world.AddMonitor(r);
    }
    void Locale(const std::vector<std::string>& t) {
        Need(t, 2, 2, "locale LCID");
        // Read with ParseNumber rather than ParseInt, so that values in the upper half of 32 bits
        // are accepted.
        m_world.SetLocale(static_cast<uint32_t>(ParseNumber(t[1])));
    }
    void Exe(const std::vector<std::string>& t) {
        Need(t, 2, 2, "exe PATH");
        m_world.SetExePath(t[1]);
    }
    void Clock(const std::vector<std::string>& t) {
        Need(t, 2, 2, "clock MS");
        m_world.SetClock(static_cast<uint64_t>(ParseNumber(t[1])));
    }
    void Metrics(const std::vector<std::string>& t) {
        Need(t, 3, 3, "metrics FRAME CAPTION");
        m_world.SetDefaultMetrics({ParseInt(t[1]), ParseInt(t[2])});
    }

    // The leading :: calls the free function. Without it the name would find this member itself.
    std::string SettingsHostPath() const { return ::SettingsHostPath(m_world); }

    void WriteSettings(const std::string& bytes) {
        // A settings file that cannot be written is an input problem, not a failed expectation:
        // the scenario's starting point could not be made.
        if (!::WriteSettings(m_world, bytes)) Bad("cannot write " + SettingsHostPath());
    }

    // settings ... end: the file's lines, each with escapes, each ended by a line feed.
    void ReadBlock(const std::vector<Line>& lines, size_t& i, const std::vector<std::string>& t) {
        Need(t, 1, 1, "settings (then the file's lines, then end)");
        std::string bytes;
        for (++i; i < lines.size(); ++i) {
            // Compared with the raw line, so "end" must stand alone without blanks or a comment.
            // An indented "end" becomes part of the file.
            if (lines[i].text == "end") {
                WriteSettings(bytes);
                return;
            }
            // The line is not cut into words: # and quotes are content here and only escapes are
            // decoded. Ending a line with \r gives a carriage return before the line feed.
            bytes += Unescape(lines[i].text) + "\n";
        }
        Bad("settings block without end");
    }
    // expect [not] menu, then the rows, then end.
    void ReadMenuBlock(const std::vector<Line>& lines, size_t& i) {
        // While rows are read, m_line follows them, so that a malformed row is reported where it
        // stands. It is put back at the end so that a mismatch points to the expect line.
        const int start = m_line;
        // Rows are appended one by one, so those of an earlier block must go first.
        m_menuRows.clear();
        for (++i; i < lines.size(); ++i) {
            m_line = lines[i].number;
            if (lines[i].text == "end") {
                m_line = start;
                return;
            }
            m_menuRows += ParseMenuRow(lines[i].text);
        }
        m_line = start;
        Bad("expect menu without end");
    }
    void SettingsRaw(const std::vector<std::string>& t) {
        Need(t, 2, 2, "settings-raw \"BYTES\"");
        // The bytes are written as given, with no line feed added. Escapes such as \n are decoded
        // only if the word was in quotes.
        WriteSettings(t[1]);
    }
    void NoSettings(const std::vector<std::string>& t) {
        Need(t, 1, 1, "nosettings");
        std::error_code ec;
        // The error code is ignored on purpose: a file that was not there already is the wanted
        // state.
        std::filesystem::remove(SettingsHostPath(), ec);
    }
    void ReadOnly(const std::vector<std::string>& t) {
        Need(t, 1, 1, "readonly");
        // The directory is made first, because there must be something to take the write right
        // from. On POSIX an ordinary user can then no longer create, rename or remove files in it,
        // so a settings file the scenario needs has to be written before this line.
        const auto dir = std::filesystem::path(SettingsHostPath()).parent_path();
        std::error_code ec;
        std::filesystem::create_directories(dir, ec);
        std::filesystem::permissions(
            dir, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec, ec);
    }

    // Never returns null: an unknown name ends the scenario. Callers can pass the result on
    // without a test.
    HWND WindowNamed(const std::string& name) {
        const HWND h = m_world.FindByName(name);
        if (h == nullptr) Bad("no window named '" + name + "'");
        return h;
    }

    void ApplyWindowOptions(HWND hwnd, const std::map<std::string, std::string>& o,
                            const std::vector<std::string>& flags) {
        // The window must exist, as w is used without a test. Both callers pass a handle that
        // AddWindow has just returned.
        sim::Window* w = m_world.Find(hwnd);
        // The owner is looked up at once, so it has to be declared on an earlier line.
        if (o.count("owner")) w->owner = WindowNamed(o.at("owner"));
        // Giving only one of the two sets the other to 4 or 19, not to the value from the metrics
        // command.
        if (o.count("frame") || o.count("caption"))
            w->metrics = CCaptionMetrics{o.count("frame") ? ParseInt(o.at("frame")) : 4,
                                         o.count("caption") ? ParseInt(o.at("caption")) : 19};
        for (const std::string& f : flags) {
            if (f == "tool")
                w->exStyle |= WS_EX_TOOLWINDOW;
            else if (f == "hidden")
                w->visible = false;
            else if (f == "hung")
                w->hung = true;
            else if (f == "minimized")
                w->placement.showCmd = SW_SHOWMINIMIZED;
            else if (f == "maximized")
                w->placement.showCmd = SW_SHOWMAXIMIZED;
            else
                Bad("unknown window flag '" + f + "'");
        }
    }

    void Window(const std::vector<std::string>& t) {
        if (t.size() < 2)
            Bad("usage: window NAME class=C title=T rect=L,T,R,B [owner=N] [frame=F] [caption=C] [tool] "
                "[hidden] [hung]");
        std::vector<std::string> flags;
        auto o = Options(t, 2, &flags);
        // Must come before o["rect"] is read: the map's [] would quietly add an empty entry for a
        // missing name.
        if (!o.count("rect")) Bad("window needs rect=L,T,R,B");
        // Without options the class is TestWindow and the title is the window's own name.
        const HWND h = m_world.AddWindow(t[1], o.count("class") ? o["class"] : "TestWindow",
                                         o.count("title") ? o["title"] : t[1], ParseRect(o["rect"]));
        ApplyWindowOptions(h, o, flags);
    }
    void Child(const std::vector<std::string>& t) {
        if (t.size() < 3) Bad("usage: child PARENT NAME rect=L,T,R,B [class=C]");
        // No flags vector is passed, so any word that is not name=value is refused.
        auto o = Options(t, 3);
        if (!o.count("rect")) Bad("child needs rect=L,T,R,B");
        m_world.AddChild(WindowNamed(t[1]), t[2], o.count("class") ? o["class"] : "Button",
                         ParseRect(o["rect"]));
    }
    void Taskbar(const std::vector<std::string>& t) {
        std::vector<std::string> flags;
        auto o = Options(t, 1, &flags);
        const CSize s = m_world.Screen();
        // By default a strip 30 pixels high along the bottom: on a 1024 x 768 screen
        // 0,738,1024,768, with its button at 2,740,52,766. The size is read now, so the screen
        // command has to come first.
        const CRect bar = o.count("rect") ? ParseRect(o["rect"]) : CRect{0, s.cy - 30, s.cx, s.cy};
        const HWND h = m_world.AddWindow("taskbar", "Shell_TrayWnd", "", bar);
        m_world.Find(h)->exStyle = WS_EX_TOOLWINDOW;
        if (std::find(flags.begin(), flags.end(), "nobutton") == flags.end()) {
            const CRect button = o.count("button")
                                     ? ParseRect(o["button"])
                                     : CRect{bar.left + 2, bar.top + 2, bar.left + 52, bar.bottom - 2};
            m_world.AddChild(h, "start", "Button", button);
        }
        for (const std::string& f : flags)
            if (f != "nobutton") Bad("unknown taskbar flag '" + f + "'");
    }
    void Progman(const std::vector<std::string>& t) {
        Need(t, 1, 1, "progman");
        // Takes the screen's size at this moment; a later screen command does not go through here
        // again.
        const CSize s = m_world.Screen();
        m_world.AddWindow("progman", "Progman", "Program Manager", {0, 0, s.cx, s.cy});
    }
    void Volume(const std::vector<std::string>& t) {
        Need(t, 1, 1, "volume");
        m_world.AddWindow("volume", "Tray Volume", "Volume Control", {900, 700, 1000, 730});
    }
    void TaskList(const std::vector<std::string>& t) {
        std::vector<std::string> flags;
        auto o = Options(t, 1, &flags);
        const HWND h = m_world.AddWindow("tasklist", "MSTaskSwWClass", "Task List",
                                         o.count("rect") ? ParseRect(o["rect"]) : CRect{100, 100, 400, 300});
        // Accepts the same owner, metrics and flag words as the window command. Class and title
        // are fixed above.
        ApplyWindowOptions(h, o, flags);
    }
    void Launcher(const std::vector<std::string>& t) {
        Need(t, 2, 2, "launcher fail|ok");
        if (t[1] != "fail" && t[1] != "ok") Bad("usage: launcher fail|ok");
        m_world.SetLauncherFails(t[1] == "fail");
    }
    void Regions(const std::vector<std::string>& t) {
        Need(t, 2, 2, "regions fail|ok");
        if (t[1] != "fail" && t[1] != "ok") Bad("usage: regions fail|ok");
        m_world.SetRegionsFail(t[1] == "fail");
    }
    void Scale(const std::vector<std::string>& t) {
        Need(t, 2, 2, "scale N");
        const int32_t n = ParseInt(t[1]);
        if (n < 1 || n > kMaxDisplayScale) Bad("scale: N must be 1 to " + std::to_string(kMaxDisplayScale));
        m_world.SetDisplayScale(n);
    }
    void Foreground(const std::vector<std::string>& t) {
        Need(t, 2, 2, "foreground NAME|none");
        // The word "none" is taken before any lookup, so a window of that name could not be chosen
        // here.
        m_world.SetForegroundFromTest(t[1] == "none" ? nullptr : WindowNamed(t[1]));
    }
    void MoveWindow(const std::vector<std::string>& t) {
        Need(t, 3, 3, "movewindow NAME L,T,R,B");
        sim::Window* w = m_world.Find(WindowNamed(t[1]));
        // A pid of 0 marks windows that the scenario itself put on the desktop. Windows of a
        // started program are refused.
        if (w->pid != 0) Bad("movewindow is for other programs' windows");
        w->rect = ParseRect(t[2]);
        // The normal position is stored apart from the current rectangle. Both are set, so that
        // code reading either one sees the same place.
        w->placement.rcNormalPosition = w->rect;
    }
    void Remove(const std::vector<std::string>& t) {
        Need(t, 2, 2, "remove NAME");
        m_world.RemoveWindow(WindowNamed(t[1]));
    }
    void Close(const std::vector<std::string>& t) {
        Need(t, 2, 2, "close NAME");
        m_world.CloseWindowBySystem(WindowNamed(t[1]));
    }

    // --- Programs ---
    void Start(const std::vector<std::string>& t) {
        std::string cmdLine;
        // Words are joined by single spaces. Quotes and escapes were already resolved by Tokenize,
        // so the program gets the decoded text.
        for (size_t i = 1; i < t.size(); ++i) cmdLine += (i > 1 ? " " : "") + t[i];
        // The newly started program becomes the target, so the lines after it read that one until
        // "target" picks another.
        m_target = m_world.StartProgram(cmdLine, m_world.ExePath());
        if (m_first == 0) m_first = m_target;
    }
    void Target(const std::vector<std::string>& t) {
        Need(t, 2, 2, "target N");
        m_target = ParseInt(t[1]);
        if (m_world.FindProcess(m_target) == nullptr) Bad("no program " + t[1]);
    }

    // --- Input ---
    void MoveIfGiven(const std::vector<std::string>& t, const char* usage) {
        // Word counts 1 and 3 are valid; 2 means an X without a Y and is refused below. The cursor
        // moves before the caller sends its button event, so the event happens at the new place.
        Need(t, 1, 3, usage);
        if (t.size() == 3) m_world.MoveCursor(ParseInt(t[1]), ParseInt(t[2]));
        if (t.size() == 2) Bad(std::string("usage: ") + usage);
    }
    void Cursor(const std::vector<std::string>& t) {
        Need(t, 3, 3, "cursor X Y");
        m_world.MoveCursor(ParseInt(t[1]), ParseInt(t[2]));
    }
    void Advance(const std::vector<std::string>& t) {
        Need(t, 2, 2, "advance N | advance Nms");
        const std::string& n = t[1];
        int64_t count = 0;
        // The length test keeps a bare "ms" out of this branch; it then fails as a number. "250ms"
        // gives 250 milliseconds, while "3" gives three tick periods.
        if (n.size() > 2 && n.substr(n.size() - 2) == "ms") {
            count = ParseNumber(n.substr(0, n.size() - 2));
            if (count < 0 || count > kMaxAdvanceMs)
                Bad("advance: milliseconds must be 0 to " + std::to_string(kMaxAdvanceMs) + " (a day)");
        } else {
            count = ParseNumber(n);
            if (count < 0 || count > kMaxAdvanceTicks)
                Bad("advance: ticks must be 0 to " + std::to_string(kMaxAdvanceTicks) + " (a day)");
            // Multiplied only after the range check, so the product stays within a day.
            count *= TICK_PERIOD_MS;
        }
        auto ms = static_cast<uint64_t>(count);
        if (!m_recording) {
            m_world.Advance(ms);
            return;
        }
        // One picture after every tick's worth of time.
        while (ms > 0) {
            // With a tick period of P, advancing 2P + 10 ms while recording takes steps of P, P
            // and 10. Capture is told the real length, so the short last step gets a shorter time
            // in the GIF.
            const uint64_t step = std::min<uint64_t>(ms, TICK_PERIOD_MS);
            m_world.Advance(step);
            ms -= step;
            Capture(step);
        }
    }
    // N ticks with the mouse moving before each: one pixel aside, then back.
    void Wiggle(const std::vector<std::string>& t) {
        Need(t, 2, 2, "wiggle N");
        const int64_t ticks = ParseNumber(t[1]);
        if (ticks < 0 || ticks > kMaxAdvanceTicks)
            Bad("wiggle: ticks must be 0 to " + std::to_string(kMaxAdvanceTicks) + " (a day)");
        const CPoint home = m_world.Cursor();
        // At the right edge the step goes left instead: on a screen 1024 wide, a cursor at 1023
        // moves to 1022 and stays on the screen.
        const int32_t aside = home.x + 1 < m_world.Screen().cx ? home.x + 1 : home.x - 1;
        for (int64_t i = 0; i < ticks; ++i) {
            // Even steps go aside and odd ones return, so the cursor is back home after an even
            // count and one pixel aside after an odd one.
            m_world.MoveCursor(i % 2 == 0 ? aside : home.x, home.y);
            m_world.Advance(TICK_PERIOD_MS);
        }
    }
    void Press(const std::vector<std::string>& t) {
        MoveIfGiven(t, "press [X Y]");
        m_world.ButtonDown();
    }
    void Release(const std::vector<std::string>& t) {
        MoveIfGiven(t, "release [X Y]");
        m_world.ButtonUp();
    }
    void Click(const std::vector<std::string>& t) {
        MoveIfGiven(t, "click [X Y]");
        m_world.ButtonDown();
        m_world.ButtonUp();
    }
    void DblClick(const std::vector<std::string>& t) {
        MoveIfGiven(t, "dblclick [X Y]");
        m_world.DoubleClick();
    }
    void RClick(const std::vector<std::string>& t) {
        MoveIfGiven(t, "rclick [X Y]");
        m_world.ButtonDown(true);
        m_world.ButtonUp(true);
    }
    void Key(const std::vector<std::string>& t) {
        Need(t, 3, 4, "key down|up|press KEY [repeat]");
        const UINT vk = ParseKey(t[2]);
        const bool repeat = t.size() == 4 && t[3] == "repeat";
        if (t.size() == 4 && !repeat) Bad("usage: key down|up|press KEY [repeat]");
        if (t[1] == "down") {
            // Only "down" passes the repeat mark on, for a key that is being held.
            m_world.Key(vk, true, repeat);
        } else if (t[1] == "up") {
            m_world.Key(vk, false);
        } else if (t[1] == "press") {
            m_world.Key(vk, true);
            m_world.Key(vk, false);
        } else {
            Bad("usage: key down|up|press KEY [repeat]");
        }
    }
    void Choose(const std::vector<std::string>& t) {
        Need(t, 2, 2, "choose ID|\"TEXT\"");
        if (!m_world.Menu().open) Fail("choose: no menu is open");
        const CMenuItem* item = FindMenuItem(m_world.Menu().items, t[1]);
        // A popup found by its text is refused like a missing item, because only commands can be
        // chosen.
        if (item == nullptr || item->kind != CMenuTemplateItem::Kind::Command)
            Fail("choose: the menu has no item '" + t[1] + "'");
        if (item->bGrayed) Fail("choose: '" + t[1] + "' is greyed");
        m_world.ChooseMenuItem(item->id);
    }
    void Dismiss(const std::vector<std::string>& t) {
        Need(t, 1, 1, "dismiss");
        if (!m_world.DismissMenu()) Fail("dismiss: no menu is open");
    }
    void Answer(const std::vector<std::string>& t) {
        Need(t, 1, 2, "answer [OK]");
        if (!m_world.AnswerMessageBox()) Fail("answer: no message box is open");
    }
    void LoseCapture(const std::vector<std::string>& t) {
        Need(t, 1, 1, "losecapture");
        m_world.LoseCapture();
    }
    void EndSession(const std::vector<std::string>& t) {
        Need(t, 1, 1, "endsession");
        m_world.EndSession();
    }

    // --- State ---
    using State = std::vector<std::pair<std::string, std::string>>;

    // Looked up afresh at each use instead of being stored, so a window that closes or is made
    // anew leaves no stale handle. Callers must be ready for there being no window.
    HWND EyesOf(int pid) const { return ProgramDialog(m_world, pid, IDD_EYES); }

    // Builds a list of names and values, all as text, for both Dump and Expect. Dump prints it in
    // this order, and any name added here can at once be used in an expect line.
    State Collect() {
        State s;
        sim::Process* p = m_world.FindProcess(m_target);
        if (p == nullptr) Bad("no program has been started");
        s.emplace_back("running", p->exited ? "0" : "1");
        // An exited program has no app object left to ask. Only its status and the values of the
        // desktop are given, so an expectation on any other name fails as unknown.
        if (p->exited) {
            s.emplace_back("status", std::to_string(p->exitStatus));
            AddWorld(s, nullptr);
            return s;
        }
        const HWND eyes = EyesOf(m_target);
        // Runs inside the target program, so that EyesApp and the window lookup answer for that
        // one when several are running.
        m_world.CallInProcess(m_target, [&] {
            // Between ticks: the ticks left out so far count first.
            if (auto* eyesDlg = dynamic_cast<CEyesDlg*>(CWnd::FromHandlePermanent(eyes)))
                eyesDlg->CountTicksLeftOut();
            const CEyesApp& app = EyesApp();
            s.emplace_back("m_bJapanese", std::to_string(app.m_bJapanese));
            s.emplace_back("m_bSkipSave", std::to_string(app.m_bSkipSave));
            s.emplace_back("m_rcWindow", FormatRect(app.m_rcWindow));
            s.emplace_back("s_nIdleTicks", std::to_string(app.s_nIdleTicks));
            s.emplace_back("s_ptLastLook", FormatPoint(app.s_ptLastLook));
            const auto* dlg = dynamic_cast<const CEyesDlg*>(CWnd::FromHandlePermanent(eyes));
            // The app's values are already in the list at this point. Without the dialog only the
            // dialog's own values are left out.
            if (dlg == nullptr) return;
            const CEyesState st = dlg->State();
            // Windows are shown by their scenario names, so that expectations do not depend on
            // handle values.
            auto hw = [&](HWND h) { return m_world.NameOf(h); };
            s.emplace_back("m_pTrayWnd", hw(st.m_pTrayWnd));
            s.emplace_back("m_pProgmanWnd", hw(st.m_pProgmanWnd));
            s.emplace_back("m_bGoActive", std::to_string(st.m_bGoActive));
            s.emplace_back("m_pPerchWnd", hw(st.m_pPerchWnd));
            s.emplace_back("m_pForeWnd", hw(st.m_pForeWnd));
            s.emplace_back("m_rcPerch", FormatRect(st.m_rcPerch));
            s.emplace_back("m_nAppearance", std::to_string(st.m_nAppearance));
            s.emplace_back("m_bShiftDown", std::to_string(st.m_bShiftDown));
            s.emplace_back("m_bJapaneseMenu", std::to_string(st.m_bJapaneseMenu));
            s.emplace_back("m_ptGrab", FormatPoint(st.m_ptGrab));
            s.emplace_back("m_bDragging", std::to_string(st.m_bDragging));
            s.emplace_back("m_nLookStep", std::to_string(st.m_nLookStep));
            s.emplace_back("m_ptCursor", FormatPoint(st.m_ptCursor));
            s.emplace_back("m_ptLastScreen", FormatPoint(st.m_ptLastScreen));
            s.emplace_back("m_bTopMost", std::to_string(st.m_bTopMost));
            s.emplace_back("m_bAnimate", std::to_string(st.m_bAnimate));
            s.emplace_back("m_bMoved", std::to_string(st.m_bMoved));
            s.emplace_back("m_nBlinkTick", std::to_string(st.m_nBlinkTick));
            s.emplace_back("m_nCloseFrame", std::to_string(st.m_nCloseFrame));
            s.emplace_back("m_nOpenFrame", std::to_string(st.m_nOpenFrame));
            s.emplace_back("m_nBlinkCount", std::to_string(st.m_nBlinkCount));
        });
        AddWorld(s, eyes);
        return s;
    }

    void AddWorld(State& s, HWND eyes) {
        // Values that describe the eyes window are left out altogether when it does not exist; the
        // desktop's values below are always added.
        if (const sim::Window* w = m_world.Find(eyes)) {
            s.emplace_back("rect", FormatRect(w->rect));
            s.emplace_back("title", w->title);
            s.emplace_back("visible", w->visible ? "1" : "0");
            s.emplace_back("enabled", w->enabled ? "1" : "0");
            s.emplace_back("topmost", w->topmost ? "1" : "0");
            s.emplace_back("foreground", m_world.Foreground() == eyes ? "1" : "0");
            // A window gets a taskbar button when it is shown, unowned and no tool window.
            s.emplace_back("taskbar",
                           w->visible && w->owner == nullptr && !(w->exStyle & WS_EX_TOOLWINDOW) ? "1" : "0");
            s.emplace_back("presents", std::to_string(w->presents));
        }
        s.emplace_back("eyes", eyes != nullptr ? "1" : "0");
        s.emplace_back("fore", m_world.NameOf(m_world.Foreground()));
        s.emplace_back("cursor", FormatPoint(m_world.Cursor()));
        s.emplace_back("capture", m_world.NameOf(m_world.Capture()));
        s.emplace_back("tick", std::to_string(m_world.Now()));
        s.emplace_back("boxes", std::to_string(m_world.MessageBoxes().size()));
        s.emplace_back("menu", m_world.Menu().open ? "1" : "0");
        s.emplace_back("startmenu", m_world.StartMenuOpen() ? "1" : "0");
        int alive = 0;
        // Programs that have exited stay in the list of processes, so they are left out of the
        // count here.
        for (const auto& p : m_world.Processes()) alive += p->exited ? 0 : 1;
        s.emplace_back("programs", std::to_string(alive));
    }

    // Used by both "dump menu" and "expect menu", so what is printed and what is compared have the
    // same form.
    std::string OpenMenuRows() {
        if (!m_world.Menu().open) Fail("no menu is open");
        std::string rows;
        AddMenuRows(m_world.Menu().items, 0, rows);
        return rows;
    }

    void Dump(const std::vector<std::string>& t) {
        Need(t, 1, 2, "dump [menu]");
        if (t.size() == 2) {
            if (t[1] != "menu") Bad("usage: dump [menu]");
            std::stringstream rows(OpenMenuRows());
            for (std::string row; std::getline(rows, row);)
                m_out << m_file << ":" << m_line << ": " << row << "\n";
            return;
        }
        const State s = Collect();
        std::string line;
        // Empty values and values with spaces are put in quotes, so that each pair reads as a
        // single word, as Tokenize would take it.
        for (const auto& [k, v] : s)
            line += (line.empty() ? "" : " ") + k + "=" +
                    (v.find(' ') != std::string::npos || v.empty() ? "\"" + v + "\"" : v);
        m_out << m_file << ":" << m_line << ": " << line << "\n";
    }
    void Print(const std::vector<std::string>& t) {
        m_out << m_file << ":" << m_line << ": " << Joined(t, 1) << "\n";
    }

    // Returns a reference into the simulated window, good only until the window changes or goes
    // away.
    const CSurface& EyesPicture() {
        const sim::Window* w = m_world.Find(EyesOf(m_target));
        if (w == nullptr) Fail("the eyes window does not exist");
        return w->picture;
    }

    void ExpectPixel(const std::vector<std::string>& t, bool screen) {
        Need(t, 3, 3, "expect pixel X,Y=#RRGGBB");
        const size_t eq = t[2].find('=');
        if (eq == std::string::npos) Bad("usage: expect pixel X,Y=#RRGGBB");
        const CPoint pt = ParsePoint(t[2].substr(0, eq));
        const CColor want = ParseColor(t[2].substr(eq + 1));
        // Screen coordinates count from the rendered screen's corner, the others from the corner
        // of the eyes' picture. From here on both cases share the same checks.
        const CSurface s = screen ? m_world.RenderScreen() : EyesPicture();
        // Must come before Color is called, so that no pixel outside the surface is read.
        if (pt.x < 0 || pt.y < 0 || pt.x >= s.Width() || pt.y >= s.Height())
            Fail("pixel " + FormatPoint(pt) + " is outside the picture (" + std::to_string(s.Width()) + "x" +
                 std::to_string(s.Height()) + ")");
        const CColor got = s.Color(pt.x, pt.y);
        if (got != want)
            Fail("pixel " + FormatPoint(pt) + ": expected " + FormatColor(want) + ", got " +
                 FormatColor(got));
    }

    void ExpectShape(const std::vector<std::string>& t) {
        Need(t, 3, 3, "expect shape X,Y=0|1");
        const size_t eq = t[2].find('=');
        if (eq == std::string::npos) Bad("usage: expect shape X,Y=0|1");
        const CPoint pt = ParsePoint(t[2].substr(0, eq));
        const std::string want = t[2].substr(eq + 1);
        const sim::Window* w = m_world.Find(EyesOf(m_target));
        if (w == nullptr) Fail("the eyes window does not exist");
        // Coordinates are relative to the window. Without a shape the rectangle decides: for a
        // window at 100,50 the point 3,4 is tested as 103,54.
        const bool inside = w->shape ? w->shape->Contains(pt.x, pt.y)
                                     : w->rect.Contains({w->rect.left + pt.x, w->rect.top + pt.y});
        if ((inside ? "1" : "0") != want)
            Fail("shape at " + FormatPoint(pt) + ": expected " + want + ", got " + (inside ? "1" : "0"));
    }

    void ExpectIni(const std::vector<std::string>& t) {
        Need(t, 3, 4, "expect ini KEY=VALUE | expect ini KEY missing");
        const size_t eq = t[2].find('=');
        // Accepts exactly two forms: three words with an equals sign in the third, or four words
        // without one and "missing" last. Comparing the two conditions catches both mixtures.
        if ((t.size() == 4) != (eq == std::string::npos) || (t.size() == 4 && t[3] != "missing"))
            Bad("usage: expect ini KEY=VALUE | expect ini KEY missing");
        // For the "missing" form eq is npos, and substr then gives the whole word as the key.
        const std::string key = t[2].substr(0, eq);
        const std::string want = t.size() == 4 ? kMissing : t[2].substr(eq + 1);
        // A default that no file can hold tells a missing key from an empty one.
        const std::string got = ReadProfileString("PEEPKIN", key, "\x01", SettingsHostPath());
        // Turns the marker into readable text, used both for the comparison and in the message.
        const std::string shown = got == "\x01" ? kMissing : got;
        if (shown != want) Fail("ini " + key + ": expected '" + want + "', got '" + shown + "'");
    }

    void ExpectFile(const std::vector<std::string>& t) {
        Need(t, 3, 3, "expect file \"BYTES\" | expect file missing | expect fileline \"LINE\"");
        bool exists = false;
        const std::string bytes = ReadFileBytes(SettingsHostPath(), &exists);
        // Checks the first word too, so "expect fileline missing" still looks for a line that
        // reads missing.
        if (t[1] == "file" && t[2] == "missing") {
            if (exists) Fail("the settings file exists");
            return;
        }
        if (!exists) Fail("the settings file does not exist");
        if (t[1] == "file") {
            // The whole file has to match byte for byte, line endings included.
            if (bytes != t[2]) Fail("settings file differs; it holds: " + Escaped(bytes));
            return;
        }
        std::stringstream ss(bytes);
        std::string line;
        while (std::getline(ss, line)) {
            // Drops the carriage return, so that "fileline" matches whichever line ending the file
            // uses. The rest of the line has to be equal.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            if (line == t[2]) return;
        }
        Fail("no line '" + t[2] + "' in the settings file: " + Escaped(bytes));
    }

    static std::string Escaped(const std::string& bytes) {
        std::string out;
        // Read as unsigned char, so that bytes from 128 up are not negative and print as two
        // digits: 0xE9 gives \xE9, and a tab gives \x09.
        for (unsigned char c : bytes) {
            if (c == '\n')
                out += "\\n";
            else if (c == '\r')
                out += "\\r";
            else if (c < 32 || c >= 127) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\x%02X", c);
                out += buf;
            } else
                out += static_cast<char>(c);
        }
        return out;
    }

    void ExpectBox(const std::vector<std::string>& t) {
        Need(t, 3, 4, "expect box \"TEXT\" [caption=C]");
        const auto& boxes = m_world.MessageBoxes();
        if (boxes.empty()) Fail("no message box was shown");
        // Only the latest box is compared. Text and caption have to match in full.
        if (boxes.back().text != t[2])
            Fail("message box: expected '" + t[2] + "', got '" + boxes.back().text + "'");
        if (t.size() == 4) {
            auto o = Options(t, 3);
            if (o.count("caption") && boxes.back().caption != o["caption"])
                Fail("message box caption: expected '" + o["caption"] + "', got '" + boxes.back().caption +
                     "'");
        }
    }

    void ExpectItem(const std::vector<std::string>& t) {
        if (t.size() < 3) Bad("usage: expect item ID|\"TEXT\" [checked=0|1] [grayed=0|1] [present=0|1]");
        auto o = Options(t, 3);
        if (!m_world.Menu().open) Fail("no menu is open");
        const CMenuItem* item = FindMenuItem(m_world.Menu().items, t[2]);
        // The item is expected to be there unless present says otherwise.
        const bool wantPresent = !o.count("present") || o["present"] == "1";
        if ((item != nullptr) != wantPresent)
            Fail("menu item '" + t[2] + "' " + (item ? "is there" : "is missing"));
        // With present=0 and no such item, the expectation is met. The checks below need an item
        // to look at.
        if (item == nullptr) return;
        if (o.count("checked") && (item->bChecked ? "1" : "0") != o["checked"])
            Fail("menu item '" + t[2] + "' checked=" + (item->bChecked ? "1" : "0"));
        if (o.count("grayed") && (item->bGrayed ? "1" : "0") != o["grayed"])
            Fail("menu item '" + t[2] + "' grayed=" + (item->bGrayed ? "1" : "0"));
    }

    void ExpectMenuAt(const std::vector<std::string>& t) {
        Need(t, 3, 3, "expect menuat X,Y");
        if (m_world.Menu().pt != ParsePoint(t[2])) Fail("menu at " + FormatPoint(m_world.Menu().pt));
    }

    void ExpectWindow(const std::vector<std::string>& t) {
        if (t.size() < 3)
            Bad("usage: expect window NAME [exists=0|1] [rect=..] [visible=..] [foreground=..] [topmost=..] "
                "[enabled=..]");
        auto o = Options(t, 3);
        const HWND h = m_world.FindByName(t[2]);
        const sim::Window* w = m_world.Find(h);
        if (o.count("exists")) {
            if ((w != nullptr ? "1" : "0") != o["exists"])
                Fail("window " + t[2] + (w ? " exists" : " does not exist"));
            // Removed so that the remaining options are those that need a window. "exists=0" alone
            // then succeeds on the next test instead of failing for want of a window.
            o.erase("exists");
        }
        if (o.empty()) return;
        if (w == nullptr) Fail("no window " + t[2]);
        // Compares only the values the scenario named; the others are skipped.
        auto check = [&](const char* key, const std::string& got) {
            if (o.count(key) && o[key] != got)
                Fail("window " + t[2] + " " + key + ": expected " + o[key] + ", got " + got);
        };
        check("rect", FormatRect(w->rect));
        check("visible", w->visible ? "1" : "0");
        check("foreground", m_world.Foreground() == h ? "1" : "0");
        check("topmost", w->topmost ? "1" : "0");
        check("enabled", w->enabled ? "1" : "0");
        check("title", w->title);
        std::string received;
        // The messages noted for the window, in order and as decimal numbers: 16 and then 2 gives
        // received=16,2.
        for (UINT m : w->received) received += (received.empty() ? "" : ",") + std::to_string(m);
        check("received", received);
    }

    void ExpectCursorAt(const std::vector<std::string>& t) {
        Need(t, 3, 3, "expect cursorat MS=X,Y");
        const size_t eq = t[2].find('=');
        if (eq == std::string::npos) Bad("usage: expect cursorat MS=X,Y");
        const auto at = static_cast<uint64_t>(ParseNumber(t[2].substr(0, eq)));
        const CPoint want = ParsePoint(t[2].substr(eq + 1));
        // Ends up as the last entry of the trace that is not later than the given time. With moves
        // at 100 to 5,5 and at 200 to 9,9, asking for 150 gives 5,5.
        std::optional<CPoint> got;
        for (const auto& [when, pt] : m_world.CursorTrace())
            if (when <= at) got = pt;
        if (!got) Fail("the cursor was not moved by the program by " + std::to_string(at));
        if (*got != want)
            Fail("cursor at " + std::to_string(at) + ": expected " + FormatPoint(want) + ", got " +
                 FormatPoint(*got));
    }

    void ExpectMenu(const std::vector<std::string>& t) {
        Need(t, 2, 2, "expect menu (then the rows, then end)");
        const std::string rows = OpenMenuRows();
        // m_menuRows was filled by ReadMenuBlock just before this call, from the lines below the
        // expect line.
        if (rows != m_menuRows) Fail("the menu's rows differ; it shows:\n" + rows);
    }

    // expect not ...: holds when the expectation after "not" fails.
    void ExpectNot(const std::vector<std::string>& t) {
        if (t.size() < 3) Bad("usage: expect not EXPECTATION");
        std::vector<std::string> inner(t);
        // Takes out "not", so that the rest has the form of an ordinary expect line and can go
        // through Expect again.
        inner.erase(inner.begin() + 1);
        try {
            Expect(inner);
        } catch (const Problem& p) {
            // Only a failed check counts as success. Bad input is passed on, since an expectation
            // that was never properly tested proves nothing.
            if (p.kind == ScenarioResult::Failed) return;
            throw;
        }
        Fail("it holds: expect " + Joined(inner, 1));
    }

    static std::string Joined(const std::vector<std::string>& t, size_t from) {
        std::string out;
        for (size_t i = from; i < t.size(); ++i) out += (i > from ? " " : "") + t[i];
        return out;
    }

    void Expect(const std::vector<std::string>& t) {
        if (t.size() < 2) Bad("usage: expect NAME=VALUE ...");
        if (t[1] == "not") return ExpectNot(t);
        if (t[1] == "menu") return ExpectMenu(t);
        static const std::map<std::string, void (Runner::*)(const std::vector<std::string>&)> special{
            {"shape", &Runner::ExpectShape},   {"ini", &Runner::ExpectIni},
            {"file", &Runner::ExpectFile},     {"fileline", &Runner::ExpectFile},
            {"box", &Runner::ExpectBox},       {"item", &Runner::ExpectItem},
            {"window", &Runner::ExpectWindow}, {"cursorat", &Runner::ExpectCursorAt},
            {"menuat", &Runner::ExpectMenuAt},
        };
        // The two pixel checks stand apart from the table because they need an extra argument that
        // the table's function type has no room for.
        if (t[1] == "pixel") return ExpectPixel(t, false);
        if (t[1] == "screenpixel") return ExpectPixel(t, true);
        if (auto it = special.find(t[1]); it != special.end()) return (this->*(it->second))(t);
        // Collected once for all the pairs on the line, so they are compared at the same moment.
        // The first pair that differs ends the line.
        const State s = Collect();
        for (size_t i = 1; i < t.size(); ++i) {
            const size_t eq = t[i].find('=');
            if (eq == std::string::npos) Bad("expected NAME=VALUE, got '" + t[i] + "'");
            const std::string key = t[i].substr(0, eq), want = t[i].substr(eq + 1);
            auto it = std::find_if(s.begin(), s.end(), [&](const auto& kv) { return kv.first == key; });
            if (it == s.end()) Fail("no value named '" + key + "' (is the program running?)");
            if (it->second != want) Fail(key + ": expected " + want + ", got " + it->second);
        }
    }

    int ScaleOption(const std::vector<std::string>& t, int def) {
        // Options start at index 2, after the command and the file name.
        auto o = Options(t, 2);
        const int32_t scale = o.count("scale") ? ParseInt(o["scale"]) : def;
        if (scale < 1 || scale > kMaxScale) Bad(t[0] + ": scale must be 1 to " + std::to_string(kMaxScale));
        return scale;
    }

    void Frame(const std::vector<std::string>& t) {
        Need(t, 2, 3, "frame FILE.png [scale=N]");
        std::string error;
        if (!WritePng(t[1], EyesPicture(), ScaleOption(t, 1), &error)) Bad(error);
    }
    void Screenshot(const std::vector<std::string>& t) {
        Need(t, 2, 3, "screenshot FILE.png [scale=N]");
        std::string error;
        const int32_t scale = ScaleOption(t, 1);
        if (!WritePng(t[1], m_world.RenderScreen(), scale, &error)) Bad(error);
    }

    // --- Recording ---
    struct Recording {
        std::string path;
        CGifRecording gif;
        uint64_t delayMs;     // the GIF's time for one tick
        uint32_t background;  // shown where the window's shape leaves the picture out
        CSurface shown;       // the picture on screen now; its time is known at the next step
    };

    void Record(const std::vector<std::string>& t) {
        if (t.size() == 2 && t[1] == "stop") {
            if (!m_recording) Bad("record stop: nothing is being recorded");
            StopRecording();
            return;
        }
        if (t.size() < 2)
            Bad("usage: record FILE.gif [scale=N] [delay=MS] [hold=MS] [background=#RRGGBB] | record stop");
        // One recording at a time: starting another would discard the pictures gathered so far.
        if (m_recording) Bad("record: " + m_recording->path + " is being recorded; record stop first");
        auto o = Options(t, 2);
        for (const auto& [name, value] : o)
            if (name != "scale" && name != "delay" && name != "hold" && name != "background")
                Bad("record: unknown option '" + name + "'");
        const int32_t scale = o.count("scale") ? ParseInt(o["scale"]) : 8;
        // By default each tick is shown for its real length, so the GIF plays at the program's own
        // speed. A larger delay slows it down.
        const int32_t delay = o.count("delay") ? ParseInt(o["delay"]) : static_cast<int32_t>(TICK_PERIOD_MS);
        const int32_t hold = o.count("hold") ? ParseInt(o["hold"]) : 0;
        if (scale < 1 || scale > 64) Bad("record: scale must be 1 to 64");
        if (delay < 1 || hold < 0) Bad("record: delay must be positive and hold not negative");
        const CColor background = o.count("background") ? ParseColor(o["background"]) : CColor{0, 128, 128};
        m_recording.emplace(Recording{t[1],
                                      CGifRecording(scale, static_cast<uint64_t>(hold)),
                                      static_cast<uint64_t>(delay),
                                      PixelFromColor(background),
                                      {}});
        // Takes the picture as it is now. Nothing is added to the GIF yet, because how long it
        // stays is known only at the next step.
        Capture(0);
    }

    // After stepMs of the clock: the picture shown until now had that time on
    // screen, and the eyes' picture as seen on the desktop is shown from now on.
    void Capture(uint64_t stepMs) {
        // m_recording must be set. Both callers make sure of it: Record has just filled it, and
        // Advance returns early without one.
        Recording& r = *m_recording;
        // Scales simulated time to GIF time: with delay=100 a whole tick gives 100 ms and half a
        // tick 50. The multiplication comes first so that a short step is not rounded to nothing
        // at once.
        if (!r.shown.IsEmpty() && stepMs > 0) r.gif.Add(r.shown, stepMs * r.delayMs / TICK_PERIOD_MS);
        // Without the window (not yet shown, or gone) the last picture stays.
        if (const sim::Window* w = m_world.Find(EyesOf(m_target)); w != nullptr && !w->picture.IsEmpty()) {
            // A copy, so that painting the background below leaves the window's own picture
            // untouched.
            r.shown = w->picture;
            for (int32_t y = 0; y < r.shown.Height(); ++y)
                for (int32_t x = 0; x < r.shown.Width(); ++x)
                    if (w->shape && !w->shape->Contains(x, y)) r.shown.SetPixel(x, y, r.background);
        }
    }

    void StopRecording() {
        // Moved out and cleared before the file is written, so the recording is over even if
        // writing fails.
        Recording r = std::move(*m_recording);
        m_recording.reset();
        // The last picture stays for one tick before the GIF starts over.
        if (!r.shown.IsEmpty()) r.gif.Add(r.shown, r.delayMs);
        std::string error;
        if (!r.gif.Write(r.path, &error)) Fail(error);
        char seconds[32];
        std::snprintf(seconds, sizeof seconds, "%.2f", static_cast<double>(r.gif.DurationMs()) / 1000.0);
        m_out << m_file << ":" << m_line << ": recorded " << r.path << ": " << r.gif.Size() << " pictures, "
              << seconds << " s\n";
    }

    // icon FILE.png size=N [picture=FILE.xpm], icon FILE.svg [picture=FILE.xpm]: the eyes
    // window's picture, or the one in the XPM file, as an icon.
    void Icon(const std::vector<std::string>& t) {
        static const char* const usage =
            "icon FILE.png size=N [picture=FILE.xpm] | icon FILE.svg [picture=FILE.xpm]";
        Need(t, 2, 4, usage);
        auto o = Options(t, 2);
        const bool svg = EndsWith(t[1], ".svg");
        // One comparison covers two mistakes, a PNG without a size and an SVG with one. The count
        // after it finds unknown names: size=32 and foo=1 are two options, but only one is known.
        if (svg == (o.count("size") != 0) || o.size() != o.count("size") + o.count("picture"))
            Bad(std::string("usage: ") + usage);
        int32_t size = 0;
        if (!svg) {
            size = ParseInt(o["size"]);
            if (size < 1 || size > kMaxIconSize)
                Bad("icon: size must be 1 to " + std::to_string(kMaxIconSize));
        }
        std::string error;
        CSurface picture;
        CPixelMask shape;
        // Null means that the picture has no shape. A picture from a file uses the mask read along
        // with it; the window's may have none.
        const CPixelMask* pShape = &shape;
        if (o.count("picture")) {
            if (!ReadXpmFile(o["picture"], picture, shape, &error)) Bad(error);
        } else {
            const sim::Window* w = m_world.Find(EyesOf(m_target));
            if (w == nullptr) Fail("the eyes window does not exist");
            picture = w->picture;
            // Points into the window rather than at a copy, which holds because nothing changes
            // the desktop before the icon is written.
            pShape = w->shape ? &*w->shape : nullptr;
        }
        const bool written = svg ? WriteIconSvg(t[1], picture, pShape, &error)
                                 : WriteIconPng(t[1], picture, pShape, size, &error);
        if (!written) Fail(error);
    }

    static constexpr const char* kMissing = "<missing>";

    // Set only while a recording runs. Its presence makes Advance go tick by tick.
    std::optional<Recording> m_recording;
    std::string m_menuRows;  // the rows of the latest expect menu block
    std::string m_file;
    std::ostream& m_out;
    // One desktop for the whole scenario, never reset between lines or table rows.
    sim::World m_world;
    // Kept up to date by RunLines and the block readers. Printed output and error messages both
    // take their line number from here.
    int m_line = 0;
    int m_rowLine = 0;  // the row whose cells the lines now running hold; 0 outside a table
    // The program that state, picture and recording commands look at. It is 0 until a program is
    // started, and changes with "start" and "target".
    int m_target = 0;
    int m_first = 0;
};

}  // namespace

ScenarioResult RunScenario(const std::string& file, const std::string& text, std::ostream& out,
                           std::ostream& err) {
    std::vector<std::string> lines;
    std::stringstream ss(text);
    for (std::string line; std::getline(ss, line);) {
        // Files with carriage returns before the line feeds read the same as those without.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line.size() > kMaxLineLength) {
            // The line has not been stored yet, so the number stored so far plus one is its own
            // number.
            err << file << ":" << lines.size() + 1 << ": error: line longer than " << kMaxLineLength
                << " bytes\n";
            return ScenarioResult::BadInput;
        }
        lines.push_back(line);
    }
    // Declared outside the try block, because the handler below asks it for the line and the table
    // row.
    Runner runner(file, out);
    try {
        runner.Run(lines);
    } catch (const Problem& p) {
        // Gives file:line: failed or error, then the reason and the table row if there is one.
        // Only Problem is caught; other exceptions go on to the caller.
        err << file << ":" << runner.LineNumber() << ": "
            << (p.kind == ScenarioResult::Failed ? "failed: " : "error: ") << p.message << runner.RowNote()
            << "\n";
        return p.kind;
    }
    return ScenarioResult::Passed;
}

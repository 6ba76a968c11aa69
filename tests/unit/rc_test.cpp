// The Windows resources (platform/win32/peepkin.rc) and the C++ tables of res/
// describe the same dialogs; this reads the .rc text and holds the two together.
// The menu and the string live only in the C++, which the program reads on every
// system: a copy in the .rc would be dead weight to keep in step, so the script
// must not hold one. The .rc names its ids by the macros of res/resource.h,
// which the C++ includes too.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/resources.h"
#include "platform/framework/messages.h"
#include "platform/framework/resources.h"
#include "res/resource.h"

namespace {

// The tokens of resource-script text: quoted strings (with "" for a quote),
// words, numbers and single punctuation characters. Comments and preprocessor
// lines are dropped.
struct Token {
    // Word covers names and numbers alike, including negative ones; Script::IsNumber and
    // Script::Number tell them apart later.
    enum class Kind { Word, String, Punct } kind;
    std::string text;
};

// One pass over the text; each branch moves i forward by at least one character, so the loop ends
// on any input.
std::vector<Token> Tokenize(const std::string& src) {
    std::vector<Token> tokens;
    size_t i = 0;
    // Stays true through leading blanks, so an indented # still starts a preprocessor line, while
    // a # after a token on the same line becomes punctuation.
    bool lineStart = true;
    while (i < src.size()) {
        const char c = src[i];
        if (c == '\n') {
            lineStart = true;
            ++i;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (lineStart && c == '#') {
            while (i < src.size() && src[i] != '\n') ++i;
        } else if (src.compare(i, 2, "//") == 0) {
            while (i < src.size() && src[i] != '\n') ++i;
        } else if (c == '"') {
            std::string text;
            // A doubled quote adds one quote and goes on, a single one ends the string: "a""b"
            // yields a"b. Backslashes are kept as written, and a string that is never closed runs
            // to the end of the text.
            for (++i; i < src.size(); ++i) {
                if (src[i] == '"') {
                    if (i + 1 < src.size() && src[i + 1] == '"') {
                        text += '"';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                text += src[i];
            }
            tokens.push_back({Token::Kind::String, text});
            lineStart = false;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-') {
            // The first character is taken unconditionally because it may be a minus sign, which
            // the loop below does not accept. So -1 is one word, while a-b splits into a and -b.
            const size_t start = i++;
            while (i < src.size() && (std::isalnum(static_cast<unsigned char>(src[i])) || src[i] == '_')) ++i;
            tokens.push_back({Token::Kind::Word, src.substr(start, i - start)});
            lineStart = false;
        } else {
            tokens.push_back({Token::Kind::Punct, std::string(1, c)});
            ++i;
            lineStart = false;
        }
    }
    return tokens;
}

// The "#define NAME NUMBER" lines of a header the script includes.
using Names = std::map<std::string, int>;

// The check is non-fatal because gtest's ASSERT macros need a void function. An unreadable file is
// reported and then yields an empty string.
std::string ReadText(const std::filesystem::path& path) {
    std::ifstream in(path);
    EXPECT_TRUE(in) << "cannot read " << path;
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

Names DefinedNames(const std::string& header) {
    Names names;
    std::istringstream lines(header);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string directive, name, value;
        // All three words must be there, so an include guard, which has no value, is passed over.
        // Base 0 lets the prefix choose the radix: 0x10 is stored as 16. A value that does not
        // start as a number makes stoi throw.
        if (words >> directive >> name >> value && directive == "#define")
            names[name] = std::stoi(value, nullptr, 0);
    }
    return names;
}

class Script {
public:
    // The tokens are moved in, but the names are only referenced, so the map must outlive the
    // Script.
    Script(std::vector<Token> tokens, const Names& names) : m_tokens(std::move(tokens)), m_names(names) {}

    bool AtEnd() const { return m_pos >= m_tokens.size(); }
    const Token& Peek() const { return m_tokens[m_pos]; }
    bool PeekIs(const std::string& text) const { return !AtEnd() && Peek().text == text; }
    Token Next() { return AtEnd() ? Token{Token::Kind::Punct, ""} : m_tokens[m_pos++]; }
    void Skip(const std::string& text) {
        if (PeekIs(text)) ++m_pos;
    }
    // Everything up to the END that closes the next BEGIN, blocks inside included.
    void SkipBlock() {
        while (!AtEnd() && !PeekIs("BEGIN")) Next();
        int depth = 0;
        do {
            const std::string word = Next().text;
            if (word == "BEGIN") ++depth;
            if (word == "END") --depth;
        } while (!AtEnd() && depth > 0);
    }
    // A number, or the name of one.
    int Number() {
        const std::string word = Next().text;
        const auto it = m_names.find(word);
        return it != m_names.end() ? it->second : std::stoi(word, nullptr, 0);
    }
    bool IsNumber(const Token& t) const {
        return t.kind == Token::Kind::Word &&
               (std::isdigit(static_cast<unsigned char>(t.text[0])) || m_names.count(t.text) != 0);
    }

    // A style expression: names and numbers joined by '|'.
    uint32_t Style() {
        // Maps the script's spelling to the C++ constant of the same name. A style word that is
        // neither here nor numeric makes stoul throw, so a new style in the script needs a row
        // here.
        static const std::map<std::string, uint32_t> names = {
            {"WS_POPUP", WS_POPUP},
            {"WS_VISIBLE", WS_VISIBLE},
            {"WS_CAPTION", WS_CAPTION},
            {"DS_MODALFRAME", DS_MODALFRAME},
            {"DS_SETFONT", DS_SETFONT},
            {"WS_EX_TOOLWINDOW", WS_EX_TOOLWINDOW},
            {"WS_EX_STATICEDGE", WS_EX_STATICEDGE},
        };
        uint32_t style = 0;
        do {
            const std::string word = Next().text;
            const auto it = names.find(word);
            style |= it != names.end() ? it->second : static_cast<uint32_t>(std::stoul(word, nullptr, 0));
            // Stops in front of the first token that is not a bar, leaving it for the caller: for
            // WS_POPUP | WS_CAPTION the loop runs twice.
            if (!PeekIs("|")) break;
            Next();
        } while (true);
        return style;
    }

    // The caller has already consumed the id and the type word; the cursor stands on the first
    // coordinate.
    CDialogTemplate Dialog(int id) {
        CDialogTemplate d;
        d.id = id;
        int v[4];
        for (int& n : v) {
            n = Number();
            Skip(",");
        }
        // The script gives x, y, width and height, while rcDlu holds edges: 10, 20, 100, 50
        // becomes {10, 20, 110, 70}.
        d.rcDlu = {v[0], v[1], v[0] + v[2], v[1] + v[3]};
        // The statements before BEGIN may come in any order. Tokens not recognised are dropped one
        // at a time, which also disposes of whatever follows the font name, such as a weight.
        while (!AtEnd() && !PeekIs("BEGIN")) {
            const std::string word = Next().text;
            if (word == "STYLE")
                d.style = Style();
            else if (word == "EXSTYLE")
                d.exStyle = Style();
            else if (word == "CAPTION")
                d.caption = Next().text;
            else if (word == "FONT") {
                d.nFontPoints = Number();
                Skip(",");
                d.fontName = Next().text;
            }
        }
        Skip("BEGIN");
        while (!AtEnd() && !PeekIs("END")) {
            const std::string word = Next().text;
            if (word != "LTEXT") {
                ADD_FAILURE() << "unexpected control " << word << " in dialog " << id;
                break;
            }
            CStaticTextTemplate text;
            text.text = Next().text;
            Skip(",");
            // Read only to move past it. It still has to be a number or a known name, and it is
            // not compared with the table.
            Number();  // the control's id
            int r[4];
            for (int& n : r) {
                // The comma comes before each number here because the control's id precedes the
                // rectangle.
                Skip(",");
                n = Number();
            }
            text.rcDlu = {r[0], r[1], r[0] + r[2], r[1] + r[3]};
            d.texts.push_back(text);
        }
        Skip("END");
        return d;
    }

private:
    std::vector<Token> m_tokens;
    // Refers to the caller's map; see the constructor.
    const Names& m_names;
    size_t m_pos = 0;
};

struct Resources {
    std::map<int, CDialogTemplate> dialogs;
};

Resources ReadResources() {
    const auto root = std::filesystem::path(__FILE__).parent_path() / "../..";
    const std::string text = ReadText(root / "platform/win32/peepkin.rc");
    EXPECT_NE(text.find("#include \"res/resource.h\""), std::string::npos) << "the .rc names no ids";
    const Names names = DefinedNames(ReadText(root / "res/resource.h"));
    Script rc(Tokenize(text), names);
    Resources res;
    while (!rc.AtEnd()) {
        const Token t = rc.Next();
        if (t.text == "LANGUAGE") {
            rc.Next(), rc.Skip(","), rc.Next();
        } else if (rc.IsNumber(t)) {
            const int id = names.count(t.text) ? names.at(t.text) : std::stoi(t.text);
            const std::string type = rc.Next().text;
            if (type == "DIALOGEX" || type == "DIALOG")
                res.dialogs[id] = rc.Dialog(id);
            else if (type == "RT_MANIFEST" || type == "ICON")
                rc.Next();  // the manifest's or the icon's file: no table of ours
            else if (type == "VERSIONINFO")
                rc.SkipBlock();  // the build's version: no table of ours
            else
                ADD_FAILURE() << "unexpected resource type " << type;
        } else {
            ADD_FAILURE() << "unexpected " << t.text << " at the top of the script";
        }
    }
    return res;
}

TEST(WindowsResources, DialogsMatchTheTables) {
    const Resources res = ReadResources();
    for (int id : {IDD_EYES, IDD_ABOUT}) {
        // Names the dialog in each failure, as the checks below do not. A failed ASSERT ends the
        // whole test, so a later dialog is then not compared.
        SCOPED_TRACE("dialog " + std::to_string(id));
        ASSERT_TRUE(res.dialogs.count(id));
        const CDialogTemplate& rc = res.dialogs.at(id);
        const CDialogTemplate* table = ProgramResources().Dialog(id);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(rc.rcDlu, table->rcDlu);
        EXPECT_EQ(rc.style, table->style);
        EXPECT_EQ(rc.exStyle, table->exStyle);
        EXPECT_EQ(rc.caption, table->caption);
        EXPECT_EQ(rc.nFontPoints, table->nFontPoints);
        EXPECT_EQ(rc.fontName, table->fontName);
        // The loop indexes both lists by the same i, so their sizes must agree first.
        ASSERT_EQ(rc.texts.size(), table->texts.size());
        for (size_t i = 0; i < rc.texts.size(); ++i) {
            EXPECT_EQ(rc.texts[i].text, table->texts[i].text) << "text " << i;
            EXPECT_EQ(rc.texts[i].rcDlu, table->texts[i].rcDlu) << "text " << i;
        }
    }
}

// A MENU or a STRINGTABLE in the script fails the read above as a resource it
// does not expect; the script holds the dialogs and the manifest only.
TEST(WindowsResources, HoldsOnlyWhatTheSystemReads) {
    const Resources res = ReadResources();
    EXPECT_EQ(res.dialogs.size(), 2u);
}

}  // namespace

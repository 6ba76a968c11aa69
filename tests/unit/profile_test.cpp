/*
 * Tests how INI-style settings are read and written through ReadProfileString, WriteProfileString
 * and PosixProfileFiles, by putting exact bytes on disk and comparing exact bytes afterwards. Each
 * ProfileTest test works in its own temporary folder, so the tests share no files. The larger
 * tests are tables: a loop prepares the file of one row, makes the call and checks the outcome,
 * with SCOPED_TRACE naming the row in a failure. Checks that hinge on permissions or process
 * limits run in a forked child, which can hand back only a bool. The last test touches no files
 * and checks CodePointsFromUtf8 alone.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "platform/posix/profilefiles.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Gives each test a fresh folder in m_dir and helpers that work on raw bytes. The helpers avoid
// the functions under test, so a mistake in reading cannot hide one in writing.
class ProfileTest : public testing::Test {
protected:
    void SetUp() override {
        char tmpl[] = "/tmp/profile-test-XXXXXX";
        // mkdtemp replaces the X's in tmpl itself, which is why tmpl is a writable array and m_dir
        // is set only afterwards. The assertion ends SetUp on failure, leaving m_dir empty.
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        m_dir = tmpl;
        chmod(m_dir.c_str(), 0755);  // so that an unprivileged child gets in
    }
    void TearDown() override {
        // The error_code overloads report through ec instead of throwing, so a failed cleanup does
        // not fail the test.
        std::error_code ec;
        // Tests may leave folders at 0555, and an ordinary user cannot delete entries from such a
        // folder. The owner's rights therefore come back before remove_all. The iterator steps
        // into a folder only on its next increment, after the body has changed that folder's mode.
        for (const auto& entry : fs::recursive_directory_iterator(m_dir, ec))
            if (entry.is_directory(ec)) fs::permissions(entry.path(), fs::perms::owner_all, ec);
        fs::remove_all(m_dir, ec);
    }

    std::string Path(const std::string& name) const { return m_dir + "/" + name; }

    // Truncates an existing file but keeps its permission bits. The temporary stream is destroyed
    // at the end of the statement, so the bytes are flushed and the file closed before the code
    // under test opens it.
    void Put(const std::string& path, const std::string& bytes) const {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // Returns nullopt for a file that cannot be opened and "" for an empty one, so comparisons can
    // tell the two apart.
    static std::optional<std::string> Get(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::nullopt;
        std::ostringstream ss;
        // For an empty file this inserts nothing and sets failbit on ss, which does no harm: str()
        // still returns "".
        ss << in.rdbuf();
        return ss.str();
    }

    // Lists the top level of the folder only, dot files included, so a temporary file left beside
    // a settings file shows up. The names are sorted because directory order is unspecified.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_dir)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    std::string m_dir;
};

// Runs fn in a child process, as an unprivileged user when the tests run as
// root (root writes into read-only directories), and returns its result.
bool InChild(const std::function<bool()>& fn, bool dropRoot) {
    // The child answers through its exit code: 1 for true, 0 for false, 2 when the user could not
    // be changed. Nothing else comes back, so an EXPECT inside fn would be lost to the parent;
    // callers make fn return the outcome instead.
    const pid_t pid = fork();
    if (pid == 0) {
        // The group has to change first: after setuid the process no longer has the right to call
        // setgid.
        if (dropRoot && geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
        // _exit skips the exit handlers and stdio flushing inherited from the parent, and the
        // child never returns into the test runner, where it would go on to run TearDown on the
        // shared folder.
        _exit(fn() ? 1 : 0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 2) << "could not drop root";
    // A child killed by a signal counts as false, but the expectation above has already marked the
    // test as failed, so a crash cannot pass for an expected false.
    return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}

// One read: the file's bytes, the query and the string that must come back. The query names are C
// strings, while file is a std::string so that it can hold NUL bytes.
struct ReadCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file at all
    const char* section;
    const char* key;
    std::string expected;
};

TEST_F(ProfileTest, Read) {
    // Longer than the 255 characters a read returns, so the row using it shows the cut.
    const std::string longValue(300, 'v');
    // The default is "def" in every row, so "def" means not found and "" means found but empty.
    // Rows with a NUL need the s suffix, since building a string from a plain literal would stop
    // at the first NUL. Some literals are split, as in "\x1c" "1", because a hex escape would
    // otherwise swallow the digit after it.
    const ReadCase cases[] = {
        {"missing file", std::nullopt, "Eyes", "k", "def"},
        {"empty file", "", "Eyes", "k", "def"},
        {"missing section", "[Other]\nk=1\n", "Eyes", "k", "def"},
        {"missing key", "[Eyes]\nj=1\n", "Eyes", "k", "def"},
        {"key of the next section", "[Eyes]\nj=1\n[Other]\nk=1\n", "Eyes", "k", "def"},
        {"key before any section", "k=1\n[Eyes]\n", "Eyes", "k", "def"},
        {"plain", "[Eyes]\nk=1\n", "Eyes", "k", "1"},
        {"case of names", "[eYES]\nKey=1\n", "EyEs", "kEY", "1"},
        {"blanks around names and value", " \t[ Eyes ]\t\n \tk \t= \t1 2 \t\n", "Eyes", "k", "1 2"},
        {"blanks around query names", "[Eyes]\nk=1\n", " Eyes\t", " k ", "1"},
        {"first of two sections", "[Eyes]\nk=1\n[EYES]\nk=2\nj=3\n", "Eyes", "k", "1"},
        {"second of two sections unseen", "[Eyes]\nk=1\n[EYES]\nj=3\n", "Eyes", "j", "def"},
        {"first of two keys", "[Eyes]\nk=1\nK=2\n", "Eyes", "k", "1"},
        {"empty value is not missing", "[Eyes]\nk=\n", "Eyes", "k", ""},
        {"'=' in the value", "[Eyes]\nk=a=b\n", "Eyes", "k", "a=b"},
        {"quotes dropped", "[Eyes]\nk= \"a b \" \n", "Eyes", "k", "a b "},
        {"empty quotes", "[Eyes]\nk=\"\"\n", "Eyes", "k", ""},
        {"lone quote kept", "[Eyes]\nk=\"\n", "Eyes", "k", "\""},
        {"unmatched quotes kept", "[Eyes]\nk=\"a\nj='b'\n", "Eyes", "k", "\"a"},
        {"a ';' line is another key", "[Eyes]\n ;k=1\nk=2\n", "Eyes", "k", "2"},
        {"a ';' key", "[Eyes]\n;k=1\n", "Eyes", ";k", "1"},
        {"single quotes dropped", "[Eyes]\nk='1 2'\n", "Eyes", "k", "1 2"},
        {"mixed quotes kept", "[Eyes]\nk=\"a'\n", "Eyes", "k", "\"a'"},
        {"one single quote kept", "[Eyes]\nk='\n", "Eyes", "k", "'"},
        {"key without '=' reads as missing", "[Eyes]\nk\n", "Eyes", "k", "def"},
        {"key without '=' hides a later one", "[Eyes]\nk\nk=1\n", "Eyes", "k", "def"},
        {"section name up to the last ']'", "[Eyes]]\nk=1\n", "Eyes]", "k", "1"},
        {"not the section with a ']' more", "[Eyes]]\nk=1\n", "Eyes", "k", "def"},
        {"text after the header's ']'", " [ Eyes ] x\nk=1\n", "Eyes", "k", "1"},
        {"control bytes trimmed", "[\vEyes\x1a]\f\nk\x1a=\v1 2\f\x1a\n", "Eyes", "k", "1 2"},
        {"other control bytes kept",
         "[Eyes]\nk=\x1c"
         "1\x1f\n",
         "Eyes", "k",
         "\x1c"
         "1\x1f"},
        {"no-break space kept",
         "[Eyes]\nk=\xa0"
         "1\xa0\n",
         "Eyes", "k",
         "\xa0"
         "1\xa0"},
        {"keys before any section", "k=1\n[Eyes]\nk=2\n", "", "k", "1"},
        {"BOM", "\xEF\xBB\xBF[Eyes]\nk=1\n", "Eyes", "k", "1"},
        {"BOM only at the start", "[A]\n\xEF\xBB\xBF[Eyes]\nk=1\n", "Eyes", "k", "def"},
        {"CRLF", "[Eyes]\r\nk=1\r\nj=2\r\n", "Eyes", "k", "1"},
        {"CR at the end of the file", "[Eyes]\r\nk=1\r", "Eyes", "k", "1"},
        {"lone CR ends a line", "[Eyes]\nk=1\r2\n", "Eyes", "k", "1"},
        {"lone CR line ends", "[Eyes]\rj=1\rk=2\r", "Eyes", "k", "2"},
        {"LF CR line ends", "[Eyes]\n\rk=2\n\r", "Eyes", "k", "2"},
        {"no line end at the end", "[Eyes]\nk=1", "Eyes", "k", "1"},
        {"value with its own line feed", "[Eyes]\nPOS=100 50\n\nk=1\n", "Eyes", "POS", "100 50"},
        {"value ends at a NUL", "[Eyes]\nk=a\0b\n"s, "Eyes", "k", "a"},
        {"NUL first in the value", "[Eyes]\nk=\0 1\n"s, "Eyes", "k", ""},
        {"names end at a NUL", "[Ey\0x]\nk\0y=1\n"s, "Ey", "k", "1"},
        {"quotes inside the part before a NUL", "[Eyes]\nk='1'\0'\n"s, "Eyes", "k", "1"},
        {"NUL before the section", "\0\0[x\0]\n[Eyes]\nk=1\n"s, "Eyes", "k", "1"},
        {"long value cut", "[Eyes]\nk=" + longValue + "\n", "Eyes", "k", longValue.substr(0, 255)},
        {"huge line", "[Eyes]\nk=" + std::string(1 << 22, 'x'), "Eyes", "k", std::string(255, 'x')},
        {"broken header does not end a section", "[Eyes]\n[Other\nk=1\n", "Eyes", "k", "1"},
        {"only a bracket", "[", "Eyes", "k", "def"},
        {"empty header", "[]\nk=1\n[Eyes]\nk=2\n", "Eyes", "k", "2"},
        {"binary garbage", "\xff\xfd[\x01]=\n\x80=\x81\n[Eyes]\n=\n\xc3=\n k=9\n", "Eyes", "k", "9"},
        {"empty query section", "[]\nk=1\n", "", "k", "def"},
        {"empty query key finds a line without a name", "[Eyes]\n=1\n", "Eyes", "", "1"},
    };
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("r.ini");
        // The rows share one path, so the previous row's file must go first; otherwise the
        // "missing file" row could find one.
        std::remove(path.c_str());
        if (c.file) Put(path, *c.file);
        EXPECT_EQ(ReadProfileString(c.section, c.key, "def", path), c.expected);
    }
}

TEST_F(ProfileTest, ReadCutsTheDefault) {
    // 300 characters of default come back as 255, the same limit as for a value from the file.
    const std::string def(300, 'd');
    EXPECT_EQ(ReadProfileString("Eyes", "k", def, Path("none.ini")), def.substr(0, 255));
    // Only trailing blanks of the default are dropped: " d \t " becomes " d", with its leading
    // space intact.
    EXPECT_EQ(ReadProfileString("Eyes", "k", " d \t ", Path("none.ini")), " d");
}

TEST_F(ProfileTest, ReadOfSomethingElseThanAFileGivesTheDefault) {
    fs::create_directory(Path("dir.ini"));
    // An ordinary open of a FIFO for reading waits until a writer appears, and none ever does
    // here, so a blocking read would hang the test run.
    ASSERT_EQ(mkfifo(Path("fifo.ini").c_str(), 0600), 0);  // must not block
    for (const char* name : {"dir.ini", "fifo.ini", "dir.ini/below.ini", "missing/x.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(ReadProfileString("Eyes", "k", "def", Path(name)), "def");
    }
}

TEST_F(ProfileTest, ReadOfAnUnreadableFileGivesTheDefault) {
    Put(Path("p.ini"), "[Eyes]\nk=1\n");
    chmod(Path("p.ini").c_str(), 0);
    // Root ignores permission bits, so the read happens as an unprivileged user. That user can
    // reach the path only because SetUp opened the folder to others.
    EXPECT_TRUE(InChild([&] { return ReadProfileString("Eyes", "k", "def", Path("p.ini")) == "def"; }, true));
}

// One write: the bytes before, the call's arguments and the exact bytes expected after. Comparing
// whole files also proves that the lines around the changed one were not touched.
struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file yet
    const char* section;
    const char* key;
    // May end in one line feed, which is stored as part of the value. The line's own end follows
    // it, so "3 4\n" shows as an extra empty line in an LF file and as "3 4\n\r\n" in a CRLF file.
    std::string value;
    std::string after;
};

TEST_F(ProfileTest, Write) {
    // A replaced line keeps its text up to the value, blanks after '=' included: "  Key \t= old
    // value " with "new" gives "  Key \t= new". Added lines take the file's CRLF ends if it has
    // them, but end in a plain line feed in a lone CR file. With "POS=1 2\n\n\n" and the value "3
    // 4\n", the first empty line is taken as the old value's and the second as the user's, so both
    // empty lines are still there afterwards.
    const WriteCase cases[] = {
        {"creates the file", std::nullopt, "Eyes", "k", "1", "[Eyes]\nk=1\n"},
        {"empty file", "", "Eyes", "k", "1", "[Eyes]\nk=1\n"},
        {"replaces, keeping the rest of the line", "; top\n[Eyes]\n  Key \t= old value \nz=1\n", "EYES",
         "key", "new", "; top\n[Eyes]\n  Key \t= new\nz=1\n"},
        {"a value with its own blanks", "[Eyes]\nk = 1\n", "Eyes", "k", " x", "[Eyes]\nk = x\n"},
        {"replaces quotes too", "[Eyes]\nk=\"a\"\n", "Eyes", "k", "b", "[Eyes]\nk=b\n"},
        {"first key only", "[Eyes]\nk=1\nK=2\n", "Eyes", "k", "3", "[Eyes]\nk=3\nK=2\n"},
        {"first section only", "[Eyes]\na=1\n[eyes]\nk=2\n", "Eyes", "k", "3",
         "[Eyes]\na=1\nk=3\n[eyes]\nk=2\n"},
        // A note is a key line too, so the new key goes after it.
        {"adds after the last key", "[Eyes]\na=1\n; note\nb=2\n\n; about B\n[B]\nk=1\n", "Eyes", "k", "3",
         "[Eyes]\na=1\n; note\nb=2\n\n; about B\nk=3\n[B]\nk=1\n"},
        {"adds after the last key before blank lines", "[Eyes]\na=1\n\n[B]\n", "Eyes", "k", "3",
         "[Eyes]\na=1\nk=3\n\n[B]\n"},
        {"a key without '=' gets its value", "[Eyes]\n  k \t\nj=1\n", "Eyes", "k", "2",
         "[Eyes]\n  k=2\nj=1\n"},
        {"the section with a ']' more is another", "[Eyes]]\nk=1\n", "Eyes", "k", "2",
         "[Eyes]]\nk=1\n[Eyes]\nk=2\n"},
        {"lone CR file: new key", "[Eyes]\rj=1\r", "Eyes", "k", "2", "[Eyes]\rj=1\rk=2\n"},
        {"lone CR file: value replaced", "[Eyes]\rk=1\rj=1\r", "Eyes", "k", "2", "[Eyes]\rk=2\rj=1\r"},
        {"lone CR file: line feed value", "[Eyes]\rPOS=1 2\rj=1\r", "Eyes", "POS", "3 4\n",
         "[Eyes]\rPOS=3 4\n\rj=1\r"},
        {"a value ending at a NUL replaced whole", "[Eyes]\nk=1\0x\n"s, "Eyes", "k", "2", "[Eyes]\nk=2\n"},
        {"adds to an empty section", "[Eyes]\n\n[B]\n", "Eyes", "k", "1", "[Eyes]\nk=1\n\n[B]\n"},
        {"adds after a header without line end", "[Eyes]", "Eyes", "k", "1", "[Eyes]\nk=1\n"},
        {"adds after a key without line end", "[Eyes]\na=1", "Eyes", "k", "1", "[Eyes]\na=1\nk=1\n"},
        {"adds a section", "[A]\na=1\n\n", "Eyes", "k", "1", "[A]\na=1\n\n[Eyes]\nk=1\n"},
        {"adds a section after a last line without line end", "; x", "Eyes", "k", "1", "; x\n[Eyes]\nk=1\n"},
        {"CRLF kept when replacing", "[Eyes]\r\nk=1\r\nj=2\r\n", "Eyes", "k", "3",
         "[Eyes]\r\nk=3\r\nj=2\r\n"},
        {"CRLF for a new key", "[Eyes]\r\na=1\r\n\r\n[B]\r\n", "Eyes", "k", "1",
         "[Eyes]\r\na=1\r\nk=1\r\n\r\n[B]\r\n"},
        {"CRLF for a new section", "[A]\r\na=1", "Eyes", "k", "1", "[A]\r\na=1\r\n[Eyes]\r\nk=1\r\n"},
        {"CR at the end of the file completed", "[Eyes]\r\na=1\r", "Eyes", "k", "1",
         "[Eyes]\r\na=1\r\nk=1\r\n"},
        {"BOM kept", "\xEF\xBB\xBF[Eyes]\nk=1\n", "Eyes", "k", "2", "\xEF\xBB\xBF[Eyes]\nk=2\n"},
        {"BOM only", "\xEF\xBB\xBF", "Eyes", "k", "2", "\xEF\xBB\xBF[Eyes]\nk=2\n"},
        {"only a bracket", "[", "Eyes", "k", "2", "[\n[Eyes]\nk=2\n"},
        {"NUL and garbage kept", "\0\xff[\n[Eyes]\n\x01junk\0\nk=1\n[\n"s, "Eyes", "k", "2",
         "\0\xff[\n[Eyes]\n\x01junk\0\nk=2\n[\n"s},
        {"name spelled as given for a new key", "[eyes]\n", " Eyes ", " Key ", "1", "[eyes]\nKey=1\n"},
        // A value with a trailing line feed, as the program stores its position.
        {"line feed value in a new file", std::nullopt, "Eyes", "POS", "100 50\n", "[Eyes]\nPOS=100 50\n\n"},
        {"line feed value replaces its empty line", "[Eyes]\nPOS=1 2\n\nk=1\n", "Eyes", "POS", "100 50\n",
         "[Eyes]\nPOS=100 50\n\nk=1\n"},
        {"only one empty line belongs to the value", "[Eyes]\nPOS=1 2\n\n\nk=1\n", "Eyes", "POS", "3 4\n",
         "[Eyes]\nPOS=3 4\n\n\nk=1\n"},
        {"line feed value without an empty line after it", "[Eyes]\nPOS=1 2\nk=1\n", "Eyes", "POS", "3 4\n",
         "[Eyes]\nPOS=3 4\n\nk=1\n"},
        {"line feed value on a last line without line end", "[Eyes]\nPOS=1 2", "Eyes", "POS", "3 4\n",
         "[Eyes]\nPOS=3 4\n\n"},
        {"line feed value before a CR ending the file", "[Eyes]\nPOS=1 2\n\r", "Eyes", "POS", "3 4\n",
         "[Eyes]\nPOS=3 4\n\r"},
        {"LF file: blank line kept for a plain value", "[Eyes]\nk=1\n\n[B]\n", "Eyes", "k", "2",
         "[Eyes]\nk=2\n\n[B]\n"},
        {"CRLF file: line feed value", "[Eyes]\r\nPOS=1 2\r\nk=1\r\n", "Eyes", "POS", "3 4\n",
         "[Eyes]\r\nPOS=3 4\n\r\nk=1\r\n"},
        {"CRLF file: line feed value replaced", "[Eyes]\r\nPOS=1 2\n\r\nk=1\r\n", "Eyes", "POS", "3 4\n",
         "[Eyes]\r\nPOS=3 4\n\r\nk=1\r\n"},
        {"CRLF file: plain value drops the old value's empty line", "[Eyes]\r\nPOS=1 2\n\r\nk=1\r\n", "Eyes",
         "POS", "3 4", "[Eyes]\r\nPOS=3 4\r\nk=1\r\n"},
        {"CRLF file: new key after a line feed value", "[Eyes]\r\nPOS=1 2\n\r\n", "Eyes", "k", "1",
         "[Eyes]\r\nPOS=1 2\n\r\nk=1\r\n"},
    };
    for (const WriteCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("w.ini");
        std::remove(path.c_str());
        if (c.before) Put(path, *c.before);
        // The same call is made twice in this loop. The second one meets the file that the first
        // one wrote, so it also covers recognising the empty line that belongs to a stored line
        // feed.
        EXPECT_TRUE(WriteProfileString(c.section, c.key, c.value, path));
        EXPECT_EQ(Get(path), c.after);
        // Saving the same again changes nothing: repeated saves never grow the file.
        EXPECT_TRUE(WriteProfileString(c.section, c.key, c.value, path));
        EXPECT_EQ(Get(path), c.after);
        // Works out what a read should return: the value up to its line feed, without leading
        // spaces. "100 50\n" has its line feed at index 6 and gives "100 50"; " x" gives "x".
        // Without a line feed, find returns npos and substr keeps the whole value.
        std::string expected = c.value.substr(0, c.value.find('\n'));
        expected.erase(0, expected.find_first_not_of(' '));
        EXPECT_EQ(ReadProfileString(c.section, c.key, "def", path), expected);
    }
}

// Names are refused when blank or when they contain '=', '[', ']', CR, LF or NUL, because the file
// format could not give them back: a key "a=b" would be read as key "a" with a value starting at
// "b". A value may hold a line feed only as its last character, and no CR or NUL.
TEST_F(ProfileTest, RejectedWritesLeaveTheFileAlone) {
    const std::string before = "[Eyes]\nk=1\n";
    const struct {
        // std::string rather than const char*, so that a NUL inside a name or value reaches the
        // function.
        std::string section;
        std::string key;
        std::string value;
    } cases[] = {
        {"", "k", "1"},         {" \t", "k", "1"},     {"Eyes", "", "1"},      {"Eyes", " ", "1"},
        {"a=b", "k", "1"},      {"a[b", "k", "1"},     {"a]b", "k", "1"},      {"a\nb", "k", "1"},
        {"a\rb", "k", "1"},     {"Eyes", "a=b", "1"},  {"Eyes", "[k", "1"},    {"Eyes", "k]", "1"},
        {"Eyes", "a\nb", "1"},  {"Eyes", "a\rb", "1"}, {"Eyes", "k", "a\nb"},  {"Eyes", "k", "a\r\n"},
        {"Eyes", "k", "a\n\n"}, {"Eyes", "k", "\r"},   {"Eyes", "k", "a\0b"s}, {"Eyes", "k\0"s, "1"},
        {"Ey\0es"s, "k", "1"},
    };
    const std::string path = Path("w.ini");
    Put(path, before);
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "[" << c.section << "] " << c.key << "=" << c.value);
        EXPECT_FALSE(WriteProfileString(c.section, c.key, c.value, path));
        // The same write to a path that does not exist must not create the file either; the
        // Entries check at the end relies on this.
        EXPECT_FALSE(WriteProfileString(c.section, c.key, c.value, Path("new.ini")));
    }
    EXPECT_EQ(Get(path), before);
    EXPECT_EQ(Entries(), std::vector<std::string>{"w.ini"});
}

// The program saves its position with a trailing line feed every time it
// moves; the file must not grow an empty line per save.
TEST_F(ProfileTest, RepeatedSavesDoNotGrowTheFile) {
    const struct {
        const char* name;
        std::optional<std::string> before;
        bool withSize;        // also save SIZE each time, after POS
        // For "new file, two keys", save 0 writes POS with its empty line, then puts SIZE between
        // them: 7 + 12 + 9 + 1 = 29 bytes. Save 1 finds no empty line right after POS and adds
        // one, making 30. From then on POS has its own empty line and the size stays at 30, hence
        // 1 here.
        size_t sameSizeFrom;  // the save from which the size must not change
        std::string after;
    } cases[] = {
        {"LF file", "; mine\n[Other]\na=1\n\n[Eyes]\nPOS=1 1\n\n\nSIZE=1\n[Z]\nz=1\n", true, 0,
         "; mine\n[Other]\na=1\n\n[Eyes]\nPOS=199 299\n\n\nSIZE=199\n[Z]\nz=1\n"},
        {"CRLF file", "; mine\r\n[Eyes]\r\nPOS=1 1\r\nSIZE=1\r\n\r\n[Z]\r\nz=1\r\n", true, 0,
         "; mine\r\n[Eyes]\r\nPOS=199 299\n\r\nSIZE=199\r\n\r\n[Z]\r\nz=1\r\n"},
        {"new file", std::nullopt, false, 0, "[Eyes]\nPOS=199 299\n\n"},
        // A key added right after POS lands between POS and its empty line,
        // which costs one line, once.
        {"new file, two keys", std::nullopt, true, 1, "[Eyes]\nPOS=199 299\n\nSIZE=199\n\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = Path("w.ini");
        std::remove(path.c_str());
        if (c.before) Put(path, *c.before);
        std::vector<uintmax_t> sizes;
        // Running from 100 to 199 keeps the number of digits constant: the positions go from "100
        // 200" to "199 299", always seven characters. Any change in file size therefore comes from
        // added or lost lines, not from the values.
        for (int i = 100; i < 200; ++i) {
            const std::string pos = std::to_string(i) + " " + std::to_string(i + 100) + "\n";
            ASSERT_TRUE(WriteProfileString("Eyes", "POS", pos, path));
            if (c.withSize) {
                ASSERT_TRUE(WriteProfileString("Eyes", "SIZE", std::to_string(i), path));
            }
            // Reading drops the stored line feed, so the comparison leaves off the last character
            // of pos. The empty default makes a lost key show up as a mismatch.
            ASSERT_EQ(ReadProfileString("Eyes", "POS", "", path), pos.substr(0, pos.size() - 1));
            sizes.push_back(fs::file_size(path));
        }
        for (size_t i = c.sameSizeFrom; i < sizes.size(); ++i)
            EXPECT_EQ(sizes[i], sizes[c.sameSizeFrom]) << "save " << i;
        EXPECT_EQ(Get(path), c.after);
    }
}

TEST_F(ProfileTest, PermissionBitsAreKept) {
    const std::string path = Path("p.ini");
    Put(path, "[Eyes]\nk=1\n");
    ASSERT_EQ(chmod(path.c_str(), 0640), 0);
    ASSERT_TRUE(WriteProfileString("Eyes", "k", "2", path));
    // If a save puts a new file in the old one's place, the mode has to be carried over; 0640
    // differs from the 0644 that a common umask would give.
    EXPECT_EQ(fs::status(path).permissions(), fs::perms(0640));

    // A new file follows the umask: 0666 without the bits of 027 is 0640.
    const mode_t old = umask(027);
    const bool created = WriteProfileString("Eyes", "k", "2", Path("new.ini"));
    // The umask belongs to the whole process, so it is restored before the assertion, which would
    // leave the function on failure and pass the changed mask on to later tests.
    umask(old);
    ASSERT_TRUE(created);
    EXPECT_EQ(fs::status(Path("new.ini")).permissions(), fs::perms(0640));
}

TEST_F(ProfileTest, SymbolicLinksAreWrittenThrough) {
    fs::create_directory(Path("real"));
    Put(Path("real/eyes.ini"), "[Eyes]\nk=1\n");
    // A relative target is resolved from the link's own folder, not from the working directory.
    // chain.ini adds a second hop through an absolute path, and dangling.ini names a file that
    // does not exist until the write creates it.
    fs::create_symlink("real/eyes.ini", Path("relative.ini"));
    fs::create_symlink(Path("relative.ini"), Path("chain.ini"));
    fs::create_symlink("real/new.ini", Path("dangling.ini"));

    ASSERT_TRUE(WriteProfileString("Eyes", "k", "2", Path("relative.ini")));
    ASSERT_TRUE(WriteProfileString("Eyes", "j", "3", Path("chain.ini")));
    ASSERT_TRUE(WriteProfileString("Eyes", "k", "4", Path("dangling.ini")));
    // Renaming a new file onto a link would replace the link with a regular file and leave the
    // real file unchanged. These checks and the contents below rule out both.
    EXPECT_TRUE(fs::is_symlink(Path("relative.ini")));
    EXPECT_TRUE(fs::is_symlink(Path("chain.ini")));
    EXPECT_TRUE(fs::is_symlink(Path("dangling.ini")));
    EXPECT_EQ(Get(Path("real/eyes.ini")), "[Eyes]\nk=2\nj=3\n");
    EXPECT_EQ(Get(Path("real/new.ini")), "[Eyes]\nk=4\n");
    EXPECT_EQ(Entries(), (std::vector<std::string>{"chain.ini", "dangling.ini", "real", "relative.ini"}));
}

// Each path fails for its own reason: a folder, a missing parent, a regular file used as a parent,
// a link to itself, a FIFO and a UTF-16 file. The FIFO must be refused without waiting for a
// reader.
TEST_F(ProfileTest, FailedWritesReturnFalseAndKeepTheFile) {
    const std::string before = "[Eyes]\nk=1\n";
    Put(Path("keep.ini"), before);
    fs::create_directory(Path("dir.ini"));
    fs::create_symlink("loop.ini", Path("loop.ini"));
    // The literal is split before the digit because "\01" would be read as a single octal escape
    // instead of a NUL followed by '1'.
    const std::string utf16 =
        "\xFF\xFE[\0E\0]\0\n\0k\0=\0"
        "1\0\n\0"s;
    Put(Path("utf16.ini"), utf16);
    ASSERT_EQ(mkfifo(Path("fifo.ini").c_str(), 0600), 0);
    for (const char* name :
         {"dir.ini", "missing/x.ini", "keep.ini/x.ini", "loop.ini", "fifo.ini", "utf16.ini"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(WriteProfileString("Eyes", "k", "2", Path(name)));
    }
    EXPECT_EQ(Get(Path("keep.ini")), before);
    EXPECT_TRUE(fs::is_directory(Path("dir.ini")));
    EXPECT_EQ(Get(Path("utf16.ini")), utf16);
    // Stored as UTF-16, the file does hold section E with k=1, yet a read gives the default, in
    // line with the refused write.
    EXPECT_EQ(ReadProfileString("E", "k", "def", Path("utf16.ini")), "def");
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"dir.ini", "fifo.ini", "keep.ini", "loop.ini", "utf16.ini"}));
}

// A folder that takes no new file: a writable file in it is rewritten in place
// (the old size padded with empty lines and cut after), a new one cannot be made.
TEST_F(ProfileTest, ReadOnlyDirectory) {
    const std::string dir = Path("ro");
    fs::create_directory(dir);
    // The rows cover growth and shrinkage of a file rewritten in place. In "shorter" the file goes
    // from 22 bytes to 19, so the last three old bytes must be cut off or they would remain as a
    // stray tail.
    const struct {
        const char* name;
        std::string before;
        std::string value;
        std::string after;
    } cases[] = {
        {"longer", "[Eyes]\nk=1\n[B]\nb=1\n", "1234", "[Eyes]\nk=1234\n[B]\nb=1\n"},
        {"shorter", "[Eyes]\nk=1234\n[B]\nb=1\n", "1", "[Eyes]\nk=1\n[B]\nb=1\n"},
        {"new key", "[B]\nb=1\n", "1", "[B]\nb=1\n[Eyes]\nk=1\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The previous round left the folder at 0555; this opens it again so that every round
        // prepares its file under the same conditions.
        chmod(dir.c_str(), 0755);
        Put(dir + "/eyes.ini", c.before);
        ASSERT_EQ(chmod(dir.c_str(), 0555), 0);
        // When the tests run as root, the child is neither owner nor group of this file, so it
        // needs the write bit for others. Changing the mode works in a 0555 folder because that
        // needs no write access to the folder.
        ASSERT_EQ(chmod((dir + "/eyes.ini").c_str(), 0666), 0);
        EXPECT_TRUE(
            InChild([&] { return WriteProfileString("Eyes", "k", c.value, dir + "/eyes.ini"); }, true));
        EXPECT_EQ(Get(dir + "/eyes.ini"), c.after);
        EXPECT_FALSE(InChild([&] { return WriteProfileString("Eyes", "k", "2", dir + "/new.ini"); }, true));
        // One entry means that new.ini was not made and that no temporary file stayed behind.
        EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
    }
}

// A settings file the user made read-only is left alone, in a writable folder.
TEST_F(ProfileTest, ReadOnlyFile) {
    const std::string before = "[Eyes]\nk=1\n";
    const std::string dir = Path("rw");
    fs::create_directory(dir);
    // Anyone may create and rename files here, so the folder would let a replacement through: a
    // rename needs rights on the folder, not on the file it replaces. Only the file's own 0444
    // mode can be the reason for the refusal.
    ASSERT_EQ(chmod(dir.c_str(), 0777), 0);
    Put(dir + "/eyes.ini", before);
    ASSERT_EQ(chmod((dir + "/eyes.ini").c_str(), 0444), 0);

    EXPECT_FALSE(InChild([&] { return WriteProfileString("Eyes", "k", "2", dir + "/eyes.ini"); }, true));
    EXPECT_EQ(Get(dir + "/eyes.ini"), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// A write that fails halfway (here: past the file size limit, which binds root
// too) leaves the old file and no temporary file behind.
TEST_F(ProfileTest, WriteFailingHalfwayLeavesTheOldFile) {
    // About 64 KiB, far above the 4096-byte limit set below, so writing the new contents is bound
    // to fail partway. The long line of semicolons stays outside the key being changed.
    const std::string before = "[Eyes]\nk=1\n" + std::string(64 * 1024, ';') + "\n";
    Put(Path("eyes.ini"), before);
    // The limit is set in a child because it applies to the whole process, and an unprivileged
    // process cannot raise a lowered hard limit again.
    EXPECT_FALSE(InChild(
        [&] {
            // By default this signal kills a process that writes past the limit. Ignored, it lets
            // the write fail with an error that the code under test has to handle.
            signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{4096, 4096};
            // Returning true makes the outer EXPECT_FALSE fail, so a limit that could not be set
            // does not look like a passed test.
            if (setrlimit(RLIMIT_FSIZE, &limit) != 0) return true;
            return WriteProfileString("Eyes", "k", "2", Path("eyes.ini"));
        },
        false));
    EXPECT_EQ(Get(Path("eyes.ini")), before);
    EXPECT_EQ(Entries(), std::vector<std::string>{"eyes.ini"});
}

// What a save cut short left beside the file goes at the start, and only then:
// a reader leaves it, and so does the start while a live save holds it (another
// copy of the program on another display, with the same settings folder).
TEST_F(ProfileTest, LeftoversGoAtTheStartUnlessASaveHoldsThem) {
    // The leftover sits beside the settings file under that file's name, with a dot in front and
    // ".new" behind.
    const std::string file = Path("eyes.ini"), leftover = Path(".eyes.ini.new");
    Put(file, "[Eyes]\nk=1\n");
    Put(leftover, "[Eyes]\nk=");

    EXPECT_EQ(ReadProfileString("Eyes", "k", "", file), "1");
    EXPECT_TRUE(fs::exists(leftover)) << "a read removed it";

    // A save at work: its file open and locked, as a saver holds it.
    const int held = open(leftover.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // Zero initialisation matters: l_start and l_len of 0 cover the file from its start to its
    // end, however long, and open file description locks require l_pid to be 0.
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    // An F_OFD_SETLK lock belongs to this open file, not to the process, so it conflicts with a
    // lock taken through another open of the same file even in this process. An ordinary F_SETLK
    // lock would not, and one process could not play both sides.
    ASSERT_EQ(fcntl(held, F_OFD_SETLK, &lock), 0);
    PosixProfileFiles().RemoveLeftovers(file);
    EXPECT_TRUE(fs::exists(leftover)) << "the start took a live save's file";
    // Closing the only descriptor releases the lock, so the same call below now meets a leftover
    // that nobody holds.
    close(held);

    PosixProfileFiles().RemoveLeftovers(file);
    EXPECT_FALSE(fs::exists(leftover));
    EXPECT_EQ(Get(file), "[Eyes]\nk=1\n");
}

}  // namespace

// Text after a byte-order mark is decoded as the platform's readers decode it:
// one U+FFFD for each bad sequence, and no byte after it lost.
TEST(ProfileUtf8, CodePoints) {
    // A bad sequence counts once, not once per byte. In "\xe2\x82;" the lead byte announces three
    // bytes but ';' does not continue it, so the first two bytes become one U+FFFD and ';'
    // survives. "\xed\xa0\x80" would decode to U+D800 and "\xf4\x90\x80\x80" to 0x110000, so each
    // yields one U+FFFD. Bytes that can never lead a sequence are each replaced on their own,
    // which gives four in that row.
    const struct {
        const char* name;
        std::string utf8;
        std::u32string expected;
    } cases[] = {
        {"ASCII and NUL", "a\0b"s, U"a\0b"s},
        {"two, three and four bytes", "\xc3\xa9\xe2\x82\xac\xf0\x9f\x91\x80", U"\u00e9\u20ac\U0001F440"},
        {"a stray continuation byte", "\x80x", U"\uFFFDx"},
        {"a lead byte cut short keeps what follows", "\xe2;", U"\uFFFD;"},
        {"a lead byte with one of two continuations", "\xe2\x82;", U"\uFFFD;"},
        {"a sequence that is too long a form", "\xe0\x80\x80", U"\uFFFD"},
        {"a surrogate", "\xed\xa0\x80", U"\uFFFD"},
        {"beyond U+10FFFF", "\xf4\x90\x80\x80", U"\uFFFD"},
        {"bytes that never lead", "\xc0\xc1\xf5\xff", U"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"a lead byte at the end", "a\xf0", U"a\uFFFD"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Both sides are sized strings, so the comparison runs past the NUL in the first row and
        // also catches lost or extra code points at the end.
        EXPECT_EQ(CodePointsFromUtf8(c.utf8), c.expected);
    }
}

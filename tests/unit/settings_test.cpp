// The settings file as the running program meets it: files of every odd kind,
// read at start, then written by a look command and a quit. Whatever the file
// holds, the program starts, and the lines it does not own come out as they went
// in. Files that cannot be written leave the file as it was and the program
// running on.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>

#include "app/eyesapp.h"
#include "platform/framework/modulepath.h"
#include "tests/support/sim_eyes.h"

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

std::optional<std::string> Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Started {
    int32_t look = -1;
    int32_t goActive = -1;
    CRect rect;
};

// Starts the program on the file, notes what it read, picks the Star look from
// the menu's command, quits, and returns the file as the program left it.
std::optional<std::string> RunOnce(const std::optional<std::string>& file, Started& started) {
    SimEyes eyes([&](sim::World& w) {
        if (file) WriteSettings(w, *file);
    });
    eyes.InEyes([&](CEyesDlg& d) {
        started.look = d.State().m_nAppearance;
        started.goActive = d.State().m_bGoActive;
    });
    started.rect = eyes.Window().rect;
    eyes.InEyes([](CEyesDlg& d) { d.SendMessage(WM_COMMAND, ID_LOOK_STAR); });
    eyes.world.CloseWindowBySystem(eyes.EyesHandle());
    EXPECT_TRUE(eyes.world.MessageBoxes().empty());
    EXPECT_EQ(eyes.world.FindProcess(eyes.pid)->exitStatus, 0);
    return Slurp(SettingsHostPath(eyes.world));
}

constexpr CRect kUnmoved{0, 0, 35, 17};

struct FileCase {
    const char* name;
    std::optional<std::string> file;  // nullopt: no file
    int32_t look;
    int32_t goActive;
    CRect rect;
    std::string after;  // after the Star look and a quit at the same place
};

TEST(SettingsFile, OddFilesReadAndWritten) {
    const std::string longLine = "NOTE=" + std::string(5000, 'n') + "\n";
    // New files get LF line ends. There the line feed that ends the POS value
    // cannot be told from a blank line, and CALLBY, added after POS, goes in
    // before it; with CRLF line ends it stays right after the numbers.
    const FileCase cases[] = {
        {"missing", std::nullopt, 4, 1, kUnmoved,
         "[PEEPKIN]\nAPPEARANCE=1\nGOACTIVE=1\nPOS=0 0\nCALLBY=App\n\n"},
        {"empty", "", 4, 1, kUnmoved, "[PEEPKIN]\nAPPEARANCE=1\nGOACTIVE=1\nPOS=0 0\nCALLBY=App\n\n"},
        // Not a profile file at all: read as one without the section, kept, and
        // the section added after it.
        {"binary garbage", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe[\x01=\x02"s, 4, 1, kUnmoved,
         "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe[\x01=\x02\n[PEEPKIN]\nAPPEARANCE=1\nGOACTIVE=1\nPOS=0 0\n"
         "CALLBY=App\n\n"s},
        // A NUL is an ordinary byte: the number before it counts.
        {"NUL in a value",
         "[PEEPKIN]\nAPPEARANCE=2\0x\nPOS=10 20\n"s,
         2,
         1,
         {10, 20, 45, 37},
         "[PEEPKIN]\nAPPEARANCE=1\nPOS=10 20\n\nGOACTIVE=1\nCALLBY=App\n"},
        {"NUL in another line", "[PEEPKIN]\nNOTE=a\0b\nAPPEARANCE=3\n"s, 3, 1, kUnmoved,
         "[PEEPKIN]\nNOTE=a\0b\nAPPEARANCE=1\nGOACTIVE=1\nPOS=0 0\nCALLBY=App\n\n"s},
        {"CRLF",
         "[PEEPKIN]\r\nAPPEARANCE=3\r\nGOACTIVE=0\r\nPOS=50 60\r\n[Other]\r\nK=V\r\n",
         3,
         0,
         {50, 60, 85, 77},
         "[PEEPKIN]\r\nAPPEARANCE=1\r\nGOACTIVE=0\r\nPOS=50 60\n\r\nCALLBY=App\r\n[Other]\r\nK=V\r\n"},
        {"LF",
         "[PEEPKIN]\nAPPEARANCE=3\nGOACTIVE=0\nPOS=50 60\n[Other]\nK=V\n",
         3,
         0,
         {50, 60, 85, 77},
         "[PEEPKIN]\nAPPEARANCE=1\nGOACTIVE=0\nPOS=50 60\nCALLBY=App\n\n[Other]\nK=V\n"},
        // A lone CR ends a line; new lines get LF.
        {"CR line ends",
         "[PEEPKIN]\rAPPEARANCE=2\rPOS=10 20\r",
         2,
         1,
         {10, 20, 45, 37},
         "[PEEPKIN]\rAPPEARANCE=1\rPOS=10 20\n\rGOACTIVE=1\nCALLBY=App\n"},
        // A key without '=' reads as missing, hides the later one, and is the
        // one written.
        {"keys without '='", "[PEEPKIN]\nAPPEARANCE\nAPPEARANCE=2\nGOACTIVE\n", 4, 1, kUnmoved,
         "[PEEPKIN]\nAPPEARANCE=1\nAPPEARANCE=2\nGOACTIVE=1\nPOS=0 0\nCALLBY=App\n\n"},
        {"single quotes", "[PEEPKIN]\nAPPEARANCE='3'\nGOACTIVE='0'\n", 3, 0, kUnmoved,
         "[PEEPKIN]\nAPPEARANCE=1\nGOACTIVE=0\nPOS=0 0\nCALLBY=App\n\n"},
        {"byte-order mark",
         "\xEF\xBB\xBF[PEEPKIN]\r\nAPPEARANCE=2\r\nPOS=70 80\r\n",
         2,
         1,
         {70, 80, 105, 97},
         "\xEF\xBB\xBF[PEEPKIN]\r\nAPPEARANCE=1\r\nPOS=70 80\n\r\nGOACTIVE=1\r\nCALLBY=App\r\n"},
        // The first of two keys counts and is the one written; the second stays.
        {"duplicate keys",
         "[PEEPKIN]\nAPPEARANCE=2\nAPPEARANCE=3\nPOS=10 20\nPOS=30 40\n",
         2,
         1,
         {10, 20, 45, 37},
         "[PEEPKIN]\nAPPEARANCE=1\nAPPEARANCE=3\nPOS=10 20\n\nPOS=30 40\nGOACTIVE=1\nCALLBY=App\n"},
        // Only the first section counts: GOACTIVE and POS of the second are not seen.
        {"duplicate sections", "[PEEPKIN]\nAPPEARANCE=2\n[Other]\nK=V\n[PEEPKIN]\nGOACTIVE=0\nPOS=30 40\n", 2,
         1, kUnmoved,
         "[PEEPKIN]\nAPPEARANCE=1\nGOACTIVE=1\nPOS=0 0\nCALLBY=App\n\n[Other]\nK=V\n[PEEPKIN]\nGOACTIVE=0\n"
         "POS=30 40\n"},
        // Names match whatever their case, and keep it when written.
        {"names in another case",
         "[peepkin]\nappearance=3\ngoactive=0\npos=20 30\n",
         3,
         0,
         {20, 30, 55, 47},
         "[peepkin]\nappearance=1\ngoactive=0\npos=20 30\nCALLBY=App\n\n"},
        {"blanks and quotes",
         "[ PEEPKIN ]\n  APPEARANCE = \"2\" \nPOS =  70 80\n",
         2,
         1,
         {70, 80, 105, 97},
         "[ PEEPKIN ]\n  APPEARANCE = 1\nPOS =  70 80\n\nGOACTIVE=1\nCALLBY=App\n"},
        {"comments, blank lines, other sections",
         "; made by hand\n\n[Before]\nA=1\n\n[PEEPKIN]\n;APPEARANCE=0\nAPPEARANCE=3\n\n[After]\nB=2\n", 3, 1,
         kUnmoved,
         "; made by hand\n\n[Before]\nA=1\n\n[PEEPKIN]\n;APPEARANCE=0\nAPPEARANCE=1\nGOACTIVE=1\nPOS=0 0\n"
         "CALLBY=App\n\n\n[After]\nB=2\n"},
        {"keys before any section", "APPEARANCE=2\nGOACTIVE=0\n[PEEPKIN]\n", 4, 1, kUnmoved,
         "APPEARANCE=2\nGOACTIVE=0\n[PEEPKIN]\nAPPEARANCE=1\nGOACTIVE=1\nPOS=0 0\nCALLBY=App\n\n"},
        {"broken header", "[PEEPKIN\nAPPEARANCE=2\n", 4, 1, kUnmoved,
         "[PEEPKIN\nAPPEARANCE=2\n[PEEPKIN]\nAPPEARANCE=1\nGOACTIVE=1\nPOS=0 0\nCALLBY=App\n\n"},
        {"a very long line", "[PEEPKIN]\n" + longLine + "APPEARANCE=2\n", 2, 1, kUnmoved,
         "[PEEPKIN]\n" + longLine + "APPEARANCE=1\nGOACTIVE=1\nPOS=0 0\nCALLBY=App\n\n"},
    };
    for (const FileCase& c : cases) {
        SCOPED_TRACE(c.name);
        Started started;
        const std::optional<std::string> after = RunOnce(c.file, started);
        EXPECT_EQ(started.look, c.look);
        EXPECT_EQ(started.goActive, c.goActive);
        EXPECT_EQ(started.rect, c.rect);
        EXPECT_EQ(after, c.after);
    }
}

// Runs fn in a child process and returns what it reports ("" for success). When
// the tests run as root the child first becomes an unprivileged user, since root
// writes into read-only folders; report says whether that worked.
std::string InChild(const std::function<std::string()>& fn, bool dropRoot, bool* dropped = nullptr) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return "no pipe";
    const bool wasRoot = geteuid() == 0;
    const pid_t pid = fork();
    if (pid == 0) {
        close(pipeFds[0]);
        std::string result;
        if (dropRoot && wasRoot && (setgid(65534) != 0 || setuid(65534) != 0))
            result = "could not drop root";
        else
            result = fn();
        [[maybe_unused]] const ssize_t n = write(pipeFds[1], result.data(), result.size());
        _exit(0);
    }
    close(pipeFds[1]);
    std::string result;
    char buf[256];
    for (ssize_t n; (n = read(pipeFds[0], buf, sizeof buf)) > 0;) result.append(buf, static_cast<size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status)) return "the child crashed";
    if (dropped != nullptr) *dropped = dropRoot && wasRoot;
    return result;
}

const std::string kBefore = "[PEEPKIN]\r\nAPPEARANCE=2\r\nGOACTIVE=0\r\nPOS=100 50\r\n[Other]\r\nK=V\r\n";
const std::string kSaved =
    "[PEEPKIN]\r\nAPPEARANCE=1\r\nGOACTIVE=0\r\nPOS=100 50\n\r\nCALLBY=App\r\n[Other]\r\nK=V\r\n";

// The program on a file that is hard to write: it reads it, runs, takes a look
// command and a quit, shows nothing and ends normally; the file is then as
// expected.
std::string RunOnUnwritable(const std::function<void(sim::World&)>& lock, const std::string& expected) {
    SimEyes eyes([&](sim::World& w) {
        WriteSettings(w, kBefore);
        lock(w);
    });
    std::string problems;
    eyes.InEyes([&](CEyesDlg& d) {
        if (d.State().m_nAppearance != 2 || d.State().m_bGoActive != 0) problems += "not read; ";
        d.SendMessage(WM_COMMAND, ID_LOOK_STAR);
        if (d.State().m_nAppearance != 1) problems += "look not applied; ";
    });
    eyes.world.Advance(1000);
    eyes.world.CloseWindowBySystem(eyes.EyesHandle());
    if (!eyes.world.MessageBoxes().empty()) problems += "a message box; ";
    if (eyes.world.FindProcess(eyes.pid)->exitStatus != 0) problems += "exit status; ";
    if (Slurp(SettingsHostPath(eyes.world)) != expected) problems += "the file is not as expected; ";
    const std::string dir = fs::path(SettingsHostPath(eyes.world)).parent_path();
    if (std::distance(fs::directory_iterator(dir), fs::directory_iterator()) != 1)
        problems += "other files; ";
    chmod(dir.c_str(), 0755);  // so that the world can clean up
    return problems;
}

// A read-only folder holding a writable file: the file is saved in place, for
// an ordinary user (in a child that drops root) as for root.
TEST(SettingsFile, ReadOnlyFolder) {
    const auto lockFolder = [](sim::World& w) {
        chmod(fs::path(SettingsHostPath(w)).parent_path().c_str(), 0555);
    };
    bool dropped = false;
    EXPECT_EQ(InChild([&] { return RunOnUnwritable(lockFolder, kSaved); }, true, &dropped), "");
    if (geteuid() == 0) {
        EXPECT_TRUE(dropped);
        EXPECT_EQ(RunOnUnwritable(lockFolder, kSaved), "");
    }
}

// A file without write bits is left alone, by root too.
TEST(SettingsFile, ReadOnlyFile) {
    const auto lockFile = [](sim::World& w) { chmod(SettingsHostPath(w).c_str(), 0444); };
    EXPECT_EQ(InChild([&] { return RunOnUnwritable(lockFile, kBefore); }, true), "");
    EXPECT_EQ(RunOnUnwritable(lockFile, kBefore), "");
}

// A file that cannot be replaced: the new file cannot be written in full (a file
// size limit binds root too). The old one stays whole.
TEST(SettingsFile, FileThatCannotBeReplaced) {
    EXPECT_EQ(InChild(
                  [] {
                      signal(SIGXFSZ, SIG_IGN);
                      return RunOnUnwritable(
                          [](sim::World&) {
                              const rlimit limit{16, 16};
                              setrlimit(RLIMIT_FSIZE, &limit);
                          },
                          kBefore);
                  },
                  false),
              "");
}

// Something else than a file where the file should be: read as missing, never
// written, and nothing is reported.
TEST(SettingsFile, FolderInThePlaceOfTheFile) {
    SimEyes eyes([](sim::World& w) { fs::create_directories(SettingsHostPath(w)); });
    eyes.InEyes([](CEyesDlg& d) {
        EXPECT_EQ(d.State().m_nAppearance, 4);
        EXPECT_EQ(d.State().m_bGoActive, 1);
        d.SendMessage(WM_COMMAND, ID_LOOK_STAR);
    });
    eyes.world.CloseWindowBySystem(eyes.EyesHandle());
    EXPECT_TRUE(eyes.world.MessageBoxes().empty());
    EXPECT_TRUE(fs::is_directory(SettingsHostPath(eyes.world)));
}

// The executable's path as the system hands it over, through a buffer that may
// be too small: never cut, so the file never lands in a folder cut short.
TEST(SettingsFile, LocationFromAPathOfAnyLength) {
    const std::string folder = "C:\\" + std::string(300, 'f') + "\\";
    // 259 bytes fit the first buffer of 260 with their NUL; 260 do not.
    for (const std::string& exe :
         {std::string("C:\\Peepkin\\peepkin.exe"), "C:\\" + std::string(252, 'p') + ".exe",
          "C:\\" + std::string(253, 'p') + ".exe", folder + "peepkin.exe"}) {
        SCOPED_TRACE(exe.size());
        int calls = 0;
        // As the system does: at most size bytes, size returned when cut, and then
        // no NUL at the end.
        const std::string got = WholeModulePath([&](char* buffer, uint32_t size) {
            ++calls;
            const size_t n = std::min<size_t>(exe.size(), size);
            exe.copy(buffer, n);
            if (n < size) buffer[n] = '\0';
            return static_cast<uint32_t>(n);
        });
        EXPECT_EQ(got, exe);
        EXPECT_EQ(calls, exe.size() < 260 ? 1 : 2);
        EXPECT_EQ(PathBesideModule(got, "peepkin.ini", nullptr),
                  exe.substr(0, exe.rfind('\\') + 1) + "peepkin.ini");
    }
    EXPECT_EQ(WholeModulePath([](char*, uint32_t) { return 0u; }), "");
    // A call that always fills the buffer has no end to give.
    EXPECT_EQ(WholeModulePath([](char*, uint32_t size) { return size; }), "");
}

}  // namespace

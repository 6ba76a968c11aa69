// Starts as the program does (tidying and reading the settings file), then
// saves the window position into it again and again, through the settings
// engine as the program on this system uses it, until it is killed: the fault
// suite kills it at random moments of a save. COUNT saves and ends; with
// PAUSE_MS it pauses that long after each save and prints "replaced T0 T1" for
// each replacement of the file, from its start to its end (T in microseconds
// of the system's steady clock, which every process shares). COUNT 0 only
// starts. "reads"
// reads the file as a starting copy does, again and again, until it is killed
// (a reader beside a saver). "holds MS" reads it as other programs do, with
// fopen, which on Windows lets others read and write the file but neither
// delete nor replace it, and keeps it open MS milliseconds after each read;
// "shares" reads it through the engine, which lets others do everything. Both
// print "reading" once their first read is done, and "refused N T0 T1" for
// every read that fails, N counting the refusals in a row, T0 and T1 when the
// read began and ended.
//   profile_saver FILE [COUNT [PAUSE_MS]|reads|holds MS|shares]
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/framework/profile.h"
#if defined(_WIN32)
#include "platform/win32/profilefiles.h"
#define FILES Win32ProfileFiles()
#else
#include "platform/posix/profilefiles.h"
#define FILES PosixProfileFiles()
#endif

namespace {

long long Microseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The system's files, with the time of every replacement printed.
class CTimedFiles : public CProfileFiles {
public:
    Read ReadAll(const std::string& path, std::string& text) override { return FILES.ReadAll(path, text); }
    void RemoveLeftovers(const std::string& path) override { FILES.RemoveLeftovers(path); }
    bool MayChange(const std::string& path) override { return FILES.MayChange(path); }
    bool Replace(const std::string& path, std::string_view text, size_t sharedPrefix) override {
        const long long began = Microseconds();
        const bool done = FILES.Replace(path, text, sharedPrefix);
        std::printf("replaced %lld %lld\n", began, Microseconds());
        return done;
    }
    std::string SystemFromUtf8(std::string_view text) override { return FILES.SystemFromUtf8(text); }
    std::string Utf8FromSystem(std::string_view text) override { return FILES.Utf8FromSystem(text); }
};

// Reads until it is killed, again a millisecond after each read or refusal;
// with fopen when holdMs is 0 or more.
[[noreturn]] void ReadAgainAndAgain(const char* path, long holdMs) {
    static char buf[1 << 16];
    std::string text;
    for (long inRow = 0, reads = 0;;) {
        const long long began = Microseconds();
        bool read = false;
        if (holdMs < 0) {
            read = FILES.ReadAll(path, text) == CProfileFiles::Read::kOk;
        } else if (std::FILE* f = std::fopen(path, "rb")) {
            while (std::fread(buf, 1, sizeof buf, f) == sizeof buf) {
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
            std::fclose(f);
            read = true;
        }
        if (!read) {
            std::printf("refused %ld %lld %lld\n", ++inRow, began, Microseconds());
        } else {
            if (reads++ == 0) std::puts("reading");
            inRow = 0;
        }
        std::fflush(stdout);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    // A read every millisecond or so: a loop without a pause would keep the
    // file open most of the time, and Windows replaces no open file.
    if (argc > 2 && std::strcmp(argv[2], "reads") == 0) {
        for (;;) {
            (void)ReadProfileString("PEEPKIN", "POS", "", argv[1], FILES);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    if (argc > 3 && std::strcmp(argv[2], "holds") == 0) ReadAgainAndAgain(argv[1], std::atol(argv[3]));
    if (argc > 2 && std::strcmp(argv[2], "shares") == 0) ReadAgainAndAgain(argv[1], -1);
    const long count = argc > 2 ? std::atol(argv[2]) : -1;
    const long pauseMs = argc > 3 ? std::atol(argv[3]) : 0;
    CTimedFiles timed;
    CProfileFiles& files = pauseMs > 0 ? static_cast<CProfileFiles&>(timed) : FILES;
    files.RemoveLeftovers(argv[1]);
    (void)ReadProfileString("PEEPKIN", "POS", "", argv[1], files);
    for (long i = 0; count < 0 || i < count; ++i) {
        // Positions of one, two and three digits, so that the file grows and shrinks.
        const long x = (i * 37) % 1000, y = (i * 11) % 100;
        const bool saved =
            WriteProfileString("PEEPKIN", "POS", std::to_string(x) + " " + std::to_string(y) + "\n", argv[1],
                               files) &&
            WriteProfileString("PEEPKIN", "CALLBY", i % 2 ? "App" : "Wnd", argv[1], files);
        std::fflush(stdout);
        if (!saved) return 1;
        if (pauseMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(pauseMs));
    }
    return 0;
}

// Starts as the program does (tidying and reading the settings file), then
// saves the window position into it again and again, through the settings
// engine as the program on this system uses it, until it is killed: the fault
// suite kills it at random moments of a save. COUNT 0 only starts; "reads"
// reads the file as a starting copy does, again and again, until it is killed
// (a reader beside a saver). "holds MS" reads it as other programs do, with
// fopen, which on Windows lets others read and write the file but neither
// delete nor replace it, and keeps it open MS milliseconds after each read;
// "shares" reads it through the engine, which lets others do everything. Both
// print "reading" once their first read is done, and "refused N" for every
// read that fails, N counting the refusals in a row.
//   profile_saver FILE [COUNT|reads|holds MS|shares]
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

// Reads until it is killed, again a millisecond after each read or refusal;
// with fopen when holdMs is 0 or more.
[[noreturn]] void ReadAgainAndAgain(const char* path, long holdMs) {
    static char buf[1 << 16];
    std::string text;
    for (long inRow = 0, reads = 0;;) {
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
            std::printf("refused %ld\n", ++inRow);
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
    FILES.RemoveLeftovers(argv[1]);
    (void)ReadProfileString("PEEPKIN", "POS", "", argv[1], FILES);
    for (long i = 0; count < 0 || i < count; ++i) {
        // Positions of one, two and three digits, so that the file grows and shrinks.
        const long x = (i * 37) % 1000, y = (i * 11) % 100;
        if (!WriteProfileString("PEEPKIN", "POS", std::to_string(x) + " " + std::to_string(y) + "\n", argv[1],
                                FILES) ||
            !WriteProfileString("PEEPKIN", "CALLBY", i % 2 ? "App" : "Wnd", argv[1], FILES))
            return 1;
    }
    return 0;
}

// Reads and writes a settings file with the portable INI engine of the Linux
// build, to show that it and the system's profile functions agree on the file.
//   ini_agree read FILE KEY=VALUE...   every key of section PEEPKIN reads as given
//   ini_agree write FILE KEY=VALUE...  writes the keys into section PEEPKIN
// A value may end in "\n" (written as those two characters) for a line feed.
#include <cstdio>
#include <string>

#include "platform/posix/profilefiles.h"

namespace {

bool Split(const std::string& arg, std::string& key, std::string& value) {
    const size_t eq = arg.find('=');
    if (eq == std::string::npos || eq == 0) return false;
    key = arg.substr(0, eq);
    value = arg.substr(eq + 1);
    if (value.size() >= 2 && value.compare(value.size() - 2, 2, "\\n") == 0)
        value.replace(value.size() - 2, 2, "\n");
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s read|write FILE KEY=VALUE...\n", argv[0]);
        return 2;
    }
    const std::string mode = argv[1], path = argv[2];
    int failures = 0;
    for (int i = 3; i < argc; ++i) {
        std::string key, value;
        if (!Split(argv[i], key, value)) {
            std::fprintf(stderr, "%s: not KEY=VALUE: %s\n", argv[0], argv[i]);
            return 2;
        }
        if (mode == "write") {
            if (!WriteProfileString("PEEPKIN", key, value, path)) {
                std::fprintf(stderr, "%s: cannot write %s to %s\n", argv[0], key.c_str(), path.c_str());
                ++failures;
            }
            continue;
        }
        const std::string got = ReadProfileString("PEEPKIN", key, "<missing>", path);
        if (got != value) {
            std::printf("%s: %s is \"%s\", expected \"%s\"\n", path.c_str(), key.c_str(), got.c_str(),
                        value.c_str());
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

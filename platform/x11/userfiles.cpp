/*
 * Finds the per-user settings path and the locale's language from the environment, and makes
 * missing folders only when a save goes through the shared profile files object, just before its
 * base class writes.
 */
#include "platform/x11/userfiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/posix/profilefiles.h"

namespace {

// An unset variable and an empty one both come back as an empty string, so callers test only for
// empty.
std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

std::string HomeDirectory() {
    const std::string home = Env("HOME");
    if (!home.empty()) return home;
    const passwd* pw = getpwuid(getuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

}  // namespace

std::string SettingsFilePath(const std::string& fileName) {
    std::string base = Env("XDG_CONFIG_HOME");
    // A relative value is passed over as if unset, so the path doesn't depend on the working
    // directory.
    if (base.empty() || base[0] != '/') base = HomeDirectory() + "/.config";
    return base + "/peepkin/" + fileName;
}

bool MakeParentDirectories(const std::string& path) {
    // Starting at 1 skips the root slash: "/a/b/c" makes "/a", then "/a/b", and leaves "c" alone.
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1)) {
        const std::string dir = path.substr(0, slash);
        if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    return true;
}

uint32_t LocaleLanguageId() {
    std::string locale;
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        locale = Env(name);
        if (!locale.empty()) break;
    }
    // "ja_JP.UTF-8" is cut to "ja"; a name with no separator, such as "C", stays whole.
    const std::string language = locale.substr(0, locale.find_first_of("_.@"));
    return language == "ja" ? 0x0411 : 0x0409;
}

namespace {

class CUserProfileFiles final : public CProfileFilesOver {
public:
    CUserProfileFiles() : CProfileFilesOver(PosixProfileFiles()) {}

    // The settings folder is made on the first save, not at the start.
    bool Replace(const std::string& path, std::string_view text, size_t sharedPrefix) override {
        MakeParentDirectories(path);
        return CProfileFilesOver::Replace(path, text, sharedPrefix);
    }
};

}  // namespace

CProfileFiles& UserProfileFiles() {
    static CUserProfileFiles files;
    return files;
}

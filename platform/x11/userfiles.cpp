#include "platform/x11/userfiles.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

std::string Env(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr ? v : "";
}

// A directory that only this user can enter: owned by us, no access for others,
// and not a symbolic link.
bool IsPrivateDirectory(const std::string& dir) {
    struct stat st;
    if (lstat(dir.c_str(), &st) != 0) return false;
    return S_ISDIR(st.st_mode) && st.st_uid == getuid() && (st.st_mode & 077) == 0;
}

std::string RuntimeDirectory() {
    const std::string xdg = Env("XDG_RUNTIME_DIR");
    if (!xdg.empty() && xdg[0] == '/' && IsPrivateDirectory(xdg)) return xdg;
    // Without a runtime directory: one of our own under /tmp. mkdir never follows a
    // link, and the check after it refuses a directory someone else prepared.
    const std::string dir = "/tmp/peepkin-" + std::to_string(getuid());
    if (mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return "";
    return IsPrivateDirectory(dir) ? dir : "";
}

std::string HomeDirectory() {
    const std::string home = Env("HOME");
    if (!home.empty()) return home;
    const passwd* pw = getpwuid(getuid());
    return pw != nullptr && pw->pw_dir != nullptr ? pw->pw_dir : "";
}

}  // namespace

bool TakeUserLock(const std::string& name) {
    const std::string dir = RuntimeDirectory();
    if (dir.empty() || name.empty() || name.find('/') != std::string::npos) return true;
    const std::string path = dir + "/" + name + ".lock";
    // The descriptor stays open, unclosed, for the process's life: the lock goes
    // with the process, however it ends.
    const int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return true;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    const bool held = errno == EWOULDBLOCK;
    close(fd);
    return !held;
}

std::string SettingsFilePath(const std::string& fileName) {
    std::string base = Env("XDG_CONFIG_HOME");
    if (base.empty() || base[0] != '/') base = HomeDirectory() + "/.config";
    return base + "/peepkin/" + fileName;
}

bool MakeParentDirectories(const std::string& path) {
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
    const std::string language = locale.substr(0, locale.find_first_of("_.@"));
    return language == "ja" ? 0x0411 : 0x0409;
}

#include "platform/posix/profilefiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string_view>

namespace {

using Read = CProfileFiles::Read;

// Reads a whole regular file. O_NONBLOCK keeps a FIFO in the file's place from
// blocking the open; anything but a regular file is refused after the fstat.
Read ReadFile(const std::string& path, std::string& out) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return errno == ENOENT ? Read::kMissing : Read::kFailed;
    Read result = Read::kFailed;
    struct stat st;
    if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        out.clear();
        char buf[16384];
        for (;;) {
            const ssize_t n = read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) break;
            if (n == 0) {
                result = Read::kOk;
                break;
            }
            out.append(buf, static_cast<size_t>(n));
        }
    }
    close(fd);
    return result;
}

// The file a write goes to: a symbolic link is followed to its target (which
// may not exist yet), so the link itself stays a link. Empty on a link loop.
std::string ResolveLinks(std::string path) {
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 0) + 256, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<size_t>(n) >= target.size()) return {};
        target.resize(static_cast<size_t>(n));
        if (target.front() != '/') {
            const size_t slash = path.rfind('/');
            target = (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + target;
        }
        path = std::move(target);
    }
    return {};
}

// The mode a newly created file gets, 0666 less the umask. The umask is read
// from /proc where there is one, since setting it to read it would race with
// other threads creating files; without it the file stays private to the user.
mode_t NewFileMode() {
    mode_t mask = 077;
    if (FILE* f = std::fopen("/proc/self/status", "re")) {
        char row[256];
        while (std::fgets(row, sizeof row, f)) {
            unsigned int value = 0;
            if (std::sscanf(row, "Umask: %o", &value) == 1) {
                mask = static_cast<mode_t>(value & 0777u);
                break;
            }
        }
        std::fclose(f);
    }
    return static_cast<mode_t>(0666 & ~mask);
}

bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

// Writes data to a new file beside target and renames it over target, so a
// reader sees the old file or the new one and a failure leaves the old one.
bool ReplaceFile(const std::string& target, std::string_view data, const struct stat* old) {
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string() : target.substr(0, slash + 1);
    const std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
    // Cut the base so that the temporary name stays within NAME_MAX.
    std::string tmp = dir + "." + base.substr(0, 200) + ".XXXXXX";
    const int fd = mkstemp(tmp.data());
    if (fd < 0) return false;

    bool ok = true;
    if (old) {
        // Owner first: a change of owner clears the set-id bits the chmod sets.
        // Only root can give the file away; for anyone else it already matches.
        [[maybe_unused]] const int owned = fchown(fd, old->st_uid, old->st_gid);
        ok = fchmod(fd, old->st_mode & 07777) == 0;
    } else {
        ok = fchmod(fd, NewFileMode()) == 0;
    }
    ok = ok && WriteAll(fd, data) && fsync(fd) == 0;
    ok = (close(fd) == 0) && ok;
    ok = ok && rename(tmp.c_str(), target.c_str()) == 0;
    if (!ok) {
        unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable; the data is already on disk either way.
    const int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
    return true;
}

// The file system as the profile engine reads and changes files.
class CPosixProfileFiles : public CProfileFiles {
public:
    Read ReadAll(const std::string& path, std::string& text) override { return ReadFile(path, text); }

    bool MayChange(const std::string& path) override { return access(path.c_str(), W_OK) == 0; }

    // Through a symbolic link to its target, keeping the mode and owner of the
    // file that is there.
    bool Replace(const std::string& path, std::string_view text) override {
        const std::string target = ResolveLinks(path);
        if (target.empty()) return false;
        struct stat st;
        const bool exists = stat(target.c_str(), &st) == 0;
        return ReplaceFile(target, text, exists ? &st : nullptr);
    }
};

}  // namespace

CProfileFiles& PosixProfileFiles() {
    static CPosixProfileFiles files;
    return files;
}

#include "platform/posix/profilefiles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string_view>
#include <utility>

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

// The directory part of path, with its slash, and the file's own name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {std::string(), path};
    return {path.substr(0, slash + 1), path.substr(slash + 1)};
}

// One fixed name per file, so that a save cut short by a kill leaves at most
// one temporary file, which the next save or start replaces or removes. The
// base is cut so that the name stays within NAME_MAX.
std::string TemporaryBeside(const std::string& target) {
    const auto [dir, base] = SplitPath(target);
    return dir + "." + base.substr(0, 200) + ".new";
}

// Removes a left-over temporary file or whatever link or file was put in its
// place (never what a link points to); a directory is left alone.
void RemoveTemporary(const std::string& tmp) {
    struct stat st;
    if (lstat(tmp.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) unlink(tmp.c_str());
}

// The temporary file, made afresh: O_EXCL with O_NOFOLLOW never opens a file
// or a link somebody put there before us.
int CreateTemporary(const std::string& tmp) {
    RemoveTemporary(tmp);
    return open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
}

bool FitsSizeLimit(size_t size) {
    rlimit limit{};
    return getrlimit(RLIMIT_FSIZE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
           static_cast<rlim_t>(size) <= limit.rlim_cur;
}

// Rewrites a file in place, from the first byte that changes: for a folder that
// takes no new file but holds a writable one. The changed tail goes in one
// write, after the room for it has been taken, so that a full disk or a size
// limit fails before anything is written. When the file gets shorter, the tail
// is written over the old length padded with line feeds, which read as empty
// lines, and only then cut: a kill between the two leaves the new settings.
bool RewriteInPlace(const std::string& target, std::string_view data, size_t sharedPrefix) {
    if (!FitsSizeLimit(data.size())) return false;
    const int fd = open(target.c_str(), O_WRONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st;
    bool ok = fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    const auto oldSize = static_cast<size_t>(ok ? st.st_size : 0);
    if (ok && data.size() > oldSize) {
        const int taken = fallocate(fd, FALLOC_FL_KEEP_SIZE, static_cast<off_t>(oldSize),
                                    static_cast<off_t>(data.size() - oldSize));
        ok = taken == 0 || errno == EOPNOTSUPP;
    }
    if (ok) {
        std::string tail(data.substr(std::min(sharedPrefix, data.size())));
        if (oldSize > data.size()) tail.append(oldSize - data.size(), '\n');
        const off_t at = static_cast<off_t>(std::min(sharedPrefix, data.size()));
        ssize_t n;
        while ((n = pwrite(fd, tail.data(), tail.size(), at)) < 0 && errno == EINTR) {
        }
        ok = n == static_cast<ssize_t>(tail.size());
        if (ok && oldSize > data.size()) ok = ftruncate(fd, static_cast<off_t>(data.size())) == 0;
        ok = ok && fsync(fd) == 0;
    }
    ok = (close(fd) == 0) && ok;
    return ok;
}

// Writes data to a new file beside target and renames it over target, so a
// reader sees the old file or the new one and a failure leaves the old one.
bool ReplaceFile(const std::string& target, std::string_view data, const struct stat* old,
                 size_t sharedPrefix) {
    const std::string tmp = TemporaryBeside(target);
    const int fd = CreateTemporary(tmp);
    if (fd < 0) {
        // A folder that takes no new file: the file itself may still be written.
        if (old != nullptr && (errno == EACCES || errno == EPERM))
            return RewriteInPlace(target, data, sharedPrefix);
        return false;
    }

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
    const std::string dir = SplitPath(target).first;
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
    Read ReadAll(const std::string& path, std::string& text) override {
        const std::string target = ResolveLinks(path);
        if (!target.empty()) RemoveTemporary(TemporaryBeside(target));
        return ReadFile(path, text);
    }

    // A file without any write bit is read-only for everybody, root included,
    // although root's access() says it may write it.
    bool MayChange(const std::string& path) override {
        struct stat st;
        if (stat(path.c_str(), &st) != 0) return true;
        if ((st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) return false;
        return access(path.c_str(), W_OK) == 0;
    }

    // Through a symbolic link to its target, keeping the mode and owner of the
    // file that is there.
    bool Replace(const std::string& path, std::string_view text, size_t sharedPrefix) override {
        const std::string target = ResolveLinks(path);
        if (target.empty()) return false;
        struct stat st;
        const bool exists = stat(target.c_str(), &st) == 0;
        return ReplaceFile(target, text, exists ? &st : nullptr, sharedPrefix);
    }

    std::string SystemFromUtf8(std::string_view text) override { return std::string(text); }
    std::string Utf8FromSystem(std::string_view text) override { return std::string(text); }
};

}  // namespace

CProfileFiles& PosixProfileFiles() {
    static CPosixProfileFiles files;
    return files;
}

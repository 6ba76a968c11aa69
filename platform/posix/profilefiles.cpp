#include "platform/posix/profilefiles.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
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

// A save holds a lock on its temporary file from the moment it makes it until
// the file has taken the settings file's place; the lock goes with the saver,
// killed or not. The start and other saves tidy away only a temporary file
// that nobody holds (reads tidy nothing), so that a copy starting on another
// display never takes the new file from under a save at work. The Windows build
// takes a lock this system sees, so the two tell each other's saves too.
enum class Lock { kTaken, kHeld, kUnsupported };

Lock LockWhole(int fd, short type) {
    struct flock lk {};
    lk.l_type = type;
    lk.l_whence = SEEK_SET;
    lk.l_start = 0;
    lk.l_len = 0;  // the whole file, however far it grows
    // Locks of the open file itself, so that the program's own other
    // descriptors of the file neither free nor pass them.
    int rc = fcntl(fd, F_OFD_SETLK, &lk);
    if (rc != 0 && errno == EINVAL) rc = fcntl(fd, F_SETLK, &lk);
    if (rc == 0) return Lock::kTaken;
    return errno == EAGAIN || errno == EACCES ? Lock::kHeld : Lock::kUnsupported;
}

bool SameFile(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Whether the name still leads to the file fd has open.
bool StillNamed(int fd, const std::string& name) {
    struct stat opened, named;
    return fstat(fd, &opened) == 0 && lstat(name.c_str(), &named) == 0 && SameFile(opened, named);
}

// Removes a left-over temporary file or whatever link or file was put in its
// place (never what a link points to); a directory is left alone, and so is a
// temporary file a live save holds.
void RemoveTemporary(const std::string& tmp) {
    struct stat st;
    if (lstat(tmp.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return;
    if (S_ISREG(st.st_mode)) {
        const int fd = open(tmp.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd >= 0) {
            struct stat opened;
            const bool same = fstat(fd, &opened) == 0 && SameFile(opened, st);
            if (same && LockWhole(fd, F_RDLCK) != Lock::kHeld) unlink(tmp.c_str());
            close(fd);
            return;
        }
    }
    unlink(tmp.c_str());
}

// The temporary file, made afresh and locked: O_EXCL with O_NOFOLLOW never
// opens a file or a link somebody put there before us. -1 with errno EAGAIN
// when another save holds the name or a reader took the new file away at once:
// worth another try.
int CreateTemporary(const std::string& tmp) {
    RemoveTemporary(tmp);
    const int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        if (errno == EEXIST) {
            struct stat st;
            if (lstat(tmp.c_str(), &st) == 0 && S_ISREG(st.st_mode))
                errno = EAGAIN;
            else
                errno = EEXIST;
        }
        return -1;
    }
    // A reader that opened the new file before the lock removes it: start again.
    if (LockWhole(fd, F_WRLCK) == Lock::kHeld || !StillNamed(fd, tmp)) {
        close(fd);
        errno = EAGAIN;
        return -1;
    }
    return fd;
}

// How often a save starts again when another save or a reader is in its way,
// and how long it waits before each new try; a save takes milliseconds.
constexpr int kSaveTries = 8;

void WaitBeforeTry(int tried) {
    const long ms = std::min(1L << tried, 64L);
    timespec wait{0, ms * 1000 * 1000};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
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

// Makes the directory's change of entries durable; the data is on disk already.
void SyncDirectoryOf(const std::string& target) {
    const std::string dir = SplitPath(target).first;
    const int dfd = open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        fsync(dfd);
        close(dfd);
    }
}

enum class Saved { kDone, kFailed, kTryAgain, kInPlace };

// One try: data to a new file beside target, renamed over target while its lock
// is held, so a reader sees the old file or the new one and a failure leaves
// the old one.
Saved TryReplace(const std::string& target, const std::string& tmp, std::string_view data,
                 const struct stat* old) {
    const int fd = CreateTemporary(tmp);
    if (fd < 0) {
        if (errno == EAGAIN) return Saved::kTryAgain;
        // A folder that takes no new file: the file itself may still be written.
        if (old != nullptr && (errno == EACCES || errno == EPERM)) return Saved::kInPlace;
        return Saved::kFailed;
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
    if (ok && rename(tmp.c_str(), target.c_str()) == 0) {
        close(fd);
        SyncDirectoryOf(target);
        return Saved::kDone;
    }
    // Gone from under us (somebody removed it in the instant before the lock
    // was seen): the old file is whole, so the save starts again.
    const bool taken = !StillNamed(fd, tmp);
    if (!taken) unlink(tmp.c_str());
    close(fd);
    return ok && taken ? Saved::kTryAgain : Saved::kFailed;
}

bool ReplaceFile(const std::string& target, std::string_view data, const struct stat* old,
                 size_t sharedPrefix) {
    const std::string tmp = TemporaryBeside(target);
    for (int tried = 0;; ++tried) {
        switch (TryReplace(target, tmp, data, old)) {
            case Saved::kDone: return true;
            case Saved::kFailed: return false;
            case Saved::kInPlace: return RewriteInPlace(target, data, sharedPrefix);
            case Saved::kTryAgain:
                if (tried + 1 >= kSaveTries) return false;
                WaitBeforeTry(tried);
                break;
        }
    }
}

// The file system as the profile engine reads and changes files.
class CPosixProfileFiles : public CProfileFiles {
public:
    Read ReadAll(const std::string& path, std::string& text) override { return ReadFile(path, text); }

    void RemoveLeftovers(const std::string& path) override {
        const std::string target = ResolveLinks(path);
        if (!target.empty()) RemoveTemporary(TemporaryBeside(target));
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

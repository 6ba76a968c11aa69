#include "platform/win32/profilefiles.h"

#include "platform/win32/winapi.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

using Read = CProfileFiles::Read;

std::wstring Widen(std::string_view text, UINT codePage) {
    if (text.empty()) return {};
    const int n = MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<size_t>(n > 0 ? n : 0), L'\0');
    if (n > 0) MultiByteToWideChar(codePage, 0, text.data(), static_cast<int>(text.size()), wide.data(), n);
    return wide;
}

// UTF-8 to UTF-16 as the system's profile functions decode a file.
std::wstring WideFromUtf8(std::string_view text) {
    std::wstring out;
    for (const char32_t cp : CodePointsFromUtf8(text)) {
        if (cp >= 0x10000) {
            out += static_cast<wchar_t>(0xD800 + ((cp - 0x10000) >> 10));
            out += static_cast<wchar_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        } else {
            out += static_cast<wchar_t>(cp);
        }
    }
    return out;
}

std::string Narrow(std::wstring_view text, UINT codePage) {
    if (text.empty()) return {};
    const int n = WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), nullptr, 0,
                                      nullptr, nullptr);
    std::string narrow(static_cast<size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(codePage, 0, text.data(), static_cast<int>(text.size()), narrow.data(), n,
                            nullptr, nullptr);
    return narrow;
}

// One fixed name per file, so that a save cut short leaves at most one
// temporary file, which the next save or start replaces or removes.
std::wstring TemporaryBeside(const std::wstring& target) {
    const size_t slash = target.find_last_of(L"\\/:");
    const size_t at = slash == std::wstring::npos ? 0 : slash + 1;
    return target.substr(0, at) + L"." + target.substr(at) + L".new";
}

// A save holds its temporary file from the moment it makes it until the file
// has taken the settings file's place: opened sharing only reading, so that no
// other program of this system writes or deletes it (and a reader that opens
// the settings file in the instant after the rename, sharing deletion, is let
// in), and with a lock on one byte far
// past its end, which the Linux build's readers and savers see as well (and a
// lock of theirs is seen here). The start and other saves remove only a
// temporary file nobody holds (reads remove nothing), so that nobody takes the
// new file from under a save at work.
constexpr DWORD kHeldByteHigh = 0x100;  // the byte at 2^40: the files are small

// A left-over temporary file, or a link somebody put in its place (the link
// itself, never what it points to); not a temporary file a live save holds.
void RemoveTemporary(const std::wstring& tmp) {
    const DWORD attrs = GetFileAttributesW(tmp.c_str());
    if (attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_DIRECTORY) != 0) return;
    const HANDLE h = CreateFileW(tmp.c_str(), GENERIC_READ | DELETE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return;  // a save of this system holds it
    OVERLAPPED all{};
    if (LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, MAXDWORD, MAXDWORD, &all)) {
        if (attrs & FILE_ATTRIBUTE_READONLY)
            SetFileAttributesW(tmp.c_str(), attrs & ~FILE_ATTRIBUTE_READONLY);
        FILE_DISPOSITION_INFO gone{};
        gone.DeleteFile = TRUE;
        SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
    }
    CloseHandle(h);  // deletes it, and frees the lock
}

// What renames an open file to target, in place of the file there.
std::string RenameInfoFor(const std::wstring& target) {
    const DWORD n = GetFullPathNameW(target.c_str(), 0, nullptr, nullptr);
    if (n == 0) return {};
    std::wstring full(n, L'\0');
    const DWORD len = GetFullPathNameW(target.c_str(), n, full.data(), nullptr);
    if (len == 0 || len >= n) return {};
    full.resize(len);
    const size_t bytes = sizeof(FILE_RENAME_INFO) + full.size() * sizeof(wchar_t);
    std::string buffer(bytes, '\0');
    auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
    info->ReplaceIfExists = TRUE;
    info->RootDirectory = nullptr;
    info->FileNameLength = static_cast<DWORD>(full.size() * sizeof(wchar_t));
    std::copy(full.begin(), full.end(), info->FileName);
    return buffer;
}

bool RenameOpenFile(HANDLE h, std::string& info) {
    return SetFileInformationByHandle(h, FileRenameInfo, info.data(), static_cast<DWORD>(info.size())) !=
           FALSE;
}

// How long a save keeps trying while readers or another save are in its way.
// The system replaces no file that another program has open without sharing
// its deletion, as the C library's fopen opens it (and under Wine none that is
// open at all): somebody reading the settings (a virus scanner, an indexer, a
// tool, a copy starting) keeps the file for a moment, reads it again a moment
// later, and a save has to find the instant between. A save takes
// milliseconds; a file held for good fails the save after this time, and the
// old file stays whole.
constexpr ULONGLONG kPatienceMs = 2000;

bool PastDeadline(ULONGLONG deadline) { return GetTickCount64() >= deadline; }

bool WriteAll(HANDLE h, std::string_view data) {
    while (!data.empty()) {
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(data.size(), 1u << 20));
        DWORD written = 0;
        if (!WriteFile(h, data.data(), chunk, &written, nullptr) || written == 0) return false;
        data.remove_prefix(written);
    }
    return true;
}

// Moves the file pointer of h to at.
bool SeekTo(HANDLE h, size_t at) {
    LARGE_INTEGER pos{};
    pos.QuadPart = static_cast<LONGLONG>(at);
    return SetFilePointerEx(h, pos, nullptr, FILE_BEGIN) != FALSE;
}

// Takes the room a file growing from oldSize to newSize needs before any byte
// of it changes, so that a full disk fails the save there: line feeds (empty
// lines, which change nothing a reader reads) after its end, which the file
// loses again when they do not all fit.
bool ReserveRoom(HANDLE h, size_t oldSize, size_t newSize) {
    if (newSize <= oldSize) return true;
    if (SeekTo(h, oldSize) && WriteAll(h, std::string(newSize - oldSize, '\n'))) return true;
    if (SeekTo(h, oldSize)) SetEndOfFile(h);
    return false;
}

// Rewrites the file in place from the first byte that changes, for a folder
// that takes no new file but holds a writable one: the room for a longer file
// first, then the changed tail in one write, padded with line feeds over the
// old length when the file gets shorter, and only then cut. A save that cannot
// be finished changes nothing that is read.
bool RewriteInPlace(const std::wstring& target, std::string_view data, size_t sharedPrefix,
                    ULONGLONG deadline) {
    HANDLE h;
    // Readers share writing; another writer in place is done in a moment.
    while ((h = CreateFileW(target.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL, nullptr)) == INVALID_HANDLE_VALUE) {
        if (GetLastError() != ERROR_SHARING_VIOLATION || PastDeadline(deadline)) return false;
        Sleep(1);
    }
    LARGE_INTEGER size{};
    bool ok = GetFileSizeEx(h, &size) != FALSE;
    const auto oldSize = static_cast<size_t>(ok ? size.QuadPart : 0);
    ok = ok && ReserveRoom(h, oldSize, data.size());
    if (ok) {
        const size_t at = std::min(sharedPrefix, data.size());
        std::string tail(data.substr(at));
        if (oldSize > data.size()) tail.append(oldSize - data.size(), '\n');
        ok = SeekTo(h, at) && WriteAll(h, tail);
        if (ok && oldSize > data.size()) ok = SeekTo(h, data.size()) && SetEndOfFile(h);
        ok = ok && FlushFileBuffers(h);
    }
    ok = CloseHandle(h) && ok;
    return ok;
}

enum class Saved { kDone, kFailed, kTryAgain, kInPlace };

// One try: the text to a new file beside target, which takes target's place
// while this save still holds it; a failure leaves the old file whole. The new
// file is written once, and its rename tried again until the deadline while
// readers keep the old one.
Saved TryReplace(const std::wstring& target, const std::wstring& tmp, std::string_view text,
                 ULONGLONG deadline) {
    std::string renameInfo = RenameInfoFor(target);
    if (renameInfo.empty()) return Saved::kFailed;
    RemoveTemporary(tmp);
    const HANDLE h = CreateFileW(tmp.c_str(), GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr, CREATE_NEW,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        // Another save holds the name: it is done in a moment.
        if (error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS || error == ERROR_SHARING_VIOLATION) {
            const DWORD attrs = GetFileAttributesW(tmp.c_str());
            return attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY) ? Saved::kFailed
                                                                                          : Saved::kTryAgain;
        }
        // A folder that takes no new file: the file itself may still be written.
        return error == ERROR_ACCESS_DENIED ? Saved::kInPlace : Saved::kFailed;
    }
    OVERLAPPED held{};
    held.OffsetHigh = kHeldByteHigh;
    // Refused when a reader of the other system holds the new file to remove
    // it; gone when such a reader removed it in the instant before the lock.
    if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &held) ||
        GetFileAttributesW(tmp.c_str()) == INVALID_FILE_ATTRIBUTES) {
        CloseHandle(h);
        return Saved::kTryAgain;
    }
    const bool ok = WriteAll(h, text) && FlushFileBuffers(h);
    while (ok) {
        if (RenameOpenFile(h, renameInfo)) {
            // At once: until it is closed, this handle keeps out every reader
            // that does not share deletion.
            CloseHandle(h);
            return Saved::kDone;
        }
        const DWORD error = GetLastError();
        // A reader has the old file open. It closes it within moments, and
        // opens it again as soon: the rename is tried again at once, so that
        // it finds the instant between.
        if ((error != ERROR_ACCESS_DENIED && error != ERROR_SHARING_VIOLATION) || PastDeadline(deadline) ||
            GetFileAttributesW(tmp.c_str()) == INVALID_FILE_ATTRIBUTES)
            break;
        Sleep(0);
    }
    // Taken from under us by a program that does not see the lock in the
    // instant before it was set: the old file is whole, so the save starts again.
    const bool taken = ok && GetFileAttributesW(tmp.c_str()) == INVALID_FILE_ATTRIBUTES;
    if (!taken) {
        FILE_DISPOSITION_INFO gone{};
        gone.DeleteFile = TRUE;
        SetFileInformationByHandle(h, FileDispositionInfo, &gone, sizeof gone);
    }
    CloseHandle(h);
    return taken ? Saved::kTryAgain : Saved::kFailed;
}

class CWin32ProfileFiles : public CProfileFiles {
public:
    Read ReadAll(const std::string& path, std::string& text) override {
        const std::wstring wide = Widen(path, CP_ACP);
        const HANDLE h =
            CreateFileW(wide.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                        nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? Read::kMissing
                                                                                  : Read::kFailed;
        }
        Read result = GetFileType(h) == FILE_TYPE_DISK ? Read::kOk : Read::kFailed;
        text.clear();
        char buf[65536];
        for (DWORD n = 0; result == Read::kOk;) {
            if (!ReadFile(h, buf, sizeof buf, &n, nullptr)) result = Read::kFailed;
            if (n == 0) break;
            text.append(buf, n);
        }
        CloseHandle(h);
        return result;
    }

    void RemoveLeftovers(const std::string& path) override {
        RemoveTemporary(TemporaryBeside(Widen(path, CP_ACP)));
    }

    bool MayChange(const std::string& path) override {
        const DWORD attrs = GetFileAttributesW(Widen(path, CP_ACP).c_str());
        return attrs == INVALID_FILE_ATTRIBUTES || (attrs & FILE_ATTRIBUTE_READONLY) == 0;
    }

    bool Replace(const std::string& path, std::string_view text, size_t sharedPrefix) override {
        const std::wstring target = Widen(path, CP_ACP);
        const std::wstring tmp = TemporaryBeside(target);
        const bool exists = GetFileAttributesW(target.c_str()) != INVALID_FILE_ATTRIBUTES;
        const ULONGLONG deadline = GetTickCount64() + kPatienceMs;
        for (;;) {
            switch (TryReplace(target, tmp, text, deadline)) {
                case Saved::kDone: return true;
                case Saved::kFailed: return false;
                case Saved::kInPlace: return exists && RewriteInPlace(target, text, sharedPrefix, deadline);
                case Saved::kTryAgain:
                    if (PastDeadline(deadline)) return false;
                    Sleep(1);
                    break;
            }
        }
    }

    std::string SystemFromUtf8(std::string_view text) override { return Narrow(WideFromUtf8(text), CP_ACP); }
    std::string Utf8FromSystem(std::string_view text) override {
        return Narrow(Widen(text, CP_ACP), CP_UTF8);
    }
};

}  // namespace

CProfileFiles& Win32ProfileFiles() {
    static CWin32ProfileFiles files;
    return files;
}

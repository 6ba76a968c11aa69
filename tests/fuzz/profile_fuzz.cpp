// Feeds arbitrary file contents to the profile engine, reads and writes a key
// chosen by the first bytes of the input, and checks what a write promises:
// once on real files as the Linux program keeps them, and once as the Windows
// build uses the engine, with the system's text in a single-byte code page
// (here Latin-1: text after a UTF-8 byte-order mark is converted both ways).
//
// Input: one byte choosing the section, one the key, one the value (a name
// from the lists below, or a length of bytes taken from the input), then those
// bytes, then the file's content.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/posix/profilefiles.h"

namespace {

const char* const kSections[] = {"Eyes", "EYES", " eyes\t", "A", "b", "", "a=b", "[x]", "Other", "a b"};
const char* const kKeys[] = {"POS", "pos", "k", "SIZE", " K ", ";c", "", "a=b", "x]", "\"q\""};
const char* const kValues[] = {"100 50\n", "1", "", " spaced ", "\"q\"", "a\nb", "\n", "x\r", "'s'", "=[]"};

// The Windows build's view of files: its code page conversions, in memory.
class CCodePageFiles : public CProfileFiles {
public:
    std::string text;
    bool exists = false;

    Read ReadAll(const std::string&, std::string& out) override {
        out = text;
        return exists ? Read::kOk : Read::kMissing;
    }
    bool MayChange(const std::string&) override { return true; }
    bool Replace(const std::string&, std::string_view data, size_t sharedPrefix) override {
        if (exists && text.compare(0, sharedPrefix, data.substr(0, sharedPrefix)) != 0) std::abort();
        text = data;
        exists = true;
        return true;
    }
    std::string SystemFromUtf8(std::string_view utf8) override {
        std::string out;
        for (const char32_t cp : CodePointsFromUtf8(utf8)) out += cp <= 0xFF ? static_cast<char>(cp) : '?';
        return out;
    }
    std::string Utf8FromSystem(std::string_view latin1) override {
        std::string out;
        for (const char c : latin1) {
            const auto b = static_cast<unsigned char>(c);
            if (b < 0x80) {
                out += c;
            } else {
                out += static_cast<char>(0xC0 | (b >> 6));
                out += static_cast<char>(0x80 | (b & 0x3F));
            }
        }
        return out;
    }
};

const std::string& Dir() {
    // Never destroyed, so that the exit handler below can still use it.
    static const std::string& dir = *new std::string([] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string tmpl = std::string(base) + "/profile-fuzz-XXXXXX";
        if (!mkdtemp(tmpl.data())) std::abort();
        return tmpl;
    }());
    return dir;
}

void RemoveDir() {
    unlink((Dir() + "/p.ini").c_str());
    rmdir(Dir().c_str());
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Input {
    const uint8_t* data;
    size_t size;

    std::string Take(size_t n) {
        n = n < size ? n : size;
        std::string s(reinterpret_cast<const char*>(data), n);
        data += n;
        size -= n;
        return s;
    }
};

std::string Choose(uint8_t selector, const char* const (&names)[10], size_t unit, Input& in) {
    if (selector < 0x80) return names[selector % 10];
    return in.Take(static_cast<size_t>(selector & 0x7f) * unit);
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r' || c == '\x1a';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

bool SameName(std::string_view a, std::string_view b) {
    a = Trim(a);
    b = Trim(b);
    a = a.substr(0, a.find('\0'));
    b = b.substr(0, b.find('\0'));
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// What the engine promises to store; written down here apart from its code.
bool Storable(std::string_view section, std::string_view key, std::string_view value) {
    auto name = [](std::string_view n) {
        n = Trim(n);
        return !n.empty() && n.find_first_of(std::string_view("=[]\r\n\0", 7)) == std::string_view::npos;
    };
    if (!name(section) || !name(key)) return false;
    if (!value.empty() && value.back() == '\n') value.remove_suffix(1);
    return value.find_first_of(std::string_view("\r\n\0", 3)) == std::string_view::npos;
}

// What reading a stored value gives: its first line, trimmed, unquoted, cut.
std::string ReadBack(std::string_view value) {
    value = Trim(value.substr(0, value.find('\n')));
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
    return std::string(value.substr(0, kProfileValueMax));
}

// Section and key names that appear in the content, found the simple way.
std::vector<std::pair<std::string, std::string>> Probes(std::string_view text) {
    std::vector<std::pair<std::string, std::string>> probes;
    std::string section;
    while (!text.empty() && probes.size() < 16) {
        const size_t nl = text.find_first_of("\r\n");
        std::string_view line = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view() : text.substr(nl + 1);
        line = Trim(line);
        if (!line.empty() && line.front() == '[' && line.rfind(']') != std::string_view::npos &&
            line.rfind(']') > 0) {
            section = line.substr(1, line.rfind(']') - 1);
        } else if (!line.empty() && line.find('=') != std::string_view::npos) {
            probes.emplace_back(section, line.substr(0, line.find('=')));
        }
    }
    for (const char* s : {"Eyes", "A", "Other"})
        for (const char* k : {"POS", "k", "SIZE"}) probes.emplace_back(s, k);
    return probes;
}

// One read, write and read again of the file at path, as files keep it, which
// holds content at first; slurp gives what it holds now.
template <class Slurper>
void CheckRound(CProfileFiles& files, const std::string& path, const std::string& content,
                const std::string& section, const std::string& key, const std::string& value, Slurper slurp) {
    auto read = [&](const std::string& s, const std::string& k) {
        return ReadProfileString(s, k, "\x01missing", path, files);
    };
    const auto probes = Probes(content);
    std::vector<std::string> before;
    for (const auto& [s, k] : probes) before.push_back(read(s, k));
    (void)read(section, key);

    const bool ok = WriteProfileString(section, key, value, path, files);
    // The file is writable; one in UTF-16 is never written.
    const bool utf16 = content.rfind("\xFF\xFE", 0) == 0 || content.rfind("\xFE\xFF", 0) == 0;
    if (ok != (Storable(section, key, value) && !utf16)) std::abort();
    const std::string after = slurp();
    if (!ok) {
        if (after != content) std::abort();
        return;
    }
    if (read(section, key) != ReadBack(value)) std::abort();
    for (size_t i = 0; i < probes.size(); ++i) {
        const auto& [s, k] = probes[i];
        if (SameName(s, section) && SameName(k, key)) continue;
        if (read(s, k) != before[i]) std::abort();
    }
    // A write touches one entry: between the parts the old and new files share at
    // their start and end, at most the key's line and the empty line of a stored
    // line feed go, and at most a section header, the key's line and line ends
    // come. Other lines are never lost.
    size_t head = 0;
    while (head < content.size() && head < after.size() && content[head] == after[head]) ++head;
    size_t tail = 0;
    while (tail < content.size() - head && tail < after.size() - head &&
           content[content.size() - 1 - tail] == after[after.size() - 1 - tail])
        ++tail;
    const std::string_view removed(content.data() + head, content.size() - head - tail);
    const std::string_view added(after.data() + head, after.size() - head - tail);
    if (std::count(removed.begin(), removed.end(), '\n') > 2) std::abort();
    if (std::count(added.begin(), added.end(), '\n') > 4) std::abort();
    // Saving the same value again changes nothing, so saves never grow the file.
    if (!WriteProfileString(section, key, value, path, files) || slurp() != after) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 3) return 0;
    Input in{data + 3, size - 3};
    const std::string section = Choose(data[0], kSections, 1, in);
    const std::string key = Choose(data[1], kKeys, 1, in);
    const std::string value = Choose(data[2], kValues, 4, in);
    const std::string content = in.Take(in.size);

    static const bool cleanup = std::atexit(RemoveDir) == 0;
    (void)cleanup;
    const std::string path = Dir() + "/p.ini";
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << content;
        if (!out) std::abort();
    }
    CheckRound(PosixProfileFiles(), path, content, section, key, value, [&] { return Slurp(path); });

    CCodePageFiles memory;
    memory.text = content;
    memory.exists = true;
    CheckRound(memory, "p.ini", content, section, key, value, [&] { return memory.text; });
    return 0;
}

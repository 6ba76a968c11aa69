// The differential test of the settings engine: a seeded corpus of random
// settings files, each read and written through the portable engine (with the
// Windows file layer) and through the system's own profile functions, every
// answer compared. Runs under Wine, where a program's standard output may be
// lost, so the findings go to a file.
//   profile_diff.exe WORKDIR REPORT COUNT SEED
// The report lists every disagreement with the reason it is known for, or
// UNEXPLAINED, and ends with a line "cases N reads N disagreements N unexplained N".
// The engine first: <windows.h> has a macro of the name of its write.
#include "platform/framework/profile.h"
#include "platform/win32/profilefiles.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#undef WriteProfileString

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// A fixed generator, so that a seed gives the same corpus everywhere.
struct Random {
    uint64_t state;
    uint32_t Next() {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state >> 33);
    }
    uint32_t Below(uint32_t n) { return Next() % n; }
    bool Chance(uint32_t percent) { return Below(100) < percent; }
};

const char* const kNames[] = {"PEEPKIN", "POS", "CALLBY", "APPEARANCE", "GOACTIVE", "Other", "k", "a b", "x"};

std::string SwapAsciiCase(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 32);
        else if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    }
    return s;
}

// A name: a known one, or random bytes, now and then with odd bytes at its edges.
std::string Name(Random& r) {
    std::string name;
    if (r.Chance(70)) {
        name = kNames[r.Below(sizeof kNames / sizeof kNames[0])];
        if (r.Chance(20)) name = SwapAsciiCase(name);
    } else {
        const uint32_t n = 1 + r.Below(8);
        for (uint32_t i = 0; i < n; ++i) {
            const uint32_t kind = r.Below(10);
            name += kind < 6   ? static_cast<char>('a' + r.Below(26))
                    : kind < 8 ? static_cast<char>(0x80 + r.Below(128))
                               : ' ';
        }
    }
    static const char* const kEdges[] = {" ", "\t", "\v", "\f", "\x1a", "\x01", "\x1c"};
    if (r.Chance(10)) name = kEdges[r.Below(7)] + name;
    if (r.Chance(10)) name += kEdges[r.Below(7)];
    return name;
}

std::string Value(Random& r) {
    std::string v;
    const uint32_t n = r.Chance(8) ? 200 + r.Below(200) : r.Below(12);
    for (uint32_t i = 0; i < n; ++i) {
        const uint32_t kind = r.Below(20);
        if (kind < 12)
            v += static_cast<char>(' ' + r.Below(95));
        else if (kind < 15)
            v += static_cast<char>('0' + r.Below(10));
        else if (kind < 17)
            v += static_cast<char>(0x80 + r.Below(128));
        else if (kind < 18)
            v += "\x01\x0b\x0c\x1a\x1c\x7f"[r.Below(6)];
        else
            v += ' ';
    }
    if (r.Chance(15)) {
        const char q = r.Chance(50) ? '"' : '\'';
        v = q + v + (r.Chance(80) ? std::string(1, q) : std::string());
    }
    if (r.Chance(3)) v.insert(r.Below(static_cast<uint32_t>(v.size() + 1)), 1, '\0');
    return v;
}

std::string LineEnd(Random& r) {
    static const char* const kEnds[] = {"\r\n", "\n", "\r\n", "\n", "\r", "\n\r", "\r\n\r\n", "\n\n"};
    return kEnds[r.Below(8)];
}

struct Case {
    std::string file;
    std::vector<std::pair<std::string, std::string>> probes;
    std::string section, key, value;  // the write
};

Case MakeCase(Random& r) {
    Case c;
    if (r.Chance(15)) c.file += "\xEF\xBB\xBF";
    std::vector<std::string> sections, keys;
    const uint32_t nSections = 1 + r.Below(4);
    for (uint32_t s = 0; s < nSections; ++s) {
        std::string section = !sections.empty() && r.Chance(15)
                                  ? SwapAsciiCase(sections[r.Below(static_cast<uint32_t>(sections.size()))])
                                  : Name(r);
        if (s > 0 || r.Chance(85)) {
            std::string header = "[" + section + "]";
            if (r.Chance(5)) header = "[" + section + "]]";
            if (r.Chance(5)) header = "  " + header + " junk";
            if (r.Chance(3)) header = "[" + section;  // no ']'
            c.file += header + LineEnd(r);
        }
        sections.push_back(section);
        const uint32_t nKeys = r.Below(6);
        for (uint32_t k = 0; k < nKeys; ++k) {
            std::string key = !keys.empty() && r.Chance(15)
                                  ? SwapAsciiCase(keys[r.Below(static_cast<uint32_t>(keys.size()))])
                                  : Name(r);
            keys.push_back(key);
            const uint32_t kind = r.Below(20);
            if (kind == 0)
                c.file += key;  // no '='
            else if (kind == 1)
                c.file += ";" + key + "=" + Value(r);
            else if (kind == 2)
                c.file += key + " = " + Value(r) + " ";
            else
                c.file += key + "=" + Value(r);
            c.file += LineEnd(r);
            c.probes.emplace_back(section, key);
            c.probes.emplace_back(SwapAsciiCase(section), SwapAsciiCase(key));
        }
    }
    c.probes.emplace_back("PEEPKIN", "POS");
    // Names as a caller passes them: C strings.
    for (auto& [s, k] : c.probes) {
        s = s.substr(0, s.find('\0'));
        k = k.substr(0, k.find('\0'));
    }
    // The write: a name the file has or a new one, and a value the engine stores.
    c.section = sections[r.Below(static_cast<uint32_t>(sections.size()))];
    c.key = keys.empty() || r.Chance(20) ? Name(r) : keys[r.Below(static_cast<uint32_t>(keys.size()))];
    c.value = Value(r);
    if (r.Chance(20)) c.value += "\n";
    auto clean = [](std::string& s, bool name) {
        std::string out;
        for (char ch : s)
            if (ch != '\0' && ch != '\r' && !(name && (ch == '=' || ch == '[' || ch == ']'))) out += ch;
        s = out;
    };
    clean(c.section, true);
    clean(c.key, true);
    // The program writes no empty names; the engine refuses them.
    if (c.section.find_first_not_of(" \t\v\f\x1a") == std::string::npos) c.section = "PEEPKIN";
    if (c.key.find_first_not_of(" \t\v\f\x1a") == std::string::npos) c.key = "POS";
    if (!c.value.empty() && c.value.back() == '\n')
        c.value.pop_back(), clean(c.value, false), c.value += "\n";
    else
        clean(c.value, false);
    for (size_t i = 0; i + 1 < c.value.size(); ++i)
        if (c.value[i] == '\n') c.value[i] = ' ';
    return c;
}

bool PutFile(const std::string& path, const std::string& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

const char kDefault[] = "<default>";

std::string SystemRead(const std::string& s, const std::string& k, const std::string& path) {
    char buf[256];
    const DWORD n = GetPrivateProfileStringA(s.c_str(), k.c_str(), kDefault, buf, sizeof buf, path.c_str());
    return std::string(buf, n);
}

std::string EngineRead(const std::string& s, const std::string& k, const std::string& path) {
    return ReadProfileString(s, k, kDefault, path, Win32ProfileFiles());
}

std::string Escaped(const std::string& s) {
    std::string out;
    char hex[8];
    for (unsigned char ch : s) {
        if (ch >= 0x20 && ch < 0x7f && ch != '\\') {
            out += static_cast<char>(ch);
        } else {
            std::snprintf(hex, sizeof hex, "\\x%02x", ch);
            out += hex;
        }
    }
    return out;
}

std::string TrimmedRight(std::string s) {
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\v' || s.back() == '\f' ||
                          s.back() == '\x1a'))
        s.pop_back();
    return s;
}

// Why the two answers may differ, where that is known; empty when it is not.
// Whether a header with an empty name follows other lines.
bool HasLaterNamelessHeader(const std::string& file) {
    size_t at = file.find_first_of("\r\n");
    while (at != std::string::npos) {
        const size_t begin = file.find_first_not_of("\r\n \t\v\f\x1a", at);
        if (begin == std::string::npos) return false;
        at = file.find_first_of("\r\n", begin);
        const std::string line = file.substr(begin, at == std::string::npos ? std::string::npos : at - begin);
        const size_t close = line.rfind(']');
        if (line[0] == '[' && close != std::string::npos && close > 0 &&
            line.find_first_not_of(" \t\v\f\x1a", 1) >= close)
            return true;
    }
    return false;
}

// Why the two answers may differ, where that is known; empty when it is not.
std::string Reason(const std::string& what, const std::string& file, const std::string& section,
                   const std::string& system, const std::string& engine) {
    // The system's functions write the file anew and leave out the header of a
    // section without a name, so its keys join the section before it.
    const bool nameless = section.find_first_not_of(" \t\v\f\x1a") == std::string::npos;
    if (what == "read after the writes" && (nameless || HasLaterNamelessHeader(file)))
        return "a section without a name: the system's functions write it without its header";
    // The system's functions write the whole file anew, each value up to a NUL
    // in it; read again, a value with blanks before the NUL loses them. The
    // engine keeps the line as it was.
    std::string stored = TrimmedRight(engine);
    if (stored.size() >= 2 && (stored[0] == '"' || stored[0] == '\'') && stored.back() == stored[0])
        stored = stored.substr(1, stored.size() - 2);
    if (what == "read after the writes" && system == stored && system != engine)
        return "the system's functions store a value up to its NUL: blanks before the NUL, and then its "
               "quotes, are lost";
    // The system's functions cut a quoted value of 255 characters or more one
    // character short; the quotes go and then the value is cut to 255.
    if (engine.size() == kProfileValueMax && system == engine.substr(0, kProfileValueMax - 1))
        return "a quoted value of 255 or more characters: the system's functions drop one character more";
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) return 2;
    const std::string dir = argv[1];
    FILE* report = std::fopen(argv[2], "wb");
    if (report == nullptr) return 2;
    const int count = std::atoi(argv[3]);
    Random r{static_cast<uint64_t>(std::strtoull(argv[4], nullptr, 10)) * 2654435761ull + 1};

    long reads = 0, disagreements = 0, unexplained = 0;
    std::map<std::string, long> reasons;
    for (int n = 0; n < count; ++n) {
        const Case c = MakeCase(r);
        const std::string sys = dir + "\\s" + std::to_string(n) + ".ini";
        const std::string eng = dir + "\\e" + std::to_string(n) + ".ini";
        if (!PutFile(sys, c.file) || !PutFile(eng, c.file)) return 2;
        auto compare = [&](const char* what, const std::string& s, const std::string& k, const std::string& a,
                           const std::string& b) {
            ++reads;
            if (a == b) return;
            ++disagreements;
            const std::string reason = Reason(what, c.file, s, a, b);
            if (reason.empty()) ++unexplained;
            ++reasons[reason.empty() ? "UNEXPLAINED" : reason];
            std::fprintf(report, "case %d %s [%s] %s: system \"%s\", engine \"%s\": %s\n  file \"%s\"\n", n,
                         what, Escaped(s).c_str(), Escaped(k).c_str(), Escaped(a).c_str(), Escaped(b).c_str(),
                         reason.empty() ? "UNEXPLAINED" : reason.c_str(), Escaped(c.file).c_str());
        };
        for (const auto& [s, k] : c.probes)
            compare("read", s, k, SystemRead(s, k, sys), EngineRead(s, k, eng));

        const bool sysOk =
            WritePrivateProfileStringA(c.section.c_str(), c.key.c_str(), c.value.c_str(), sys.c_str());
        const bool engOk = WriteProfileString(c.section, c.key, c.value, eng, Win32ProfileFiles());
        compare("write", c.section, c.key, sysOk ? "written" : "refused", engOk ? "written" : "refused");
        std::vector<std::pair<std::string, std::string>> after = c.probes;
        after.emplace_back(c.section, c.key);
        for (const auto& [s, k] : after) {
            const std::string bySystem = SystemRead(s, k, sys);
            // Each system after its own write, then each file read by the other.
            compare("read after the writes", s, k, bySystem, EngineRead(s, k, eng));
            compare("the engine's file", s, k, SystemRead(s, k, eng), EngineRead(s, k, eng));
            compare("the system's file", s, k, bySystem, EngineRead(s, k, sys));
        }
        DeleteFileA(sys.c_str());
        DeleteFileA(eng.c_str());
    }
    for (const auto& [reason, n] : reasons) std::fprintf(report, "reason %ld: %s\n", n, reason.c_str());
    std::fprintf(report, "cases %d reads %ld disagreements %ld unexplained %ld\n", count, reads,
                 disagreements, unexplained);
    std::fclose(report);
    return unexplained == 0 ? 0 : 1;
}

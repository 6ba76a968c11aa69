#include "settings/settings.h"

#include <cctype>
#include <cstdio>
#include <string_view>

#include "eyes/eyesconst.h"
#include "placement/monitors.h"
#include "platform/framework/api.h"

namespace {

constexpr const char* kSection = "PEEPKIN";

std::string SettingsPath() { return Desktop().ProfilePath("peepkin.ini"); }

std::string FormatInt(int32_t n) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%d", n);
    return buf;
}

// Reads a decimal integer as "%d" does: white space, an optional sign, digits;
// the rest is ignored. pos moves past what was read. Numbers beyond 32 bits
// saturate at the nearest limit instead of wrapping.
std::optional<int32_t> ParseInt(const std::string& text, size_t& pos) {
    size_t i = pos;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || !std::isdigit(static_cast<unsigned char>(text[i]))) return std::nullopt;
    int64_t value = 0;
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        if (value <= int64_t{INT32_MAX} + 1) value = value * 10 + (text[i] - '0');
    }
    pos = i;
    if (negative) value = -value;
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(value);
}

std::optional<int32_t> ParseInt(const std::string& text) {
    size_t pos = 0;
    return ParseInt(text, pos);
}

// The look a missing key reads as: one past the last look, a number that names
// none, so that the eyes start as Pink & Snow.
constexpr int32_t kNoLook = kLookCount;
// A missing GOACTIVE turns the mode on.
constexpr int32_t kGoActiveByDefault = 1;
// A missing POS reads as a place left of and above every screen, which leaves
// the eyes where their window was created.
constexpr int32_t kNowhere = -200;

// One key of the section. A save writes the keys of its group in the table's
// order; the start reads every key that has a reader, in the same order.
struct CSettingKey {
    const char* name;
    SettingsGroup group;
    std::string def;  // what a missing key reads as
    void (*read)(const std::string& text, CSettings& into);
    std::string (*write)(const CSettings& from);
};

std::string FormatPoint(CPoint p) { return FormatInt(p.x) + " " + FormatInt(p.y); }

const std::vector<CSettingKey>& SettingKeys() {
    using Group = SettingsGroup;
    static const std::vector<CSettingKey> keys = {
        {"APPEARANCE", Group::Look, FormatInt(kNoLook),
         [](const std::string& text, CSettings& s) { s.appearance = ParseInt(text); },
         [](const CSettings& s) { return FormatInt(*s.appearance); }},
        {"GOACTIVE", Group::Look, FormatInt(kGoActiveByDefault),
         [](const std::string& text, CSettings& s) { s.goActive = ParseInt(text); },
         [](const CSettings& s) { return FormatInt(*s.goActive); }},
        {"POS", Group::Window, FormatPoint({kNowhere, kNowhere}),
         [](const std::string& text, CSettings& s) {
             size_t at = 0;
             const std::optional<int32_t> x = ParseInt(text, at);
             const std::optional<int32_t> y = x ? ParseInt(text, at) : std::nullopt;
             if (x && y) s.pos = CPoint{*x, *y};
         },
         // The line feed belongs to the value, as the file has always had it.
         [](const CSettings& s) { return FormatPoint(*s.pos) + "\n"; }},
        {"CALLBY", Group::Window, "", nullptr, [](const CSettings& s) { return s.callBy; }},
    };
    return keys;
}

// The file's side: each key read with its default, each text written.
SettingTexts ReadKeys(const std::string& path) {
    SettingTexts texts;
    for (const CSettingKey& key : SettingKeys())
        if (key.read != nullptr)
            texts.emplace_back(key.name, Desktop().ReadProfile(kSection, key.name, key.def, path));
    return texts;
}

void WriteKeys(const std::string& path, const SettingTexts& texts) {
    for (const auto& [name, text] : texts) Desktop().WriteProfile(kSection, name, text, path);
}

}  // namespace

// The pure halves: texts in, values out, and back.
CSettings ParseSettings(const SettingTexts& texts) {
    CSettings s;
    for (const auto& [name, text] : texts)
        for (const CSettingKey& key : SettingKeys())
            if (key.read != nullptr && std::string_view(key.name) == name) key.read(text, s);
    return s;
}

SettingTexts FormatSettings(const CSettings& s, SettingsGroup group) {
    SettingTexts texts;
    for (const CSettingKey& key : SettingKeys())
        if (key.group == group) texts.emplace_back(key.name, key.write(s));
    return texts;
}

CSettings LoadSettingsFile() {
    const std::string path = SettingsPath();
    Desktop().TidyProfile(path);
    return ParseSettings(ReadKeys(path));
}

void SaveSettings(const CSettings& s, SettingsGroup group) {
    WriteKeys(SettingsPath(), FormatSettings(s, group));
}

CDisplayScale PositionScale() { return {Desktop().DisplayScale()}; }

CStartSettings StartSettings(const CSettings& saved, int32_t current, CDisplayScale scale,
                             const std::vector<CRect>& monitors) {
    CStartSettings start;
    // A number that names no look (the missing key's too) gives Pink & Snow.
    const int32_t look = saved.appearance ? *saved.appearance : current;
    start.look = IsLook(look) ? static_cast<Appearance>(look) : PinkSnow;
    start.goActive = saved.goActive;
    if (!saved.pos) return start;
    // A place saved between two of our pixels (at a smaller scale) goes to the one it falls in.
    const int32_t x = scale.ToUnits(saved.pos->x), y = scale.ToUnits(saved.pos->y);
    // Usable only when the whole window lies on one monitor; sums in 64 bits, so
    // a corner near the largest numbers does not wrap round onto a monitor.
    if (int64_t{x} + kEyesWidth <= INT32_MAX && int64_t{y} + kEyesHeight <= INT32_MAX &&
        LiesOnAMonitor({x, y, x + kEyesWidth, y + kEyesHeight}, monitors))
        start.corner = CPoint{x, y};
    return start;
}

// The settings file, peepkin.ini: position, how the program last ended, the look
// and the active-window mode, all in the section "PEEPKIN". The keys are one
// table; a new setting is a row there and its use.
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/eyesapp.h"
#include "eyes/eyesconst.h"
#include "eyes/eyesdlg.h"
#include "eyes/looks.h"
#include "placement/monitors.h"
#include "platform/framework/api.h"
#include "platform/framework/scale.h"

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

// POS is kept in the screen's own pixels, so that a file written at one display
// scale puts the eyes on the same place of the screen at another; at scale 1
// those are the program's pixels.
CDisplayScale PositionScale() { return {Desktop().DisplayScale()}; }

// The look a missing key reads as: one past the last look, a number that names
// none, so that the eyes start as Pink & Snow.
constexpr int32_t kNoLook = kLookCount;
// A missing GOACTIVE turns the mode on.
constexpr int32_t kGoActiveByDefault = 1;
// A missing POS reads as a place left of and above every screen, which leaves
// the eyes where their window was created.
constexpr int32_t kNowhere = -200;

// What the file holds, as read (a value that holds no number is left unset) or
// as about to be written.
struct CSettings {
    std::optional<int32_t> appearance;
    std::optional<int32_t> goActive;
    std::optional<CPoint> pos;  // in the screen's own pixels
    std::string callBy;
};

// One key of the section. A save writes the keys of its group in the table's
// order; the start reads every key that has a reader, in the same order.
struct CSettingKey {
    enum class Group { Look, Window };
    const char* name;
    Group group;
    std::string def;  // what a missing key reads as
    void (*read)(const std::string& text, CSettings& into);
    std::string (*write)(const CSettings& from);
};

std::string FormatPoint(CPoint p) { return FormatInt(p.x) + " " + FormatInt(p.y); }

const std::vector<CSettingKey>& SettingKeys() {
    using Group = CSettingKey::Group;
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

// The pure halves: texts in, values out, and back.
using KeyTexts = std::vector<std::pair<const char*, std::string>>;

CSettings ParseSettings(const KeyTexts& texts) {
    CSettings s;
    for (const auto& [name, text] : texts)
        for (const CSettingKey& key : SettingKeys())
            if (key.read != nullptr && std::string_view(key.name) == name) key.read(text, s);
    return s;
}

KeyTexts FormatSettings(const CSettings& s, CSettingKey::Group group) {
    KeyTexts texts;
    for (const CSettingKey& key : SettingKeys())
        if (key.group == group) texts.emplace_back(key.name, key.write(s));
    return texts;
}

// The file's side: each key read with its default, each text written.
KeyTexts ReadKeys(const std::string& path) {
    KeyTexts texts;
    for (const CSettingKey& key : SettingKeys())
        if (key.read != nullptr)
            texts.emplace_back(key.name, Desktop().ReadProfile(kSection, key.name, key.def, path));
    return texts;
}

void WriteKeys(const std::string& path, const KeyTexts& texts) {
    for (const auto& [name, text] : texts) Desktop().WriteProfile(kSection, name, text, path);
}

}  // namespace

void CEyesApp::SaveWindowPos(const char* tag) {
    CSettings s;
    s.pos = PositionScale().PointToDevice(m_rcWindow.TopLeft());
    s.callBy = tag;
    WriteKeys(SettingsPath(), FormatSettings(s, CSettingKey::Group::Window));
}

void CEyesDlg::SaveLookSettings() {
    CSettings s;
    s.appearance = m_nAppearance;
    s.goActive = m_bGoActive;
    WriteKeys(SettingsPath(), FormatSettings(s, CSettingKey::Group::Look));
}

void CEyesDlg::LoadSettings() {
    const std::string path = SettingsPath();
    // Only one copy gets here: what a save of an earlier run left half done goes.
    Desktop().TidyProfile(path);
    const CSettings saved = ParseSettings(ReadKeys(path));

    // A number that names no look (the missing key's too) gives Pink & Snow.
    if (saved.appearance) m_nAppearance = *saved.appearance;
    ApplyAppearance(IsLook(m_nAppearance) ? static_cast<Appearance>(m_nAppearance) : PinkSnow);

    if (saved.goActive) m_bGoActive = *saved.goActive;

    // A place saved between two of our pixels (at a smaller scale) goes to the one it falls in.
    const CDisplayScale scale = PositionScale();
    const bool read = saved.pos.has_value();
    const int32_t x = read ? scale.ToUnits(saved.pos->x) : 0, y = read ? scale.ToUnits(saved.pos->y) : 0;

    // Usable only when the whole window lies on one monitor; sums in 64 bits, so
    // a corner near the largest numbers does not wrap round onto a monitor.
    const bool usable = read && int64_t{x} + kEyesWidth <= INT32_MAX &&
                        int64_t{y} + kEyesHeight <= INT32_MAX &&
                        LiesOnAMonitor({x, y, x + kEyesWidth, y + kEyesHeight}, GetMonitors());
    if (usable)
        SetWindowPos(wndTop, x, y, kEyesWidth, kEyesHeight, SWP_SHOWWINDOW);
    else
        SetWindowPos(wndTop, 0, 0, kEyesWidth, kEyesHeight, SWP_NOMOVE);
}

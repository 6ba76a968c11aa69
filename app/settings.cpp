// The settings file, peepkin.ini: position, how the program last ended, the look
// and the active-window mode, all in the section "PEEPKIN".
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <optional>

#include "app/eyesapp.h"
#include "eyes/eyesconst.h"
#include "eyes/eyesdlg.h"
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

std::string Read(const std::string& path, const char* key, const std::string& def) {
    return Desktop().ReadProfile(kSection, key, def, path);
}

void Write(const std::string& path, const char* key, const std::string& value) {
    Desktop().WriteProfile(kSection, key, value, path);
}

}  // namespace

void CEyesApp::SaveWindowPos(const char* tag) {
    const std::string path = SettingsPath();
    const CPoint at = PositionScale().PointToDevice(m_rcWindow.TopLeft());
    // The line feed belongs to the value, as the file has always had it.
    Write(path, "POS", FormatInt(at.x) + " " + FormatInt(at.y) + "\n");
    Write(path, "CALLBY", tag);
}

void CEyesDlg::SaveLookSettings() {
    const std::string path = SettingsPath();
    Write(path, "APPEARANCE", FormatInt(m_nAppearance));
    Write(path, "GOACTIVE", FormatInt(m_bGoActive));
}

void CEyesDlg::LoadSettings() {
    const std::string path = SettingsPath();
    // Only one copy gets here: what a save of an earlier run left half done goes.
    Desktop().TidyProfile(path);

    // A number that names no look (the missing key's 5 too) gives Pink & Snow.
    if (auto look = ParseInt(Read(path, "APPEARANCE", "5"))) m_nAppearance = *look;
    ApplyAppearance(IsLook(m_nAppearance) ? static_cast<Appearance>(m_nAppearance) : PinkSnow);

    if (auto mode = ParseInt(Read(path, "GOACTIVE", "1"))) m_bGoActive = *mode;

    const std::string pos = Read(path, "POS", FormatInt(-200) + " " + FormatInt(-200));
    size_t at = 0;
    const std::optional<int32_t> savedX = ParseInt(pos, at);
    const std::optional<int32_t> savedY = savedX ? ParseInt(pos, at) : std::nullopt;
    // A place saved between two of our pixels (at a smaller scale) goes to the one it falls in.
    const CDisplayScale scale = PositionScale();
    const bool read = savedX.has_value() && savedY.has_value();
    const int32_t x = read ? scale.ToUnits(*savedX) : 0, y = read ? scale.ToUnits(*savedY) : 0;

    // Usable only when the whole window lies on one monitor; sums in 64 bits, so
    // a corner near the largest numbers does not wrap round onto a monitor.
    const bool usable = read && int64_t{x} + kEyesWidth <= INT32_MAX && int64_t{y} + kEyesHeight <= INT32_MAX &&
                        LiesOnAMonitor({x, y, x + kEyesWidth, y + kEyesHeight}, GetMonitors());
    if (usable)
        SetWindowPos(wndTop, x, y, kEyesWidth, kEyesHeight, SWP_SHOWWINDOW);
    else
        SetWindowPos(wndTop, 0, 0, kEyesWidth, kEyesHeight, SWP_NOMOVE);
}

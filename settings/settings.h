// The settings file, peepkin.ini: position, how the program last ended, the look
// and the active-window mode, all in the section "PEEPKIN". The keys are one
// table (settings.cpp); a new setting is a row there and its use. The texts are
// read and written by pure functions; only the file calls touch the desktop.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "eyes/looks.h"
#include "platform/framework/scale.h"
#include "platform/framework/types.h"

// What the file holds, as read (a value that holds no number is left unset) or
// as about to be written.
struct CSettings {
    std::optional<int32_t> appearance;
    std::optional<int32_t> goActive;
    std::optional<CPoint> pos;  // in the screen's own pixels
    std::string callBy;
};

// A save writes one group of keys: the look's, or the window's at the end.
enum class SettingsGroup { Look, Window };

// The pure halves: the texts of the keys in, values out, and back.
using SettingTexts = std::vector<std::pair<std::string, std::string>>;
CSettings ParseSettings(const SettingTexts& texts);
SettingTexts FormatSettings(const CSettings& s, SettingsGroup group);

// What the eyes start with: the look, the mode when the file gives one, and the
// corner when the saved place lies wholly on a monitor (else the window stays
// where it was made). current is the look the eyes have before the file is read.
struct CStartSettings {
    Appearance look = PinkSnow;
    std::optional<int32_t> goActive;
    std::optional<CPoint> corner;
};
CStartSettings StartSettings(const CSettings& saved, int32_t current, CDisplayScale scale,
                             const std::vector<CRect>& monitors);

// The file's side. Loading also tidies what a save of an earlier run left half
// done; only the one running copy loads.
CSettings LoadSettingsFile();
void SaveSettings(const CSettings& s, SettingsGroup group);

// POS is kept in the screen's own pixels, so that a file written at one display
// scale puts the eyes on the same place of the screen at another; at scale 1
// those are the program's pixels.
CDisplayScale PositionScale();

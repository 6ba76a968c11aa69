#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/framework/surface.h"

// A recording of pictures of one size, taken one per step of the clock, written
// as a looping animated GIF. A picture equal to the one before only lengthens
// that one's time on screen, and each new picture is stored as the rectangle
// that changed, so long still stretches and small movements cost little.
class CGifRecording {
public:
    // scale: each pixel becomes a scale x scale block. holdMs: the longest time
    // one unchanged picture stays on screen in the GIF (0: no limit).
    CGifRecording(int32_t scale, uint64_t holdMs) : m_nScale(scale < 1 ? 1 : scale), m_nHoldMs(holdMs) {}

    // The picture is on screen for ms milliseconds of the GIF's time.
    void Add(const CSurface& picture, uint64_t ms);
    // The pictures in the order shown, each with its time on screen.
    size_t Size() const { return m_shots.size(); }
    uint64_t DurationMs() const;

    // Returns false with a reason when the file cannot be written, when nothing
    // was recorded, or when one changed rectangle holds more than 255 colours.
    bool Write(const std::string& path, std::string* error) const;

private:
    struct Shot {
        CSurface picture;
        uint64_t ms = 0;
    };

    int32_t m_nScale;
    uint64_t m_nHoldMs;
    std::vector<Shot> m_shots;
};

// The array must hold the strings its header announces; a null string among them
// ends the data early and is rejected, so a table may be closed with nullptr.
#include "platform/framework/xpm.h"

#include <array>
#include <cstdint>
#include <utility>

namespace {

// Big enough for any picture we draw, small enough that W * H cannot overflow.
constexpr int32_t kMaxSide = 1024;
// One character a pixel gives at most 256 distinct keys.
constexpr int32_t kMaxColors = 256;

// Reads an unsigned decimal number at *p, moving p past it; -1 when there is none
// or it exceeds limit.
int32_t ReadNumber(const char*& p, int32_t limit) {
    if (*p < '0' || *p > '9') return -1;
    int64_t value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        if (value > limit) return -1;
        ++p;
    }
    return static_cast<int32_t>(value);
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

struct Header {
    int32_t width = 0;
    int32_t height = 0;
    int32_t colors = 0;
};

bool ParseHeader(const char* line, Header& h) {
    const char* p = line;
    int32_t fields[4] = {};
    const int32_t limits[4] = {kMaxSide, kMaxSide, kMaxColors, 1};
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != ' ') return false;
            while (*p == ' ') ++p;
        }
        fields[i] = ReadNumber(p, limits[i]);
        if (fields[i] <= 0) return false;
    }
    if (*p != '\0') return false;
    h = {fields[0], fields[1], fields[2]};
    return true;
}

// "K c #RRGGBB", exactly.
bool ParseColor(const char* line, unsigned char& key, uint32_t& pixel) {
    if (line[0] == '\0' || line[1] != ' ' || line[2] != 'c' || line[3] != ' ' || line[4] != '#') return false;
    uint32_t value = 0;
    for (int i = 5; i < 11; ++i) {
        const int digit = HexDigit(line[i]);  // stops at the terminator, which is no digit
        if (digit < 0) return false;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    if (line[11] != '\0') return false;
    key = static_cast<unsigned char>(line[0]);
    pixel = value;
    return true;
}

}  // namespace

bool DecodeXpm(const char* const* xpm, CSurface& out) {
    if (xpm == nullptr || xpm[0] == nullptr) return false;
    Header h;
    if (!ParseHeader(xpm[0], h)) return false;

    std::array<bool, 256> defined{};
    std::array<uint32_t, 256> palette{};
    for (int32_t i = 0; i < h.colors; ++i) {
        const char* line = xpm[1 + i];
        unsigned char key = 0;
        uint32_t pixel = 0;
        if (line == nullptr || !ParseColor(line, key, pixel) || defined[key]) return false;
        defined[key] = true;
        palette[key] = pixel;
    }

    CSurface image(h.width, h.height);
    for (int32_t y = 0; y < h.height; ++y) {
        const char* row = xpm[1 + h.colors + y];
        if (row == nullptr) return false;
        for (int32_t x = 0; x < h.width; ++x) {
            const auto key = static_cast<unsigned char>(row[x]);  // a short row meets its terminator here
            if (key == '\0' || !defined[key]) return false;
            image.SetPixel(x, y, palette[key]);
        }
        if (row[h.width] != '\0') return false;
    }
    out = std::move(image);
    return true;
}

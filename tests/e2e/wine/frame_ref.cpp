// The eyes as the portable code draws them, to compare with what the Windows
// build shows on Wine's screen.
//   frame_ref PROBE_OUTPUT
// reads the probe's "pixels" findings (the window's rectangle, the cursor, the
// region and frames read back from the screen), composes the open PinkSnow eyes
// looking at the same client point with the program's own code, and checks that
// the region is the program's shape, that every pixel inside it is the composed
// one, and that every pixel outside it is the desktop's. At a display scale (a
// window n times 35x17) each pixel of the shape and the picture is an n-by-n block.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "eyes/eyesconst.h"
#include "tests/support/sim_eyes.h"

namespace {

struct CProbeFindings {
    CRect rect;
    CPoint cursor;
    uint32_t background = 0;
    std::vector<std::string> mask;
    std::vector<std::vector<uint32_t>> frames;
};

bool ReadFindings(const char* path, CProbeFindings& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();  // written in text mode on Windows
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        const std::string key = line.substr(0, eq);
        std::istringstream value(line.substr(eq + 1));
        if (key == "rect") {
            value >> out.rect.left >> out.rect.top >> out.rect.right >> out.rect.bottom;
        } else if (key == "cursor") {
            value >> out.cursor.x >> out.cursor.y;
        } else if (key == "background") {
            value >> std::hex >> out.background;
        } else if (key == "mask") {
            out.mask.push_back(value.str());
        } else if (key == "frame") {
            std::vector<uint32_t> frame;
            uint32_t p = 0;
            while (value >> std::hex >> p) frame.push_back(p);
            out.frames.push_back(std::move(frame));
        }
    }
    const int32_t n = out.rect.Width() / kEyesWidth;
    return n >= 1 && out.rect.Width() == kEyesWidth * n && out.rect.Height() == kEyesHeight * n;
}

// Rounds toward minus infinity, as the program's pixels are cut from the screen's.
int32_t FloorDiv(int32_t a, int32_t n) { return a >= 0 ? a / n : -((-a + n - 1) / n); }

}  // namespace

int main(int argc, char** argv) {
    CProbeFindings found;
    if (argc != 2 || !ReadFindings(argv[1], found)) {
        std::fprintf(stderr, "usage: %s PROBE_OUTPUT (with a rect of 35x17, or n times that)\n", argv[0]);
        return 2;
    }
    const int32_t n = found.rect.Width() / kEyesWidth;
    const int32_t width = kEyesWidth * n, height = kEyesHeight * n;
    // The program on the simulated desktop, in its first look, PinkSnow.
    SimEyes eyes;
    CSurface picture;
    eyes.InEyes([&](CEyesDlg& dlg) {
        // The open eyes, drawn toward the cursor as a tick that saw it move draws them.
        const CPoint cursor{FloorDiv(found.cursor.x - found.rect.left, n),
                            FloorDiv(found.cursor.y - found.rect.top, n)};
        dlg.DrawFrame(BlinkStep({1, 1, 40, 0, 0, 0}).draw, cursor);
        picture = dlg.Picture();
    });
    const CPixelMask shape = eyes.Window().shape.value_or(CPixelMask{});

    int failures = 0;
    for (int32_t y = 0; y < height; ++y) {
        std::string row;
        for (int32_t x = 0; x < width; ++x) row += shape.Contains(x / n, y / n) ? '#' : '.';
        if (static_cast<size_t>(y) >= found.mask.size() || found.mask[static_cast<size_t>(y)] != row) {
            std::printf(
                "shape row %d: window has %s, the program's shape is %s\n", y,
                static_cast<size_t>(y) < found.mask.size() ? found.mask[static_cast<size_t>(y)].c_str() : "-",
                row.c_str());
            ++failures;
        }
    }

    // Every frame read back between two blinks shows the open eyes.
    int matching = 0, outsideWrong = 0;
    for (const std::vector<uint32_t>& frame : found.frames) {
        if (frame.size() != static_cast<size_t>(width * height)) continue;
        bool inside = true;
        for (int32_t y = 0; y < height; ++y) {
            for (int32_t x = 0; x < width; ++x) {
                const uint32_t got = frame[static_cast<size_t>(y * width + x)];
                if (shape.Contains(x / n, y / n)) {
                    inside = inside && got == picture.Pixel(x / n, y / n);
                } else if (got != found.background) {
                    ++outsideWrong;
                }
            }
        }
        if (inside) ++matching;
    }
    std::printf("%d of %zu frames equal the composed picture; %d outside pixels differ from the desktop\n",
                matching, found.frames.size(), outsideWrong);
    if (matching == 0 || outsideWrong != 0) ++failures;
    if (matching == 0 && !found.frames.empty()) {
        const std::vector<uint32_t>& frame = found.frames.back();
        for (int32_t y = 0; y < height && frame.size() == static_cast<size_t>(width * height); ++y)
            for (int32_t x = 0; x < width; ++x)
                if (shape.Contains(x / n, y / n) &&
                    frame[static_cast<size_t>(y * width + x)] != picture.Pixel(x / n, y / n))
                    std::printf("  (%d,%d): screen %06x, composed %06x\n", x, y,
                                frame[static_cast<size_t>(y * width + x)], picture.Pixel(x / n, y / n));
    }
    return failures == 0 ? 0 : 1;
}

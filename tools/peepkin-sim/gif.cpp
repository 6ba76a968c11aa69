/*
 * Collects pictures with the time each was shown and encodes them as a GIF that repeats for ever.
 * Add merges repeats into a list of shots, and Write turns that list into frames without changing
 * it. Each frame after the first covers only the rectangle that differs from the shot before, with
 * equal pixels inside it left transparent, so a frame is right only on top of all earlier ones.
 * Palette gives colours their table slots, and Writer passes the blocks to giflib in the order the
 * format needs.
 */
#include "tools/peepkin-sim/gif.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <map>

namespace {

// GIF delays are 16-bit counts of hundredths of a second.
constexpr uint64_t kMaxDelayCs = 65535;

// Rounds to the nearest hundredth, halves up: 14 ms gives 1 and 15 ms gives 2.
uint64_t Centiseconds(uint64_t ms) { return (ms + 5) / 10; }

// The rectangle of pixels that differ between two pictures of one size; empty
// when they are equal.
CRect ChangedRect(const CSurface& before, const CSurface& after) {
    // Starts inside out, so the first differing pixel sets all four sides. Equal pictures leave
    // left at the width and right at 0, which Write tests as left >= right.
    CRect r{after.Width(), after.Height(), 0, 0};
    for (int32_t y = 0; y < after.Height(); ++y)
        for (int32_t x = 0; x < after.Width(); ++x)
            if (before.Pixel(x, y) != after.Pixel(x, y)) {
                r.left = std::min(r.left, x);
                r.top = std::min(r.top, y);
                // Right and bottom are exclusive, hence the + 1.
                r.right = std::max(r.right, x + 1);
                r.bottom = std::max(r.bottom, y + 1);
            }
    return r;
}

// A colour table: the GIF's table sizes are powers of two, and one slot past the
// colours is kept for "unchanged" (transparent).
struct Palette {
    std::map<uint32_t, GifPixelType> index;
    std::vector<uint32_t> colors;

    // False means a new colour did not fit. Stopping at 255 leaves slot 255 for Transparent, so
    // every index fits a byte; a colour already held succeeds even in a full table.
    bool Add(uint32_t pixel) {
        if (index.count(pixel) != 0) return true;
        if (colors.size() >= 255) return false;
        index.emplace(pixel, static_cast<GifPixelType>(colors.size()));
        colors.push_back(pixel);
        return true;
    }
    // This slot moves with each colour added, so ask for it only after the last Add.
    GifPixelType Transparent() const { return static_cast<GifPixelType>(colors.size()); }

    ColorMapObject* MakeMap() const {
        // The extra slot counts toward the size: three colours fit a table of 4, four colours need
        // 8.
        int size = 2;
        while (size < static_cast<int>(colors.size()) + 1) size *= 2;
        std::vector<GifColorType> table(static_cast<size_t>(size), GifColorType{0, 0, 0});
        for (size_t i = 0; i < colors.size(); ++i) {
            const CColor c = ColorFromPixel(colors[i]);
            table[i] = GifColorType{c.r, c.g, c.b};
        }
        // giflib copies the table, and the caller frees the map with GifFreeMapObject.
        return GifMakeMapObject(size, table.data());
    }
};

// Borrows the giflib handle and never closes it. Every method returns false as soon as a giflib
// call fails.
class Writer {
public:
    explicit Writer(GifFileType* gif) : m_gif(gif) {}

    // Has to follow the screen description and come before the first frame.
    bool LoopForever() {
        static const GifByteType kApp[] = {'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E', '2', '.', '0'};
        static const GifByteType kLoop[] = {1, 0, 0};  // sub-block 1, repeat count 0 = for ever
        return EGifPutExtensionLeader(m_gif, APPLICATION_EXT_FUNC_CODE) == GIF_OK &&
               EGifPutExtensionBlock(m_gif, sizeof kApp, kApp) == GIF_OK &&
               EGifPutExtensionBlock(m_gif, sizeof kLoop, kLoop) == GIF_OK &&
               EGifPutExtensionTrailer(m_gif) == GIF_OK;
    }

    // Applies only to the next image, so each Image needs its own Control just before it. The
    // delay is stored in 16 bits, so callers pass at most kMaxDelayCs.
    bool Control(uint64_t delayCs, int transparent) {
        GraphicsControlBlock gcb{};
        gcb.DisposalMode = DISPOSE_DO_NOT;  // later frames draw over the earlier ones
        gcb.UserInputFlag = false;
        gcb.DelayTime = static_cast<int>(delayCs);
        gcb.TransparentColor = transparent;
        GifByteType bytes[4];
        const size_t n = EGifGCBToExtension(&gcb, bytes);
        return EGifPutExtension(m_gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), bytes) == GIF_OK;
    }

    // rows: the rectangle's indices, one per source pixel, each grown to scale x scale.
    bool Image(const CRect& r, int32_t scale, const std::vector<GifPixelType>& rows, ColorMapObject* map) {
        const int32_t w = r.right - r.left, h = r.bottom - r.top;
        // r is in source pixels and is scaled here. A null map makes the image use the file's
        // global table.
        if (EGifPutImageDesc(m_gif, r.left * scale, r.top * scale, w * scale, h * scale, false, map) !=
            GIF_OK)
            return false;
        std::vector<GifPixelType> line(static_cast<size_t>(w) * scale);
        for (int32_t y = 0; y < h * scale; ++y) {
            // At scale 3, output columns 0 to 2 read source column 0 and columns 3 to 5 read
            // column 1; rows repeat the same way.
            for (int32_t x = 0; x < w * scale; ++x)
                line[static_cast<size_t>(x)] = rows[static_cast<size_t>(y / scale) * w + x / scale];
            if (EGifPutLine(m_gif, line.data(), static_cast<int>(line.size())) != GIF_OK) return false;
        }
        return true;
    }

    // Keeps the screen as it is for longer than one frame's delay can say.
    bool Pause(uint64_t delayCs, int transparent, ColorMapObject* map) {
        // A single transparent pixel changes nothing on screen but carries a delay. It takes the
        // frame's own map so that the transparent index means the same there.
        return Control(delayCs, transparent) &&
               Image(CRect{0, 0, 1, 1}, 1, {static_cast<GifPixelType>(transparent)}, map);
    }

private:
    GifFileType* m_gif;
};

}  // namespace

void CGifRecording::Add(const CSurface& picture, uint64_t ms) {
    // A picture replaced before any time passed was never seen.
    if (!m_shots.empty() && m_shots.back().ms == 0) m_shots.pop_back();
    // Compared after the drop above, so A for 100 ms, B for 0 and A for 50 end as one shot of A
    // for 150.
    if (!m_shots.empty() && m_shots.back().picture == picture) {
        m_shots.back().ms += ms;
    } else {
        m_shots.push_back({picture, ms});
    }
    // The limit applies to the merged time, so adding the same picture again cannot pass it. Zero
    // means no limit.
    if (m_nHoldMs != 0) m_shots.back().ms = std::min(m_shots.back().ms, m_nHoldMs);
}

uint64_t CGifRecording::DurationMs() const {
    uint64_t total = 0;
    for (const Shot& s : m_shots) total += s.ms;
    return total;
}

// On failure returns false with the reason in error, which must not be null. An empty recording or
// mixed sizes are refused before the file is opened, so an existing file is then left untouched.
bool CGifRecording::Write(const std::string& path, std::string* error) const {
    if (m_shots.empty()) {
        *error = "nothing was recorded for " + path;
        return false;
    }
    const int32_t width = m_shots.front().picture.Width(), height = m_shots.front().picture.Height();
    for (const Shot& s : m_shots)
        if (s.picture.Width() != width || s.picture.Height() != height) {
            *error = "the recorded pictures differ in size";
            return false;
        }

    // One colour table for the whole file when the colours fit, else one per frame.
    Palette global;
    // Once one colour does not fit this stays false, and the partly filled global table goes
    // unused.
    bool useGlobal = true;
    for (const Shot& s : m_shots)
        for (uint32_t p : s.picture.Pixels()) useGlobal = useGlobal && global.Add(p);

    // Opened here rather than by giflib, which would make the file readable by its owner only.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (fd < 0) {
        *error = "cannot write " + path;
        return false;
    }
    int code = 0;
    // From here the handle owns fd and closing it closes the file; only when opening fails must fd
    // be closed by hand.
    GifFileType* gif = EGifOpenFileHandle(fd, &code);
    if (gif == nullptr) {
        close(fd);
        *error = "cannot write " + path + ": " + GifErrorString(code);
        return false;
    }
    // Builds the message before closing, because closing frees the handle, then removes the
    // unfinished file.
    auto fail = [&](const std::string& why) {
        *error = "cannot encode " + path + ": " + why;
        EGifCloseFile(gif, &code);
        std::remove(path.c_str());
        return false;
    };

    // The extensions used below need the newer GIF version, and the version is written with the
    // screen description, so this comes first.
    EGifSetGifVersion(gif, true);
    ColorMapObject* globalMap = useGlobal ? global.MakeMap() : nullptr;
    const int screenRc = EGifPutScreenDesc(gif, width * m_nScale, height * m_nScale, 8, 0, globalMap);
    // giflib keeps its own copy of the map, so this one can go now, whatever the result.
    GifFreeMapObject(globalMap);
    Writer out(gif);
    if (screenRc != GIF_OK || !out.LoopForever()) return fail(GifErrorString(gif->Error));

    uint64_t elapsed = 0;
    for (size_t i = 0; i < m_shots.size(); ++i) {
        const CSurface& now = m_shots[i].picture;
        const CSurface* before = i > 0 ? &m_shots[i - 1].picture : nullptr;
        CRect r = before != nullptr ? ChangedRect(*before, now) : CRect{0, 0, width, height};
        // Equal pictures would give an empty image, so one unchanged pixel stands in to carry the
        // delay.
        if (r.left >= r.right) r = CRect{0, 0, 1, 1};

        Palette local;
        Palette& palette = useGlobal ? global : local;
        auto unchanged = [&](int32_t x, int32_t y) {
            return before != nullptr && before->Pixel(x, y) == now.Pixel(x, y);
        };
        // Only changed pixels need a slot, so a picture with more than 255 colours can still be
        // written if few of them are new.
        if (!useGlobal) {
            for (int32_t y = r.top; y < r.bottom; ++y)
                for (int32_t x = r.left; x < r.right; ++x)
                    if (!unchanged(x, y) && !local.Add(now.Pixel(x, y)))
                        return fail("more than 255 colours changed in one picture");
        }
        std::vector<GifPixelType> rows;
        rows.reserve(static_cast<size_t>(r.right - r.left) * (r.bottom - r.top));
        for (int32_t y = r.top; y < r.bottom; ++y)
            for (int32_t x = r.left; x < r.right; ++x)
                rows.push_back(unchanged(x, y) ? palette.Transparent() : palette.index.at(now.Pixel(x, y)));

        // Delays from the running total, so rounding to hundredths does not add up.
        uint64_t delay = Centiseconds(elapsed + m_shots[i].ms) - Centiseconds(elapsed);
        // Three shots of 14 ms end at 14, 28 and 42, which round to 1, 3 and 4, so the delays are
        // 1, 2 and 1; rounded one by one they would total 3.
        elapsed += m_shots[i].ms;
        ColorMapObject* map = useGlobal ? nullptr : local.MakeMap();
        const int transparent = palette.Transparent();
        bool ok = out.Control(std::min(delay, kMaxDelayCs), transparent) && out.Image(r, m_nScale, rows, map);
        // A delay of 150000 becomes 65535 on the frame itself, then pauses of 65535 and 18930.
        for (delay -= std::min(delay, kMaxDelayCs); ok && delay > 0; delay -= std::min(delay, kMaxDelayCs))
            ok = out.Pause(std::min(delay, kMaxDelayCs), transparent, map);
        // Freed only after the pauses, which use it too.
        GifFreeMapObject(map);
        if (!ok) return fail(GifErrorString(gif->Error));
    }
    // Closing writes the end of the file and can fail itself. fail is not used here because it
    // would close the handle a second time.
    if (EGifCloseFile(gif, &code) != GIF_OK) {
        *error = "cannot finish " + path + ": " + GifErrorString(code);
        std::remove(path.c_str());
        return false;
    }
    return true;
}

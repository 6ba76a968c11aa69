// peepkin-picture-check: holds a picture the end-to-end suites took of a real
// window (a PPM) against the committed reference PNG, or makes it the reference.
//
//   peepkin-picture-check compare SEEN.ppm REFERENCE.png [DIFF.png]
//   peepkin-picture-check update SEEN.ppm REFERENCE.png
//   peepkin-picture-check glyphs SEEN.ppm
//
// compare: alike when the sizes are equal, almost no pixel differs once both are
// softened by a 3x3 blur (anti-aliasing and a pixel's drift pass), and no row and
// no column differs on average by more than a little: a separator line, a text
// cut short, a row moved aside or boxes instead of glyphs fail it. glyphs: every
// word of two or more marks holds at least two different ones (a run of
// identical boxes, the missing-glyph sign, does not).
// Exit status: 0 alike (or written), 1 not, 2 on bad input; the reason on stderr.
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

// Softened pixels that differ by more than this count as different...
constexpr int kPixelStep = 32;
// ...and this many of them per 2000 pixels (at least 3) are put down to chance.
constexpr int kPixelsPer2000 = 1;
// A row or column whose pixels differ by more than this on average has changed.
constexpr double kLineMean = 6.0;
// Straight runs of ink this long are lines of a frame, not strokes of a glyph.
constexpr int kRuleLength = 24;
// Marks further apart than this belong to different words.
constexpr int kWordGap = 8;

struct Picture {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;  // 3 bytes a pixel, rows top to bottom

    int Grey(int x, int y) const {
        const unsigned char* p = &rgb[(static_cast<size_t>(y) * width + x) * 3];
        return (p[0] * 299 + p[1] * 587 + p[2] * 114) / 1000;
    }
};

[[noreturn]] void Bad(const std::string& what) {
    std::fprintf(stderr, "peepkin-picture-check: %s\n", what.c_str());
    std::exit(2);
}

Picture ReadPpm(const char* path) {
    FILE* f = std::fopen(path, "rb");
    if (f == nullptr) Bad(std::string("cannot read ") + path);
    Picture p;
    int max = 0;
    if (std::fscanf(f, "P6 %d %d %d", &p.width, &p.height, &max) != 3 || max != 255 || p.width <= 0 ||
        p.height <= 0 || p.width > 16384 || p.height > 16384 || std::fgetc(f) == EOF)
        Bad(std::string(path) + ": not a binary PPM with 8-bit channels");
    p.rgb.resize(static_cast<size_t>(p.width) * p.height * 3);
    if (std::fread(p.rgb.data(), 1, p.rgb.size(), f) != p.rgb.size()) Bad(std::string(path) + ": cut short");
    std::fclose(f);
    return p;
}

Picture ReadPng(const char* path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path)) Bad(std::string("cannot read ") + path);
    image.format = PNG_FORMAT_RGB;
    Picture p;
    p.width = static_cast<int>(image.width);
    p.height = static_cast<int>(image.height);
    p.rgb.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr))
        Bad(std::string(path) + ": unreadable");
    return p;
}

void WritePng(const char* path, const Picture& p) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    image.format = PNG_FORMAT_RGB;
    if (!png_image_write_to_file(&image, path, 0, p.rgb.data(), 0, nullptr))
        Bad(std::string("cannot write ") + path);
}

std::vector<int> Softened(const Picture& p) {
    std::vector<int> out(static_cast<size_t>(p.width) * p.height);
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) {
            int sum = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    const int sx = x + dx, sy = y + dy;
                    if (sx < 0 || sy < 0 || sx >= p.width || sy >= p.height) continue;
                    sum += p.Grey(sx, sy);
                    ++n;
                }
            out[static_cast<size_t>(y) * p.width + x] = sum / n;
        }
    return out;
}

int Compare(const Picture& seen, const Picture& want, const char* diffPath) {
    if (seen.width != want.width || seen.height != want.height) {
        std::fprintf(stderr, "size %dx%d, the reference is %dx%d\n", seen.width, seen.height, want.width,
                     want.height);
        return 1;
    }
    const int w = seen.width, h = seen.height;
    const std::vector<int> a = Softened(seen), b = Softened(want);
    Picture diff = want;
    int pixels = 0;
    std::vector<double> rows(static_cast<size_t>(h), 0.0), columns(static_cast<size_t>(w), 0.0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t i = static_cast<size_t>(y) * w + x;
            const int d = std::abs(seen.Grey(x, y) - want.Grey(x, y));
            rows[static_cast<size_t>(y)] += d;
            columns[static_cast<size_t>(x)] += d;
            unsigned char* px = &diff.rgb[i * 3];
            if (std::abs(a[i] - b[i]) > kPixelStep) {
                ++pixels;
                px[0] = 255, px[1] = 0, px[2] = 255;  // magenta where they differ
            } else {
                px[0] = px[1] = px[2] = static_cast<unsigned char>(128 + want.Grey(x, y) / 2);
            }
        }
    const int allowed = std::max(3, w * h * kPixelsPer2000 / 2000);
    int failures = 0;
    if (pixels > allowed) {
        std::fprintf(stderr, "%d pixels differ (at most %d may)\n", pixels, allowed);
        ++failures;
    }
    for (int y = 0; y < h; ++y)
        if (rows[static_cast<size_t>(y)] / w > kLineMean) {
            std::fprintf(stderr, "row %d differs by %.1f on average\n", y, rows[static_cast<size_t>(y)] / w);
            ++failures;
        }
    for (int x = 0; x < w; ++x)
        if (columns[static_cast<size_t>(x)] / h > kLineMean) {
            std::fprintf(stderr, "column %d differs by %.1f on average\n", x,
                         columns[static_cast<size_t>(x)] / h);
            ++failures;
        }
    if (failures > 0 && diffPath != nullptr) WritePng(diffPath, diff);
    return failures == 0 ? 0 : 1;
}

// Marks: the connected runs of ink (pixels far from the picture's commonest
// grey), told apart by their shape.
int Glyphs(const Picture& p) {
    std::map<int, int> counts;
    for (int y = 0; y < p.height; ++y)
        for (int x = 0; x < p.width; ++x) ++counts[p.Grey(x, y)];
    const int paper = std::max_element(counts.begin(), counts.end(), [](auto& l, auto& r) {
                          return l.second < r.second;
                      })->first;
    const int w = p.width, h = p.height;
    std::vector<char> ink(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) ink[static_cast<size_t>(y) * w + x] = std::abs(p.Grey(x, y) - paper) > 60;
    // Long straight runs are frames, separators and highlights, not writing.
    std::vector<char> rule(ink.size(), 0);
    // The runs of `count` pixels from `first`, `step` apart.
    auto markRuns = [&](size_t first, size_t step, int count) {
        int run = 0;
        for (int i = 0; i <= count; ++i) {
            if (i < count && ink[first + static_cast<size_t>(i) * step]) {
                ++run;
                continue;
            }
            if (run >= kRuleLength)
                for (int k = i - run; k < i; ++k) rule[first + static_cast<size_t>(k) * step] = 1;
            run = 0;
        }
    };
    for (int y = 0; y < h; ++y) markRuns(static_cast<size_t>(y) * w, 1, w);
    for (int x = 0; x < w; ++x) markRuns(static_cast<size_t>(x), static_cast<size_t>(w), h);
    for (size_t i = 0; i < ink.size(); ++i) ink[i] = ink[i] && !rule[i];
    struct Mark {
        int left, top, right, bottom;
        std::string shape;
    };
    std::vector<Mark> all;
    std::vector<char> seen(ink.size(), 0);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const size_t start = static_cast<size_t>(y) * w + x;
            if (!ink[start] || seen[start]) continue;
            std::vector<std::pair<int, int>> stack{{x, y}}, pixels;
            seen[start] = 1;
            while (!stack.empty()) {
                const auto [cx, cy] = stack.back();
                stack.pop_back();
                pixels.emplace_back(cx, cy);
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = cx + dx, ny = cy + dy;
                        if (nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        const size_t i = static_cast<size_t>(ny) * w + nx;
                        if (!ink[i] || seen[i]) continue;
                        seen[i] = 1;
                        stack.emplace_back(nx, ny);
                    }
            }
            int l = w, t = h, r = 0, b = 0;
            for (const auto& [px, py] : pixels)
                l = std::min(l, px), t = std::min(t, py), r = std::max(r, px), b = std::max(b, py);
            if (r - l < 2 || b - t < 2) continue;  // a dot: punctuation, or noise
            std::string shape = std::to_string(r - l + 1) + "x" + std::to_string(b - t + 1) + ":";
            std::vector<char> cells(static_cast<size_t>(r - l + 1) * (b - t + 1), '.');
            for (const auto& [px, py] : pixels)
                cells[static_cast<size_t>(py - t) * (r - l + 1) + (px - l)] = '#';
            shape.append(cells.begin(), cells.end());
            all.push_back({l, t, r, b, shape});
        }
    // Words: marks side by side on one line, with no wide gap between them.
    std::sort(all.begin(), all.end(), [](const Mark& a, const Mark& b) { return a.left < b.left; });
    struct Word {
        int top, right, bottom;
        std::vector<const Mark*> marks;
    };
    std::vector<Word> words;
    for (const Mark& m : all) {
        Word* joined = nullptr;
        for (Word& word : words)
            if (m.left - word.right <= kWordGap && m.top <= word.bottom && m.bottom >= word.top)
                joined = &word;
        if (joined == nullptr) {
            words.push_back({m.top, m.right, m.bottom, {}});
            joined = &words.back();
        }
        joined->top = std::min(joined->top, m.top);
        joined->bottom = std::max(joined->bottom, m.bottom);
        joined->right = std::max(joined->right, m.right);
        joined->marks.push_back(&m);
    }
    int bad = 0;
    for (const Word& word : words) {
        std::set<std::string> distinct;
        for (const Mark* m : word.marks) distinct.insert(m->shape);
        if (word.marks.size() >= 2 && distinct.size() < 2) {
            std::fprintf(stderr,
                         "at %d,%d: %zu marks side by side, all of one shape (boxes instead of glyphs?)\n",
                         word.marks.front()->left, word.top, word.marks.size());
            ++bad;
        }
    }
    return bad == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string cmd = argc > 1 ? argv[1] : "";
    if (cmd == "compare" && (argc == 4 || argc == 5))
        return Compare(ReadPpm(argv[2]), ReadPng(argv[3]), argc == 5 ? argv[4] : nullptr);
    if (cmd == "update" && argc == 4) {
        WritePng(argv[3], ReadPpm(argv[2]));
        return 0;
    }
    if (cmd == "glyphs" && argc == 3) return Glyphs(ReadPpm(argv[2]));
    std::fprintf(stderr,
                 "usage: peepkin-picture-check compare SEEN.ppm REFERENCE.png [DIFF.png] | update SEEN.ppm "
                 "REFERENCE.png | glyphs SEEN.ppm\n");
    return 2;
}

/*
 * Loads an XPM file by pulling out its quoted strings, replacing a "None" colour with black,
 * decoding the result, then building the shape from the original pixel characters. The strings
 * must come as header, colours, then pixel rows, since the indexing relies on that order. The
 * caller's picture and shape are assigned last, so a failure leaves both untouched.
 */
#include "tools/peepkin-sim/xpmfile.h"

#include <cstdio>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/framework/xpm.h"

namespace {

// The quoted strings of a C source text, outside comments, in order; false when
// a string or a comment is not closed, or a string holds an escape (XPM rows
// need none).
bool QuotedStrings(const std::string& text, std::vector<std::string>& out) {
    for (size_t i = 0; i < text.size(); ++i) {
        if (text.compare(i, 2, "/*") == 0) {
            const size_t end = text.find("*/", i + 2);
            if (end == std::string::npos) return false;
            // Lands on the closing slash; the loop's own step moves past it.
            i = end + 1;
        } else if (text.compare(i, 2, "//") == 0) {
            i = text.find('\n', i);
            if (i == std::string::npos) break;
        } else if (text[i] == '"') {
            const size_t end = text.find_first_of("\"\\\n", i + 1);
            if (end == std::string::npos || text[end] != '"') return false;
            out.push_back(text.substr(i + 1, end - i - 1));
            i = end;
        }
    }
    return true;
}

}  // namespace

bool ReadXpmFile(const std::string& path, CSurface& picture, CPixelMask& shape, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    if (in.is_open()) text << in.rdbuf();
    if (!in.is_open() || in.bad()) {
        *error = "cannot read " + path;
        return false;
    }
    std::vector<std::string> lines;
    int width = 0, height = 0, colors = 0;
    // Keeping colors below the string count keeps the colour loop's indexes in range.
    if (!QuotedStrings(text.str(), lines) || lines.empty() ||
        std::sscanf(lines[0].c_str(), "%d %d %d", &width, &height, &colors) != 3 || colors < 1 ||
        static_cast<size_t>(colors) >= lines.size()) {
        *error = path + ": not an XPM picture";
        return false;
    }
    // The decoder knows colours only; "None" becomes black there and is cut out
    // of the shape here.
    int none = -1;
    for (int i = 1; i <= colors; ++i) {
        // Eight characters are the pixel's key plus the seven of " c None".
        if (lines[i].size() == 8 && lines[i].compare(1, 7, " c None") == 0) {
            none = static_cast<unsigned char>(lines[i][0]);
            lines[i] = lines[i].substr(0, 1) + " c #000000";
        }
    }
    // These pointers borrow from lines, which must stay unchanged until decoding is done.
    std::vector<const char*> strings;
    for (const std::string& line : lines) strings.push_back(line.c_str());
    strings.push_back(nullptr);
    CSurface decoded;
    // A picture 16 high in 3 colours needs 1 + 3 + 16 = 20 strings; the match keeps the row index
    // below in range.
    if (!DecodeXpm(strings.data(), decoded) || lines.size() != static_cast<size_t>(1 + colors + height)) {
        *error = path + ": not an XPM picture of " + std::to_string(width) + "x" + std::to_string(height) +
                 " pixels, one character each, in " + std::to_string(colors) + " colours";
        return false;
    }
    // With no "None" colour, none stays -1, which no unsigned character equals, so the mask gets
    // every pixel.
    CPixelMask mask(CRect{0, 0, width, height});
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (static_cast<unsigned char>(lines[1 + colors + y][x]) != none) mask.Set(x, y);
    picture = std::move(decoded);
    shape = std::move(mask);
    return true;
}

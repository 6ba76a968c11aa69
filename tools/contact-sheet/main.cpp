// contact-sheet: draws every look's open eyes and each closing and opening frame,
// with the pupils toward a few points, into one labelled PNG (docs/looks.png).
//   contact-sheet OUTPUT.png
// The pictures are the program's own: it runs on the simulated desktop, and each
// frame is what the eyes window shows after DrawCloseFrame or DrawOpenFrame.
#include <array>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "app/resources.h"
#include "eyes/eyesconst.h"
#include "eyes/looks.h"
#include "tests/support/sim_eyes.h"
#include "tools/contact-sheet/font.h"
#include "tools/peepkin-sim/png.h"

namespace {

struct Gaze {
    CPoint cursor;  // client coordinates of the eyes window
    const char* name;
    const char* where;
};
constexpr Gaze kGazes[] = {
    {{17, -200}, "Looking up", "(17,-200)"},
    {{17, 9}, "At the middle", "(17,9)"},
    {{108, 108}, "Down right", "(108,108)"},
};

// The nine pictures of a blink, in the order the cycle draws them.
struct Column {
    bool closing;
    int32_t frame;
    const char* what;
};
constexpr Column kColumns[] = {
    {true, 0, "open"},        {true, 1, "lid high"},  {true, 2, "lid middle"},
    {true, 3, "lid low"},     {true, 4, "shut"},      {false, 0, "lid low"},
    {false, 1, "lid middle"}, {false, 2, "lid high"}, {false, 3, "open"},
};
constexpr size_t kColumnCount = std::size(kColumns);
using Strip = std::array<CSurface, kColumnCount>;

// Layout, in sheet pixels.
constexpr int32_t kBlock = 5;  // one pixel of the eyes
constexpr int32_t kCellWidth = kEyesWidth * kBlock, kCellHeight = kEyesHeight * kBlock;
constexpr int32_t kMargin = 36;
constexpr int32_t kLabelWidth = 176;
constexpr int32_t kColumnGap = 14, kHalfGap = 34;  // between columns; between closing and opening
constexpr int32_t kRowGap = 12, kGroupGap = 30;
constexpr int32_t kText = 2;  // font scale of small labels

constexpr uint32_t kPage = 0x23272E;
constexpr uint32_t kWindowGround = 0x343A46;  // the window's pixels outside its shape
constexpr uint32_t kInk = 0xD8DEE9, kDim = 0x8C96A8, kLookInk = 0xEBCB8B, kGroupInk = 0x88C0D0;
constexpr uint32_t kRule = 0x3B4252;

int32_t ColumnX(size_t column) {
    const auto c = static_cast<int32_t>(column);
    return kMargin + kLabelWidth + c * (kCellWidth + kColumnGap) + (column >= 5 ? kHalfGap - kColumnGap : 0);
}

void Fill(CSurface& s, int32_t x, int32_t y, int32_t w, int32_t h, uint32_t colour) {
    for (int32_t yy = y; yy < y + h; ++yy)
        for (int32_t xx = x; xx < x + w; ++xx) s.SetPixel(xx, yy, colour);
}

void DrawCell(CSurface& sheet, int32_t x0, int32_t y0, const CSurface& picture,
              const std::optional<CPixelMask>& shape) {
    for (int32_t y = 0; y < kEyesHeight; ++y) {
        for (int32_t x = 0; x < kEyesWidth; ++x) {
            const bool shown = !shape || shape->Contains(x, y);
            Fill(sheet, x0 + x * kBlock, y0 + y * kBlock, kBlock, kBlock,
                 shown ? picture.Pixel(x, y) : kWindowGround);
        }
    }
}

// The text of the menu item with the command id, as the menu shows it ("&&" is "&").
std::string MenuText(const std::vector<CMenuTemplateItem>& items, UINT id) {
    for (const CMenuTemplateItem& item : items) {
        if (item.kind == CMenuTemplateItem::Kind::Command && item.id == id) {
            std::string text = item.text;
            for (size_t at = text.find("&&"); at != std::string::npos; at = text.find("&&", at + 1))
                text.erase(at, 1);
            return text;
        }
        if (std::string inner = MenuText(item.children, id); !inner.empty()) return inner;
    }
    return {};
}

void Centred(CSurface& s, int32_t centre, int32_t y, const std::string& text, int32_t scale,
             uint32_t colour) {
    DrawText(s, centre - TextWidth(text, scale) / 2, y, text, scale, colour);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: contact-sheet OUTPUT.png\n");
        return 2;
    }

    // The program on a desktop of its own; no time passes, so no tick draws between.
    SimEyes program;
    sim::World& world = program.world;
    const HWND eyes = program.EyesHandle();
    if (eyes == nullptr) {
        std::fprintf(stderr, "contact-sheet: the eyes window did not appear\n");
        return 1;
    }
    const std::optional<CPixelMask> shape = world.Find(eyes)->shape;

    std::vector<std::array<Strip, std::size(kGazes)>> strips(std::size(kLooks));
    program.InEyes([&](CEyesDlg& d) {
        for (size_t l = 0; l < std::size(kLooks); ++l) {
            d.ApplyAppearance(kLooks[l].look);
            for (size_t g = 0; g < std::size(kGazes); ++g) {
                const CPoint gaze = kGazes[g].cursor;
                for (size_t c = 0; c < kColumnCount; ++c) {
                    if (kColumns[c].closing)
                        d.DrawCloseFrame(kColumns[c].frame, 0, 0, gaze);
                    else
                        d.DrawOpenFrame(kColumns[c].frame, 0, 0, gaze);
                    strips[l][g][c] = world.Find(eyes)->picture;  // what the window shows
                }
            }
        }
    });

    // Title, column heads, then one group of rows per look, named as the menu names it.
    const std::vector<CMenuTemplateItem>& menu = ProgramResources().Menu(IDR_CONTEXTMENU)->bar;
    const int32_t titleScale = 4, lookScale = 3;
    const int32_t headY = kMargin + kGlyphHeight * titleScale + 12 + kGlyphHeight * kText + 26;
    const int32_t firstGroupY = headY + 3 * (kGlyphHeight * kText + 6) + 14;
    const int32_t groupHeight = kGlyphHeight * lookScale + 12 +
                                static_cast<int32_t>(std::size(kGazes)) * (kCellHeight + kRowGap) - kRowGap;
    const int32_t width = ColumnX(kColumnCount - 1) + kCellWidth + kMargin;
    const int32_t height = firstGroupY + static_cast<int32_t>(std::size(kLooks)) * (groupHeight + kGroupGap) -
                           kGroupGap + 24 + kGlyphHeight * kText + kMargin;
    CSurface sheet(width, height, kPage);

    DrawText(sheet, kMargin, kMargin, "Peepkin: the five looks", titleScale, kInk);
    DrawText(sheet, kMargin, kMargin + kGlyphHeight * titleScale + 12,
             "every frame of a blink, as the window shows it, one pixel a 5x5 block", kText, kDim);

    const int32_t closingCentre = (ColumnX(0) + ColumnX(4) + kCellWidth) / 2;
    const int32_t openingCentre = (ColumnX(5) + ColumnX(8) + kCellWidth) / 2;
    Centred(sheet, closingCentre, headY, "closing frames 0-4", kText, kGroupInk);
    Centred(sheet, openingCentre, headY, "opening frames 0-3", kText, kGroupInk);
    const int32_t lineHeight = kGlyphHeight * kText + 6;
    for (size_t c = 0; c < kColumnCount; ++c) {
        const int32_t centre = ColumnX(c) + kCellWidth / 2;
        Centred(sheet, centre, headY + lineHeight, "frame " + std::to_string(kColumns[c].frame), kText, kInk);
        Centred(sheet, centre, headY + 2 * lineHeight, kColumns[c].what, kText, kDim);
    }

    for (size_t l = 0; l < std::size(kLooks); ++l) {
        const int32_t groupY = firstGroupY + static_cast<int32_t>(l) * (groupHeight + kGroupGap);
        if (l > 0) Fill(sheet, kMargin, groupY - kGroupGap / 2, width - 2 * kMargin, 2, kRule);
        DrawText(sheet, kMargin, groupY, MenuText(menu, kLooks[l].idEnglish), lookScale, kLookInk);
        for (size_t g = 0; g < std::size(kGazes); ++g) {
            const int32_t rowY =
                groupY + kGlyphHeight * lookScale + 12 + static_cast<int32_t>(g) * (kCellHeight + kRowGap);
            const int32_t labelY = rowY + (kCellHeight - 2 * lineHeight) / 2;
            DrawText(sheet, kMargin, labelY, kGazes[g].name, kText, kInk);
            DrawText(sheet, kMargin, labelY + lineHeight, kGazes[g].where, kText, kDim);
            for (size_t c = 0; c < kColumnCount; ++c)
                DrawCell(sheet, ColumnX(c), rowY, strips[l][g][c], shape);
        }
    }
    DrawText(
        sheet, kMargin, height - kMargin - kGlyphHeight * kText,
        "pupils toward the point at the left, in window pixels; the window is 35x17, cut to the two eyes",
        kText, kDim);

    std::string error;
    if (!WritePng(argv[1], sheet, 1, &error)) {
        std::fprintf(stderr, "contact-sheet: %s\n", error.c_str());
        return 1;
    }
    std::printf("wrote %s (%dx%d)\n", argv[1], width, height);
    return 0;
}

// Which rectangle of another program's window the eyes measure on Windows:
// the frame the user sees where the compositor tells it, the window's own
// rectangle where it does not.
#include <gtest/gtest.h>

#include "platform/win32/visibleframe.h"

namespace {

// A window with the invisible borders of a compositor: 7 pixels left, right
// and below, none above.
constexpr CRect kWindow{93, 50, 507, 357};
constexpr CRect kVisible{100, 50, 500, 350};

TEST(VisibleFrame, TakesTheCompositorsFrameOnlyWhereItAnswersWithOne) {
    const struct {
        const char* what;
        std::optional<CRect> frame;
        CRect want;
    } cases[] = {
        {"the frame the user sees", kVisible, kVisible},
        {"no borders: both the same", kWindow, kWindow},
        {"the attribute failed", std::nullopt, kWindow},
        {"an empty frame", CRect{100, 50, 100, 350}, kWindow},
        {"a frame of no height", CRect{100, 50, 500, 50}, kWindow},
        {"an inverted frame", CRect{500, 350, 100, 50}, kWindow},
        {"a frame in other pixels, larger than the window", CRect{186, 100, 1014, 714}, kWindow},
        {"a frame poking out above", CRect{100, 49, 500, 350}, kWindow},
    };
    for (const auto& c : cases) EXPECT_EQ(VisibleFrame(kWindow, c.frame), c.want) << c.what;
}

}  // namespace

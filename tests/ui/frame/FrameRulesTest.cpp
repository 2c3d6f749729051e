// The main frame's minimum tracking size, the resize bar's value rules and the
// indicator texts.
#include "ui/frame/FrameRules.h"
#include "WinUser.h"

#include <gtest/gtest.h>

#include <string>

using namespace FrameRules;

namespace {

// One drag: the edge or corner being pulled, the rectangle it would give, and the rectangle after
// the minimum is applied. The name becomes the test's suffix, so it must be unique and hold only
// letters, digits and underscores.
struct TrackingCase {
    const char* name;
    UINT side;
    RECT proposed;
    RECT expected;
};

class TrackingTest : public ::testing::TestWithParam<TrackingCase> {};

// Minimum 700 x 520; the window was at (100, 100).
TEST_P(TrackingTest, TheDraggedEdgeStopsAtTheMinimum) {
    // The rule edits the rectangle in place and the parameter is const, so it works on a copy.
    const TrackingCase& c = GetParam();
    RECT r = c.proposed;
    ApplyMinimumTrackingSize(c.side, r, 700, 520);
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
}

// The edge opposite the dragged one is the anchor. For bottom_up the height is 400 - 100 = 300,
// under 520, so the bottom goes to 100 + 520 = 620. For top_down the bottom stays at 700 and the
// top goes to 700 - 520 = 180. Corners apply both axes independently: corner_only_height_small is
// already 800 wide, so its right edge keeps 900.
INSTANTIATE_TEST_SUITE_P(
    Sides, TrackingTest,
    ::testing::Values(
        TrackingCase{"bottom_up", WMSZ_BOTTOM, {100, 100, 900, 400}, {100, 100, 900, 620}},
        TrackingCase{
            "bottom_large_enough", WMSZ_BOTTOM, {100, 100, 900, 700}, {100, 100, 900, 700}},
        TrackingCase{"top_down", WMSZ_TOP, {100, 300, 900, 700}, {100, 180, 900, 700}},
        TrackingCase{"left_inward", WMSZ_LEFT, {400, 100, 900, 700}, {200, 100, 900, 700}},
        TrackingCase{"right_inward", WMSZ_RIGHT, {100, 100, 300, 700}, {100, 100, 800, 700}},
        TrackingCase{"top_left", WMSZ_TOPLEFT, {400, 300, 900, 700}, {200, 180, 900, 700}},
        TrackingCase{"top_right", WMSZ_TOPRIGHT, {100, 300, 300, 700}, {100, 180, 800, 700}},
        TrackingCase{"bottom_left", WMSZ_BOTTOMLEFT, {400, 100, 900, 300}, {200, 100, 900, 620}},
        TrackingCase{"bottom_right", WMSZ_BOTTOMRIGHT, {100, 100, 300, 300}, {100, 100, 800, 620}},
        TrackingCase{"corner_only_height_small",
                     WMSZ_BOTTOMRIGHT,
                     {100, 100, 900, 300},
                     {100, 100, 900, 620}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ResizeBarRulesTest, DimensionTextAtLeast160) {
    // Typing "800" passes through "8" and "80" first.
    EXPECT_EQ(DimensionFromText("8"), 160);
    EXPECT_EQ(DimensionFromText("80"), 160);
    EXPECT_EQ(DimensionFromText("800"), 800);
    EXPECT_EQ(DimensionFromText(""), 160);
    EXPECT_EQ(DimensionFromText("161"), 161);
    // Leading digits count and the rest is dropped; text that starts with a letter has no number
    // and falls to 160, as do empty and null text.
    EXPECT_EQ(DimensionFromText("640px"), 640);
    EXPECT_EQ(DimensionFromText("x640"), 160);
    EXPECT_EQ(DimensionFromText(nullptr), 160);
    // An absurdly long number stays the largest int instead of wrapping negative.
    EXPECT_EQ(DimensionFromText("99999999999999999999"), 0x7FFFFFFF);
}

// A step past either end is held there, not wrapped round.
TEST(ResizeBarRulesTest, QualityStaysWithinOneToTen) {
    EXPECT_EQ(QualityAfterDelta(10, 1), 10);
    EXPECT_EQ(QualityAfterDelta(1, -1), 1);
    EXPECT_EQ(QualityAfterDelta(7, 1), 8);
    EXPECT_EQ(QualityAfterDelta(7, -1), 6);
}

// The last size is 1536 * 1024 bytes plus 1023, one byte short of 1537, so rounding to nearest
// would fail here.
TEST(IndicatorTextTest, CountAndKilobytesRoundedDown) {
    EXPECT_STREQ(FileCountText(0).GetString(), "\t添付ファイル数 0");
    EXPECT_STREQ(FileCountText(12).GetString(), "\t添付ファイル数 12");
    EXPECT_STREQ(TotalSizeText(0).GetString(), "\t合計サイズ 0 Kbytes");
    EXPECT_STREQ(TotalSizeText(1023).GetString(), "\t合計サイズ 0 Kbytes");
    EXPECT_STREQ(TotalSizeText(1024).GetString(), "\t合計サイズ 1 Kbytes");
    EXPECT_STREQ(TotalSizeText(1572864 + 1023).GetString(), "\t合計サイズ 1536 Kbytes");
}

} // namespace

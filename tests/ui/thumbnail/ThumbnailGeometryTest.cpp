// Cell layout, scroll sizes, hit tests, picture positions and the empty view's
// link rows of the thumbnail view, from tables of cases.
#include "ui/thumbnail/ThumbnailGeometry.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

using namespace ThumbnailGeometry;

// Found by argument lookup, so failures print rectangles readably.
std::ostream& operator<<(std::ostream& os, const RECT& r) {
    // The four edges come in the order that RECT initialisers use, so the last two values are
    // right and bottom, not a width and height, and a failure can be compared directly with the
    // tables below.
    return os << "(" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << ")";
}

namespace {

// RECT has no equality operator of its own. Passing this to EXPECT_PRED2 also makes a failure
// print both rectangles.
bool SameRect(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

struct LayoutCase {
    // Becomes the end of the test's name through the lambda at the instantiation, so names must be
    // unique within a table and use only letters, digits and underscores. The other case tables
    // follow the same rule.
    const char* name;
    int width;
    int columns;
    int cellWidth;
};

class LayoutTest : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(LayoutTest, ColumnsShareTheSpareWidth) {
    const LayoutCase& c = GetParam();
    // The second argument is the layout to fall back on. These widths all hold at least one cell,
    // so an empty one will do.
    const CellLayout layout = LayoutForWidth(c.width, CellLayout{});
    EXPECT_EQ(layout.columns, c.columns);
    EXPECT_EQ(layout.cellWidth, c.cellWidth);
    EXPECT_EQ(layout.cellHeight, 270);
    // The cells never make the scroll area wider than the client.
    EXPECT_LE(ScrollSize(layout, 100).cx, c.width);
}

// The column count is the width divided by 216, rounded down, and the cell width is the width
// divided by that count, also rounded down. For 1087 that gives 5 columns of 217, or 1085 pixels,
// with 2 left unused at the right. Rounding up instead would make the cells wider than the client.
INSTANTIATE_TEST_SUITE_P(Widths, LayoutTest,
                         ::testing::Values(LayoutCase{"exactly_one_cell", 216, 1, 216},
                                           LayoutCase{"just_under_two", 431, 1, 431},
                                           LayoutCase{"exactly_two", 432, 2, 216},
                                           LayoutCase{"five_hundred", 500, 2, 250},
                                           LayoutCase{"wide", 1000, 4, 250},
                                           LayoutCase{"odd_spare", 1087, 5, 217}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain TEST shares the suite name but not the parameterised fixture, so GetParam is not
// available here. The table's tests run under the Widths/ prefix and do not clash with it.
TEST(LayoutTest, NarrowerThanOneCellKeepsThePreviousCellSize) {
    const CellLayout before = LayoutForWidth(500, CellLayout{});
    // 215 is one pixel short of the narrowest cell, so the 250 x 270 size found for 500 pixels has
    // to survive while the column count drops to 0.
    const CellLayout narrow = LayoutForWidth(215, before);
    EXPECT_EQ(narrow.columns, 0);
    EXPECT_EQ(narrow.cellWidth, 250);
    EXPECT_EQ(narrow.cellHeight, 270);
    // No column: nothing is hit and the scroll size is left alone by the caller.
    EXPECT_EQ(ItemFromPoint(narrow, 5, POINT{10, 10}), -1);
    EXPECT_EQ(ScrollSize(narrow, 5).cy, 0);
    EXPECT_EQ(LayoutForWidth(0, CellLayout{}).columns, 0);
}

struct ScrollCase {
    const char* name;
    int columns;
    int items;
    int height;
};

class ScrollSizeTest : public ::testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollSizeTest, WholeRows) {
    const ScrollCase& c = GetParam();
    const CellLayout layout{c.columns, 250, 270};
    const SIZE size = ScrollSize(layout, c.items);
    // The width counts all columns, filled or not: one item in three columns still gives 750, and
    // so does an empty list, whose height is 0.
    EXPECT_EQ(size.cx, c.columns * 250);
    EXPECT_EQ(size.cy, c.height);
}

// Rows are rounded up: seven items in three columns need 3 rows, 3 * 270 = 810, the same as nine
// items.
INSTANTIATE_TEST_SUITE_P(
    Rows, ScrollSizeTest,
    ::testing::Values(ScrollCase{"empty", 3, 0, 0}, ScrollCase{"one", 3, 1, 270},
                      ScrollCase{"full_row", 3, 3, 270}, ScrollCase{"seven_in_three", 3, 7, 810},
                      ScrollCase{"nine_in_three", 3, 9, 810}, ScrollCase{"one_column", 1, 4, 1080}),
    [](const auto& info) { return std::string(info.param.name); });

struct HitCase {
    const char* name;
    POINT point;
    int expected;
};

class HitTest : public ::testing::TestWithParam<HitCase> {};

// Seven items in three columns of 250: the last row holds item 6 only.
TEST_P(HitTest, PointToItem) {
    const HitCase& c = GetParam();
    const CellLayout layout{3, 250, 270};
    EXPECT_EQ(ItemFromPoint(layout, 7, c.point), c.expected);
    // A hit must also agree with CellRect. The right and bottom edges are exclusive, so a point on
    // a shared edge belongs to the next cell and never to two.
    if (c.expected >= 0) {
        const RECT cell = CellRect(layout, c.expected);
        EXPECT_TRUE(c.point.x >= cell.left && c.point.x < cell.right && c.point.y >= cell.top &&
                    c.point.y < cell.bottom);
    }
}

// The misses are points where plain index arithmetic would go wrong. (300, 600) is column 1 of row
// 2, index 7, one past the last item. (750, 10) is column 3, which would wrap to item 3 in the
// next row. For (-1, 5), integer division rounds -1 / 250 to 0, which would hit item 0.
INSTANTIATE_TEST_SUITE_P(Points, HitTest,
                         ::testing::Values(HitCase{"first_cell_origin", {0, 0}, 0},
                                           HitCase{"first_cell_last_pixel", {249, 269}, 0},
                                           HitCase{"second_column", {250, 0}, 1},
                                           HitCase{"second_row_first", {10, 270}, 3},
                                           HitCase{"last_item", {100, 600}, 6},
                                           HitCase{"gap_right_of_last_item", {300, 600}, -1},
                                           HitCase{"right_of_last_column", {750, 10}, -1},
                                           HitCase{"below_last_row", {10, 810}, -1},
                                           HitCase{"negative", {-1, 5}, -1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(CellRectTest, RowMajorOrder) {
    const CellLayout layout{3, 250, 270};
    // The parentheses around the RECT keep the macro from splitting its initialiser at the commas.
    EXPECT_PRED2(SameRect, CellRect(layout, 0), (RECT{0, 0, 250, 270}));
    // Item 4 is in column 4 % 3 = 1 and row 4 / 3 = 1, hence left 250 and top 270.
    EXPECT_PRED2(SameRect, CellRect(layout, 4), (RECT{250, 270, 500, 540}));
    EXPECT_PRED2(SameRect, CellRect(layout, 6), (RECT{0, 540, 250, 810}));
}

struct VisibleCase {
    const char* name;
    RECT visible;
    int first;
    // One past the last visible item, so first == last means that nothing is visible.
    int last;
};

class VisibleTest : public ::testing::TestWithParam<VisibleCase> {};

// 500 items in 2 columns: only the rows that meet the visible rectangle count.
TEST_P(VisibleTest, OnlyRowsThatMeetTheView) {
    const VisibleCase& c = GetParam();
    const CellLayout layout{2, 250, 270};
    const ItemRange range = VisibleItems(layout, 500, c.visible);
    EXPECT_EQ(range.first, c.first);
    EXPECT_EQ(range.last, c.last);
    // This catches rows that should not be in the range; missing rows are caught by the expected
    // bounds above.
    for (int i = range.first; i < range.last; ++i) {
        const RECT cell = CellRect(layout, i);
        EXPECT_TRUE(cell.top < c.visible.bottom && cell.bottom > c.visible.top) << i;
    }
}

// With 2 columns, the range from 269 to 541 touches rows 0, 1 and 2, giving items 0 to 5, while
// 270 to 540 meets row 1 alone. The 250 rows end at 135000, so a view starting there gets the
// empty range 500, 500.
INSTANTIATE_TEST_SUITE_P(
    Windows, VisibleTest,
    ::testing::Values(VisibleCase{"top", {0, 0, 500, 600}, 0, 6},
                      VisibleCase{"row_boundary", {0, 270, 500, 540}, 2, 4},
                      VisibleCase{"one_pixel_into_next_row", {0, 269, 500, 541}, 0, 6},
                      VisibleCase{"far_down", {0, 27000, 500, 27600}, 200, 206},
                      VisibleCase{"past_the_end", {0, 135000, 500, 135600}, 500, 500},
                      VisibleCase{"empty", {0, 100, 500, 100}, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

struct PictureCase {
    const char* name;
    int cellWidth;
    int width;
    int height;
    POINT origin;
};

class PictureTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(PictureTest, CentredInTheBox) {
    const PictureCase& c = GetParam();
    const RECT r = PictureRect(c.cellWidth, c.width, c.height);
    EXPECT_EQ(r.left, c.origin.x);
    EXPECT_EQ(r.top, c.origin.y);
    EXPECT_EQ(r.right - r.left, c.width);
    EXPECT_EQ(r.bottom - r.top, c.height);
}

// The expected origins fit a box 200 pixels high whose top is at 12, with halves rounded down. For
// the 200 x 133 landscape, left is (250 - 200) / 2 = 25 and top is 12 + (200 - 133) / 2 = 45.
INSTANTIATE_TEST_SUITE_P(Thumbnails, PictureTest,
                         ::testing::Values(PictureCase{"landscape", 250, 200, 133, {25, 45}},
                                           PictureCase{"portrait", 250, 133, 200, {58, 12}},
                                           PictureCase{
                                               "square_narrowest_cell", 216, 200, 200, {8, 12}},
                                           PictureCase{"tiny", 250, 1, 1, {124, 111}}),
                         [](const auto& info) { return std::string(info.param.name); });

// Name lines measured at ten pixels a character: a 216-wide cell has room for
// 207 pixels (four on each side and the shadow's pixel), so 20 characters.
struct NameLineCase {
    const char* name;
    std::string text;
    int cellWidth;
    std::string expected;
};

std::string Repeat(const std::string& unit, int count) {
    std::string s;
    for (int i = 0; i < count; ++i)
        s += unit;
    return s;
}

class NameLineTest : public ::testing::TestWithParam<NameLineCase> {};

TEST_P(NameLineTest, LongNamesEndWithAnEllipsisInsideTheCell) {
    const NameLineCase& c = GetParam();
    // Stands in for real font measuring. UTF-8 continuation bytes are skipped, so 写, three bytes
    // long, counts as one character and measures 10 pixels.
    const auto width = [](const CString& text) {
        int characters = 0;
        for (int i = 0; i < text.GetLength(); ++i)
            characters += (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        return characters * 10;
    };
    const CString fitted = FitNameLine(c.text.c_str(), c.cellWidth, width);
    EXPECT_EQ(std::string(fitted.GetString()), c.expected);
}

// Three bytes but one character, so it takes 10 pixels of the line like any other.
const std::string kEllipsis = "\xE2\x80\xA6";

// Twenty-one letters need 210 pixels, over the 207 available, so 19 letters and the ellipsis
// remain at 200. A 431-wide cell has 422 pixels, room for 41 letters and the ellipsis. The
// extension gets no special treatment and is cut off with the rest.
INSTANTIATE_TEST_SUITE_P(
    Names, NameLineTest,
    ::testing::Values(
        NameLineCase{"short", "IMG_0001.jpg", 216, "IMG_0001.jpg"},
        NameLineCase{"exactly_fits", Repeat("a", 20), 216, Repeat("a", 20)},
        NameLineCase{"one_too_many", Repeat("a", 21), 216, Repeat("a", 19) + kEllipsis},
        NameLineCase{"japanese_cut_between_characters", Repeat("写", 40) + ".jpg", 216,
                     Repeat("写", 19) + kEllipsis},
        NameLineCase{"wider_cell_keeps_more", Repeat("b", 80), 431, Repeat("b", 41) + kEllipsis},
        NameLineCase{"longest_name", Repeat("c", 251) + ".jpg", 250, Repeat("c", 23) + kEllipsis}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WheelTest, HundredPixelsPerNotchWithinTheRange) {
    // 120 is one wheel notch. A negative delta scrolls down, which raises the position; results
    // outside 0 to the maximum are clamped, so 950 + 100 becomes 1000.
    EXPECT_EQ(WheelScrollPosition(300, -120, 1000), 400);
    EXPECT_EQ(WheelScrollPosition(300, 120, 1000), 200);
    EXPECT_EQ(WheelScrollPosition(950, -120, 1000), 1000);
    EXPECT_EQ(WheelScrollPosition(50, 120, 1000), 0);
    EXPECT_EQ(WheelScrollPosition(0, 0, 1000), 0); // zero counts as "up"
}

struct LinkCase {
    const char* name;
    // This array and rowTops are indexed up to kLinkCount, so both must grow if that constant
    // does.
    bool shown[3];
    int rowTops[3]; // -1: not shown
};

class LinkTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(LinkTest, ShownLinksStackFrom124) {
    const LinkCase& c = GetParam();
    LinkInput inputs[kLinkCount];
    for (int i = 0; i < kLinkCount; ++i)
        inputs[i] = LinkInput{c.shown[i], SIZE{120, 24}};
    LinkPlacement out[kLinkCount];
    // 32 x 32 icons, an 800-pixel client and a 600-pixel invitation: x0 = 100 + 64.
    PlaceLinks(inputs, SIZE{32, 32}, 800, 600, out);
    for (int i = 0; i < kLinkCount; ++i) {
        if (c.rowTops[i] < 0) {
            // A hidden link must come back with a zero rectangle, which contains no point. Its
            // origins are left unchecked.
            EXPECT_PRED2(SameRect, out[i].rect, (RECT{0, 0, 0, 0})) << i;
            continue;
        }
        // The text starts 64 pixels right of the icon, and the rectangle covers both. Its height
        // is the larger of icon and text, here 32 against 24.
        EXPECT_PRED2(SameRect, out[i].rect,
                     (RECT{164, c.rowTops[i], 164 + 64 + 120, c.rowTops[i] + 32}))
            << i;
        EXPECT_EQ(out[i].textOrigin.x, 164 + 64);
        EXPECT_EQ(out[i].textOrigin.y, c.rowTops[i] + 4); // (32 - 24) / 2
        EXPECT_EQ(out[i].iconOrigin.x, 164);
        EXPECT_EQ(out[i].iconOrigin.y, c.rowTops[i]);
    }
}

// Rows are 50 pixels apart, and a hidden link leaves no gap: without the second link, the third
// moves up from 224 to 174.
INSTANTIATE_TEST_SUITE_P(
    Rows, LinkTest,
    ::testing::Values(LinkCase{"all_three", {true, true, true}, {124, 174, 224}},
                      LinkCase{"no_last_folder", {true, true, false}, {124, 174, -1}},
                      LinkCase{"no_documents_folder", {true, false, true}, {124, -1, 174}},
                      LinkCase{"none", {false, false, false}, {-1, -1, -1}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(LinkTest, TallTextSetsTheRowHeightAndCentresTheIcon) {
    LinkInput inputs[kLinkCount] = {{true, SIZE{90, 40}}, {}, {}};
    LinkPlacement out[kLinkCount];
    PlaceLinks(inputs, SIZE{32, 32}, 400, 400, out);
    // The 40-pixel text is taller than the icon, so the row runs from 124 to 164 and the icon
    // moves down by (40 - 32) / 2 = 4.
    EXPECT_PRED2(SameRect, out[0].rect, (RECT{64, 124, 64 + 64 + 90, 164}));
    EXPECT_EQ(out[0].textOrigin.y, 124);
    EXPECT_EQ(out[0].iconOrigin.y, 128);
    // Without icons the text starts at x0 itself.
    PlaceLinks(inputs, SIZE{0, 0}, 400, 300, out);
    // (400 - 300) / 2 = 50, with nothing added for icons of zero width.
    EXPECT_EQ(out[0].rect.left, 50);
    EXPECT_EQ(out[0].textOrigin.x, 50);
}

} // namespace

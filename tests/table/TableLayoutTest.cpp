// Layout, scroll bars, visible ranges, hit-test geometry and the pure text and
// box geometry, all from tables of cases.
#include "TableTestSupport.h"
#include "table/WyvTableGeometry.h"

#include "WinGdi.h"

namespace {

// Five data columns of 100 and rows of 20 below a header row of 20, with a
// header column of 50; scroll bars 16 thick.
class Layout : public ::testing::Test {
protected:
    // Redraw is off while the sizes are set, so the layout is judged after SetRedraw(TRUE). The
    // font height of -12 also fixes the default column width at 108, which the header column test
    // relies on.
    TestTable& Make(int rows, int windowWidth, int windowHeight) {
        tables.push_back(std::make_unique<TestTable>());
        TestTable& t = *tables.back();
        t.SetWindowSize(windowWidth, windowHeight);
        t.SetScrollBarSize(16, 16);
        t.Build(rows, 5, -12);
        t.SetRedraw(FALSE);
        t.SetColumnWidth(0, 50);
        for (int c = 1; c <= 5; ++c)
            t.SetColumnWidth(c, 100);
        for (int r = 0; r <= rows; ++r)
            t.SetRowHeight(r, 20);
        t.SetRedraw(TRUE);
        return t;
    }
    // Holding pointers keeps the returned references valid when a test makes a second table and
    // the vector grows.
    std::vector<std::unique_ptr<TestTable>> tables;
};

TEST_F(Layout, ExactFitNeedsNoBarsAndOnePixelMoreBringsThem) {
    TestTable& t = Make(4, 550, 100); // 50 + 500 wide, 20 + 80 high
    EXPECT_EQ(t.GetTotalWidth(), 500);
    EXPECT_EQ(t.GetTotalHeight(), 80);
    EXPECT_EQ(t.GetViewWidth(), 500);
    EXPECT_EQ(t.GetViewHeight(), 80);

    // 501 no longer fits into 500, so the horizontal bar takes 16 from the height. The rows need
    // 80 and have 64 left, so the vertical bar appears and takes 16 from the width.
    t.SetColumnWidth(5, 101); // horizontal bar; it leaves too little height: vertical too
    EXPECT_EQ(t.GetViewHeight(), 80 - 16);
    EXPECT_EQ(t.GetViewWidth(), 500 - 16);

    // Three rows need 60, which still fits into the 64 left above the horizontal bar.
    TestTable& u = Make(3, 550, 100); // 60 high: the horizontal bar alone leaves room
    u.SetColumnWidth(5, 101);
    EXPECT_EQ(u.GetViewHeight(), 80 - 16);
    EXPECT_EQ(u.GetViewWidth(), 500);
}

// In a window of 300 the limit is 200, so 400 is cut and 150 is kept. In a window of 120 two
// thirds would be 80, less than the default width, so 108 wins.
TEST_F(Layout, HeaderColumnIsCutBackToTwoThirdsButNotBelowTheDefault) {
    struct Case {
        int headerWidth, windowWidth, expected;
    };
    for (Case c : {Case{400, 300, 200}, Case{400, 120, 108}, Case{150, 300, 150}}) {
        TestTable& t = Make(2, c.windowWidth, 200);
        t.SetColumnWidth(0, c.headerWidth);
        EXPECT_EQ(t.GetColumnWidth(0), c.expected) << c.headerWidth << " in " << c.windowWidth;
    }
}

// ColumnFromX, RowFromY and GetColumnX work in content coordinates and ignore scrolling;
// GetCellRect gives window coordinates with the scroll position taken off. Mixing the two would be
// wrong by 8 across and 20 down here.
TEST_F(Layout, ContentGeometryWithScrollingAndAHiddenHeaderColumn) {
    TestTable& t = Make(50, 300, 200);
    t.SetColumnWidth(3, 40);
    // Physical column 2 is shown first, so it starts at 50 and column 1 at 150. With column 3
    // narrowed to 40 the content ends at 490.
    t.SetColumnOrder(std::vector<int>{2, 1, 3, 4, 5}.data());
    t.Scroll(SB_HORZ, SB_LINERIGHT);
    t.Scroll(SB_VERT, SB_LINEDOWN);
    ASSERT_EQ(t.GetScrollX(), 8);
    ASSERT_EQ(t.GetScrollY(), 20);

    struct Case {
        const char* name;
        int x;
        int column;
    };
    const Case columns[] = {{"header column", 10, 0},      {"first data column", 50, D(1)},
                            {"its last pixel", 149, D(1)}, {"second", 150, D(2)},
                            {"narrow third", 250, D(3)},   {"past the end", 490, -1},
                            {"negative", -1, -1}};
    for (const Case& c : columns)
        EXPECT_EQ(t.ColumnFromX(c.x), c.column) << c.name;
    EXPECT_EQ(t.GetColumnX(2), 50);
    EXPECT_EQ(t.GetColumnX(1), 150);
    EXPECT_EQ(t.RowFromY(19), 0);
    EXPECT_EQ(t.RowFromY(20), D(1));
    EXPECT_EQ(t.RowFromY(20 + 50 * 20), -1);

    RECT rc = t.GetCellRect(2, 1); // position 2, row 2
    EXPECT_EQ(rc.left, 150 - 8);
    EXPECT_EQ(rc.top, 40 - 20);
    EXPECT_EQ(rc.right, 250 - 8);
    rc = t.GetCellRect(D(3), 0); // the header column does not scroll sideways
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.right, 50);
    EXPECT_EQ(rc.top, 60 - 20);
    // Column -1 stands for the whole row, which ends where the vertical scroll bar begins.
    rc = t.GetCellRect(0, -1); // the whole header row
    EXPECT_EQ(rc.left, 0);
    EXPECT_EQ(rc.right, 300 - 16);
    EXPECT_EQ(rc.bottom, 20);

    // Hiding the header column moves the data columns 50 to the left, and its own cells get an
    // empty rectangle.
    t.ShowHeaderColumn(FALSE);
    EXPECT_EQ(t.ColumnFromX(0), D(1));
    EXPECT_EQ(t.GetColumnX(2), 0);
    rc = t.GetCellRect(1, 0);
    EXPECT_TRUE(rc.left == 0 && rc.right == 0 && rc.top == 0 && rc.bottom == 0);
}

TEST_F(Layout, VisibleRangeFollowsTheScrollPosition) {
    TestTable& t = Make(100, 350, 220); // view 300 - 16 = 284 wide, 200 - 16 = 184 high
    EXPECT_EQ(t.GetFirstVisibleColumn(), 1);
    EXPECT_EQ(t.GetLastVisibleColumn(), 3);
    EXPECT_EQ(t.GetFirstVisibleRow(), 1);
    // 184 pixels hold nine rows of 20 and part of a tenth, and a partly visible row counts. In the
    // same way 284 pixels reach into column 3.
    EXPECT_EQ(t.GetLastVisibleRow(), 10);
    t.SetSimulatedTrackPos(1000);
    t.Scroll(SB_VERT, SB_THUMBTRACK);
    EXPECT_EQ(t.GetScrollY(), 1000);
    EXPECT_EQ(t.GetFirstVisibleRow(), 51);
    EXPECT_EQ(t.GetLastVisibleRow(), 60);
    t.Scroll(SB_VERT, SB_BOTTOM); // the range maximum is the total itself
    // The end position is 1817, one more than the 1816 that would put the last row flush with the
    // bottom.
    EXPECT_EQ(t.GetScrollY(), 2000 - 184 + 1);
    EXPECT_EQ(t.GetLastVisibleRow(), 100);
    t.Scroll(SB_HORZ, SB_PAGERIGHT);
    // A page is two thirds of the view, rounded down: 189 of 284.
    EXPECT_EQ(t.GetScrollX(), (2 * 284) / 3);
    t.Scroll(SB_HORZ, SB_LEFT);
    EXPECT_EQ(t.GetScrollX(), 0);
    t.Scroll(SB_HORZ, SB_ENDSCROLL);
    EXPECT_EQ(t.GetScrollX(), 0);
}

// The sign picks the direction and zero counts as down. Row 2 is 50 high, so the steps go from 0
// to 20 and then 70, the tops of the rows, and back the same way until 0 holds.
TEST_F(Layout, TheWheelMovesOneRowWhateverTheDelta) {
    TestTable& t = Make(100, 350, 220);
    t.SetRowHeight(2, 50);
    t.WheelScroll(-1200);
    EXPECT_EQ(t.GetScrollY(), 20);
    t.WheelScroll(0);
    EXPECT_EQ(t.GetScrollY(), 70);
    t.WheelScroll(120);
    EXPECT_EQ(t.GetScrollY(), 20);
    t.WheelScroll(1200);
    EXPECT_EQ(t.GetScrollY(), 0);
    t.WheelScroll(1);
    EXPECT_EQ(t.GetScrollY(), 0);
}

TEST_F(Layout, EnsureVisibleScrollsTheLeastAndAlignsTallRowsAtTheTop) {
    TestTable& t = Make(100, 350, 220);
    t.EnsureVisible(D(20), -1);
    // Row 20 ends at 400, so 216 just brings its bottom edge into a view of 184. Row 5 lies above
    // that position, so its top, 80, is used instead.
    EXPECT_EQ(t.GetScrollY(), 20 * 20 - 184);
    t.EnsureVisible(D(5), -1);
    EXPECT_EQ(t.GetScrollY(), 4 * 20);
    t.SetRowHeight(30, 500);
    t.EnsureVisible(30, -1);
    // At 500 high, row 30 cannot fit into 184, so its top edge is aligned.
    EXPECT_EQ(t.GetScrollY(), 29 * 20);
    // -1 leaves that direction alone: here just the columns scroll, until column 5 ends at the
    // right edge.
    t.EnsureVisible(-1, 5);
    EXPECT_EQ(t.GetScrollX(), 500 - 284);
}

// In format the lowest four bits place the text, the next four the image and the next four the
// box, with two bits across and two down in each group. 0x00A is 2 and 2, right and bottom.
// Without WYVTF_ALIGN the text bits are ignored in favour of the defaults. An image or box on the
// text's side moves it by 16 + 4 = 20, once even when both are there.
TEST(TableGeometry, TextOrigins) {
    const RECT r{10, 20, 110, 40};
    CWyvTableColumn imageColumn;
    int fake = 0;
    imageColumn.imageList = reinterpret_cast<HIMAGELIST>(&fake);
    imageColumn.imageWidth = 16;
    struct Case {
        const char* name;
        BYTE flags;
        DWORD format;
        int defaultH, defaultV;
        int imageAlign; // -1: no image list
        LONG x, y;
        UINT align;
    };
    const Case cases[] = {
        {"defaults", 0, 0x444, WYVTA_LEFT, WYVTA_VCENTER, -1, 10 + 4, 20 + 4 + 1, TA_LEFT},
        {"own centre top", WYVTF_ALIGN, 0x001, 0, 1, -1, 60, 21, TA_CENTER},
        {"own right bottom", WYVTF_ALIGN, 0x00A, 0, 1, -1, 110 - 4, 40 - 12 - 1, TA_RIGHT},
        {"default right", 0, 0x000, WYVTA_RIGHT, WYVTA_TOP, -1, 106, 21, TA_RIGHT},
        {"image left", 0, 0x444, 0, 1, WYVTA_LEFT, 10 + 4 + 20, 25, TA_LEFT},
        {"image right, centred text", 0, 0, WYVTA_CENTER, 1, WYVTA_RIGHT, 10 + (100 - 20) / 2, 25,
         TA_CENTER},
        {"left box", WYVTF_CHECKBOX, 0x444, 0, 1, -1, 10 + 4 + 20, 25, TA_LEFT},
        {"left box beats a narrow image", WYVTF_CHECKBOX, 0x044, 0, 1, WYVTA_LEFT, 10 + 4 + 20, 25,
         TA_LEFT},
        {"right box", WYVTF_CHECKBOX | WYVTF_ALIGN, 0x202, 0, 1, -1, 110 - 20 - 4, 21, TA_RIGHT},
    };
    for (const Case& c : cases) {
        WYVTABLE_FORMAT f;
        f.flags = c.flags;
        f.format = c.format;
        // imageColumn is shared by the cases, so its alignment is written anew each time.
        imageColumn.m_format.SetField(WYVTS_IMAGE_H, c.imageAlign < 0 ? 0 : c.imageAlign);
        WYVTABLE_TEXTORIGIN o = TextOrigin(f, r, 12, 4, c.defaultH, c.defaultV,
                                           c.imageAlign < 0 ? nullptr : &imageColumn);
        EXPECT_EQ(o.pt.x, c.x) << c.name;
        EXPECT_EQ(o.pt.y, c.y) << c.name;
        EXPECT_EQ(o.align, c.align) << c.name;
    }
}

TEST(TableGeometry, CheckBoxRectangles) {
    // The odd size, 41 by 29, exposes the rounding: 25 and 13 pixels are left over beside the box,
    // halved to 12 and 6, then moved on by 1.
    const RECT r{10, 20, 51, 49};
    struct Case {
        int h, v;
        LONG left, top;
    };
    for (Case c : {Case{0, 0, 12, 22}, Case{1, 1, 10 + 25 / 2 + 1, 20 + 13 / 2 + 1},
                   Case{2, 2, 51 - 17, 49 - 17}}) {
        WYVTABLE_FORMAT f;
        f.SetField(WYVTS_CHECK_H, c.h);
        f.SetField(WYVTS_CHECK_V, c.v);
        RECT box = CheckBoxRect(f, r);
        EXPECT_EQ(box.left, c.left) << c.h;
        EXPECT_EQ(box.top, c.top) << c.v;
        EXPECT_EQ(box.right - box.left, 16);
        EXPECT_EQ(box.bottom - box.top, 16);
    }
}

// A channel up to 240 rises by 20 and stops at 255; a higher one falls by 20, so 240 becomes 255
// but 241 becomes 221. ShadeColor subtracts and stops at 0.
TEST(TableGeometry, HotColourAndShades) {
    struct Case {
        COLORREF in, out;
    };
    for (Case c :
         {Case{RGB(0, 235, 236), RGB(20, 255, 255)}, Case{RGB(240, 241, 255), RGB(255, 221, 235)},
          Case{RGB(212, 208, 200), RGB(232, 228, 220)}})
        EXPECT_EQ(HotColor(c.in), c.out) << std::hex << c.in;
    EXPECT_EQ(ShadeColor(RGB(212, 10, 15), 15), RGB(197, 0, 0));
}

TEST(TableGeometry, FittingNeeds) {
    CWyvTableColumn column;
    int fake = 0;
    column.imageList = reinterpret_cast<HIMAGELIST>(&fake);
    column.imageWidth = 16;
    column.imageHeight = 16;
    WYVTABLE_FORMAT box;
    box.flags = WYVTF_CHECKBOX;
    WYVTABLE_FORMAT plain;
    column.m_format.SetField(WYVTS_IMAGE_H, WYVTA_LEFT);
    EXPECT_EQ(CellWidthNeed(40, plain, column), 40 + 17 + 1);
    EXPECT_EQ(CellWidthNeed(0, plain, column), 16 + 1);
    // A box and an image beside the text share one strip as wide as the larger of the two, not the
    // sum.
    EXPECT_EQ(CellWidthNeed(40, box, column), 40 + 18 + 1); // max(17, 17) + 1
    column.m_format.SetField(WYVTS_IMAGE_H, WYVTA_CENTER);
    // A centred image lies in the same space as the text, so the wider of 8 and 16 counts.
    EXPECT_EQ(CellWidthNeed(8, plain, column), 16 + 1);
    column.m_format.SetField(WYVTS_IMAGE_V, WYVTA_TOP);
    box.SetField(WYVTS_CHECK_V, WYVTA_BOTTOM);
    // Image at the top and box at the bottom are stacked, so their heights add up and outweigh the
    // text height of 12.
    EXPECT_EQ(CellHeightNeed(12, box, column), 16 + 17 + 3);
    column.imageList = nullptr;
    EXPECT_EQ(CellHeightNeed(12, plain, column), 15);
}

} // namespace

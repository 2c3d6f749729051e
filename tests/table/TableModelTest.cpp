// Building the table, index conversion, rows, texts, sizes, order and formats.
#include "TableTestSupport.h"

#include <algorithm>

namespace {

// The counts include the header row and column, so an empty table has one row and eight columns.
// AddRow returns the new row's display position, marked by the high bit: 0x80000001 is position 1.
TEST(TableBuild, EmptyTableThenRowsGetDisplayPositions) {
    TestTable t;
    t.Build(0, 7);
    EXPECT_EQ(t.GetRowCount(), 1u);
    EXPECT_EQ(t.GetColumnCount(), 8u);
    EXPECT_EQ(t.AddRow(), static_cast<int>(0x80000001));
    EXPECT_EQ(t.AddRow(), static_cast<int>(0x80000002));
    EXPECT_EQ(t.GetRowCount(), 3u);
    EXPECT_STREQ(t.GetItemText(D(2), 7), "");
}

// A row is one and a half times the font height without its sign, rounded down and at least 1: 13
// gives 19. A column is six such rows wide: 6 * 19 = 114.
TEST(TableBuild, DefaultSizesFollowTheFontHeight) {
    struct Case {
        int fontHeight, rowHeight, columnWidth;
    };
    for (Case c : {Case{-12, 18, 108}, Case{12, 18, 108}, Case{-13, 19, 114}, Case{0, 1, 6}}) {
        TestTable t;
        t.Build(2, 2, c.fontHeight);
        EXPECT_EQ(t.GetDefRowHeight(), c.rowHeight) << c.fontHeight;
        EXPECT_EQ(t.GetDefColumnWidth(), c.columnWidth) << c.fontHeight;
        EXPECT_EQ(t.GetRowHeight(1), c.rowHeight);
        EXPECT_EQ(t.GetColumnWidth(2), c.columnWidth);
    }
}

TEST(TableBuild, AddRowWithoutColumnsChangesNothing) {
    TestTable t;
    EXPECT_EQ(t.AddRow(), -1);
    EXPECT_EQ(t.GetRowCount(), 0u);
}

// Rows {0,1,2,3} shown in the order [0,3,1,2].
class ReorderedRows : public ::testing::Test {
protected:
    // Puts physical row 3 at position 1, row 1 at position 2 and row 2 at position 3, so that
    // mixing up the two kinds of index shows. The order is written directly, and TouchRows follows
    // to tell the table.
    void SetUp() override {
        t.Build(3, 2);
        t.RowOrder() = {0, 3, 1, 2};
        t.TouchRows();
    }
    TestTable t;
};

// An index with the high bit set is a display position, a plain one is physical; -1 means none
// although its high bit is set too. The header row keeps the form it came in: 0 stays 0 and D(0)
// stays D(0). An index equal to the count is already out of range.
TEST_F(ReorderedRows, ConversionBetweenPhysicalAndDisplayForms) {
    struct Case {
        const char* name;
        int in, physical, display;
    };
    const Case cases[] = {
        {"none", -1, -1, -1},
        {"header as 0", 0, 0, 0},
        {"header as position 0", D(0), 0, D(0)},
        {"physical 1 shown third", 1, 1, D(2)},
        {"physical 3 shown second", 3, 3, D(1)},
        {"position 1 holds physical 3", D(1), 3, D(1)},
        {"position 3 holds physical 2", D(3), 2, D(3)},
        {"position equal to the count", D(4), -1, -1},
        {"physical equal to the count", 4, -1, -1},
        {"large physical", 0x7FFFFFFF, -1, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(t.ToPhysicalRow(c.in), c.physical) << c.name;
        EXPECT_EQ(t.ToDisplayRow(c.in), c.display) << c.name;
    }
}

TEST_F(ReorderedRows, DeletingARowShiftsHigherPhysicalIndexes) {
    t.SelectRow(3, FALSE, FALSE);
    t.SetFocusCell(3, 1);
    t.SetItemText(3, 1, "three");
    t.DeleteRow(2);
    // Removing 2 from 0, 3, 1, 2 leaves 0, 3, 1, and the physical rows above the deleted one move
    // down by one: 0, 2, 1.
    EXPECT_EQ(t.RowOrder(), (std::vector<DWORD>{0, 2, 1}));
    EXPECT_EQ(t.GetRowCount(), 3u);
    EXPECT_EQ(t.GetSelectedCount(), 1);
    // The focus and selection stay on the row that was physical 3, now 2.
    EXPECT_EQ(t.GetFocusRow(), 2);
    EXPECT_TRUE(t.IsRowSelected(2));
    EXPECT_STREQ(t.GetItemText(2, 1), "three");
}

TEST_F(ReorderedRows, DeletingTheFocusRowClearsFocusAndSelectionCount) {
    t.SelectRow(D(1), FALSE, FALSE);
    t.SetFocusCell(D(1), 2);
    t.ClearRecords();
    t.DeleteRow(D(1));
    EXPECT_EQ(t.GetFocusRow(), -1);
    EXPECT_EQ(t.GetFocusColumn(), -1);
    EXPECT_EQ(t.GetSelectedCount(), 0);
    // At least one full repaint is asked for; the exact number is left open.
    EXPECT_GE(t.wholeInvalidations, 1);
    // Position 1 held physical row 3, the highest, so no other number changes.
    EXPECT_EQ(t.RowOrder(), (std::vector<DWORD>{0, 1, 2}));
}

// Deleting is strict: an index that names no data row raises an exception and leaves the rows as
// they were.
TEST_F(ReorderedRows, DeletingNoRowOrTheHeaderRowRaises) {
    EXPECT_THROW(t.DeleteRow(-1), CInvalidArgException);
    EXPECT_THROW(t.DeleteRow(4), CInvalidArgException);
    EXPECT_THROW(t.DeleteRow(D(4)), CInvalidArgException);
    EXPECT_THROW(t.DeleteRow(0), CInvalidArgException);
    EXPECT_EQ(t.GetRowCount(), 4u);
}

// The rows deleted include neighbours, 2 and 3, and the last one, 6, where a loop that ignores
// shifting indexes would go wrong.
TEST(TableRows, DeleteSelectedRowsKeepsTheOthersInOrder) {
    TestTable t;
    t.Build(6, 1);
    t.m_bMultiSelect = TRUE;
    for (int r = 1; r <= 6; ++r)
        t.SetItemText(r, 1, std::to_string(r).c_str());
    for (int r : {2, 3, 6})
        t.SelectRow(r, TRUE, FALSE);
    t.ClearRecords();
    t.DeleteSelectedRows();
    EXPECT_EQ(t.ColumnTexts(1), (std::vector<std::string>{"1", "4", "5"}));
    EXPECT_EQ(t.GetSelectedCount(), 0);
    // A call from code sends no notice, unlike the Delete key, after which the owner hears of the
    // deletion.
    EXPECT_TRUE(t.notices.empty());
    EXPECT_TRUE(t.GetRedraw());
}

TEST(TableTexts, OnlyDataCellsHoldTexts) {
    TestTable t;
    t.Build(2, 2);
    struct Case {
        const char* name;
        int row, col;
    };
    const Case headerCells[] = {{"header row", 0, 1},       {"header row by position", D(0), 1},
                                {"header column", 1, 0},    {"header column by position", 1, D(0)},
                                {"no row", -1, 1},          {"no column", 1, -1},
                                {"row out of range", 3, 1}, {"column out of range", 1, D(3)}};
    for (const Case& c : headerCells) {
        // Writing to a header cell or a missing cell is ignored without an exception, and reading
        // it gives null, not an empty text.
        t.SetItemText(c.row, c.col, "x");
        EXPECT_EQ(t.GetItemText(c.row, c.col), nullptr) << c.name;
    }
    // A null text is stored as an empty one, so a data cell still reads as a string.
    t.SetItemText(D(2), D(2), nullptr);
    EXPECT_STREQ(t.GetItemText(2, 2), "");
    t.SetItemText(1, 1, "42", WYVTV_INT);
    EXPECT_EQ(t.GetCell(1, 1)->type, WYVTV_INT);
    // 7 is not a known value type and falls back to plain text.
    t.SetItemText(1, 1, "x", 7);
    EXPECT_EQ(t.GetCell(1, 1)->type, WYVTV_TEXT);
}

TEST(TableTexts, RowDataIncludingTheHeaderRow) {
    TestTable t;
    t.Build(2, 1);
    t.SetRowData(0, 5);
    t.SetRowData(D(2), 7);
    // Row 9 does not exist: the write is dropped and the read below gives 0. The header row, by
    // contrast, does carry data.
    t.SetRowData(9, 1);
    EXPECT_EQ(t.GetRowData(0), 5u);
    EXPECT_EQ(t.GetRowData(2), 7u);
    EXPECT_EQ(t.GetRowData(9), 0u);
    EXPECT_EQ(t.GetRowData(-1), 0u);
}

TEST(TableSizes, WidthsAndHeightsKeepAtLeastOnePixel) {
    TestTable t;
    t.Build(2, 3);
    t.SetColumnWidth(2, 0);
    EXPECT_EQ(t.GetColumnWidth(2), 1);
    t.SetRowHeight(D(1), -5);
    EXPECT_EQ(t.GetRowHeight(1), 1);
    t.ShowHeaderColumn(FALSE);
    // Hiding gives a width of 0, below the minimum of 1 that setting a width keeps; showing the
    // column again brings back its earlier 108.
    EXPECT_EQ(t.GetColumnWidth(0), 0);
    EXPECT_FALSE(t.IsColumnVisible(0));
    t.ShowHeaderColumn(TRUE);
    EXPECT_EQ(t.GetColumnWidth(0), 108);
    EXPECT_EQ(t.GetColumnWidth(-1), 0);
    EXPECT_EQ(t.GetColumnWidth(4), 0);
    // Setters raise an exception for a missing row or column, whereas the getters above answer 0.
    EXPECT_THROW(t.SetColumnWidth(-1, 10), CInvalidArgException);
    EXPECT_THROW(t.SetColumnWidth(4, 10), CInvalidArgException);
    EXPECT_THROW(t.SetRowHeight(D(3), 10), CInvalidArgException);
    EXPECT_THROW(t.SetColumnHeader(-1, "x", 0, 0, 0), CInvalidArgException);
    // Without InitTable's columns there is no header column to hide, so even column 0 is invalid.
    TestTable empty;
    EXPECT_THROW(empty.ShowHeaderColumn(FALSE), CInvalidArgException);
}

TEST(TableOrder, ColumnOrderRoundTripAndDamagedArrays) {
    TestTable t;
    t.Build(1, 4);
    // The array lists the data columns from left to right by physical number, without the header
    // column.
    const int order[] = {3, 1, 4, 2};
    EXPECT_TRUE(t.SetColumnOrder(order));
    int read[4] = {};
    t.GetColumnOrder(read);
    EXPECT_TRUE(std::equal(read, read + 4, order));
    EXPECT_EQ(t.ToPhysicalColumn(D(1)), 3);

    struct Case {
        const char* name;
        int order[4];
    };
    const Case damaged[] = {{"repeated column", {1, 1, 2, 3}},
                            {"header column", {0, 1, 2, 3}},
                            {"out of range", {1, 2, 3, 5}},
                            {"negative", {-1, 2, 3, 4}}};
    // A damaged array is refused as a whole: the order set before must survive, with no part of
    // the new one taken over.
    for (const Case& c : damaged) {
        EXPECT_FALSE(t.SetColumnOrder(c.order)) << c.name;
        t.GetColumnOrder(read);
        EXPECT_TRUE(std::equal(read, read + 4, order)) << c.name;
    }
}

TEST(TableFormats, HeaderAlignmentColoursAndImages) {
    TestTable t;
    t.Build(2, 3);
    t.SetColumnHeader(2, "名前", WYVTA_CENTER, WYVTA_BOTTOM, 50);
    const CWyvTableColumn* column = t.GetColumn(2);
    EXPECT_EQ(column->header.text, "名前");
    EXPECT_EQ(column->header.m_format.flags & WYVTF_ALIGN, WYVTF_ALIGN);
    // Centre is 1 in the lower two bits and bottom is 2 in the next two: 1 + 2 * 4 = 9.
    EXPECT_EQ(column->header.m_format.format & 0xF, 0x9u);
    EXPECT_EQ(t.GetColumnWidth(2), 50);
    // A width of 0 means keep the present one, so the title can change alone.
    t.SetColumnHeader(2, "x", 0, 0, 0);
    EXPECT_EQ(t.GetColumnWidth(2), 50);

    t.SetColumnBkColor(3, RGB(200, 200, 255));
    EXPECT_EQ(t.GetColumn(3)->m_format.flags & WYVTF_BKCOLOR, WYVTF_BKCOLOR);
    EXPECT_EQ(t.GetColumn(3)->m_format.bkColor, RGB(200, 200, 255));
    // -1 takes the colour away by clearing the flag; the table then has no column colour to use.
    t.SetColumnBkColor(3, static_cast<COLORREF>(-1));
    EXPECT_EQ(t.GetColumn(3)->m_format.flags & WYVTF_BKCOLOR, 0);

    t.SetRowBkColor(D(2), RGB(1, 2, 3));
    // The row colour is written into the row's cells, so it is checked cell by cell.
    for (int c = 1; c <= 3; ++c)
        EXPECT_EQ(t.GetCell(2, c)->m_format.bkColor, RGB(1, 2, 3));
    t.SetColumnAlign(0, 2, 2); // header column: ignored
    EXPECT_EQ(t.GetColumn(0)->m_format.flags, 0);

    int fakeList = 0;
    auto list = reinterpret_cast<HIMAGELIST>(&fakeList);
    t.SetColumnImageList(1, list, WYVTA_RIGHT, WYVTA_TOP);
    EXPECT_EQ(t.GetColumn(1)->imageWidth, 16);
    EXPECT_EQ(t.GetColumn(1)->imageHeight, 12);
    // Right is 2 and top is 0 in the image's four bits, which gives 0x20.
    EXPECT_EQ(t.GetColumn(1)->m_format.format & 0xF0, 0x20u);
    t.SetCellImage(1, 1, 2);
    EXPECT_EQ(t.GetCell(1, 1)->image, 2);
}

// A new row takes the box, its colour and its alignment from the column, but not the state: the
// checked box in row 1 must not make the new one checked.
TEST(TableFormats, NewRowsInheritTheColumnsCheckBoxes) {
    TestTable t;
    t.Build(1, 3);
    t.SetColumnCheckBox(2, TRUE, WYVTA_CENTER, WYVTA_VCENTER, RGB(255, 0, 0));
    EXPECT_TRUE(t.GetCell(1, 2)->HasCheckBox());
    t.SetCheck(1, 2, 1, FALSE);
    int row = t.AddRow();
    const CWyvTableCell* cell = t.GetCell(row, 2);
    EXPECT_TRUE(cell->HasCheckBox());
    EXPECT_EQ(cell->m_format.flags & WYVTF_CHECKCOLOR, WYVTF_CHECKCOLOR);
    EXPECT_EQ(cell->m_format.checkColor, RGB(255, 0, 0));
    EXPECT_EQ(cell->m_format.Field(WYVTS_CHECK_H), WYVTA_CENTER);
    EXPECT_EQ(cell->m_format.Field(WYVTS_CHECK_V), WYVTA_VCENTER);
    EXPECT_EQ(cell->check, 0);
    EXPECT_FALSE(t.GetCell(row, 1)->HasCheckBox());
    // Switching the box off keeps the state.
    t.SetColumnCheckBox(2, FALSE, 0, 0, static_cast<COLORREF>(-1));
    EXPECT_FALSE(t.GetCell(1, 2)->HasCheckBox());
    // The state outlives the box, so switching the boxes on again can show the old checks.
    EXPECT_EQ(t.GetCell(1, 2)->check, 1);
}

TEST(TableRefresh, InvalidationGrowsTheCellByFourUnlessRedrawIsOff) {
    TestTable t;
    t.Build(3, 3);
    t.ClearRecords();
    t.SetItemText(2, 2, "x");
    // This has to stop the test on failure, because the first element is read next.
    ASSERT_EQ(t.invalidated.size(), 1u);
    RECT cell = t.GetCellRect(2, 2);
    RECT rc = t.invalidated[0];
    EXPECT_EQ(rc.left, cell.left - 4);
    EXPECT_EQ(rc.top, cell.top - 4);
    EXPECT_EQ(rc.right, cell.right + 4);
    EXPECT_EQ(rc.bottom, cell.bottom + 4);

    // With redraw off, changes ask for no repaint; turning it on makes up for them with a single
    // full one.
    t.SetRedraw(FALSE);
    t.ClearRecords();
    t.SetItemText(2, 2, "y");
    t.AddRow();
    EXPECT_TRUE(t.invalidated.empty());
    EXPECT_EQ(t.wholeInvalidations, 0);
    t.SetRedraw(TRUE);
    EXPECT_EQ(t.wholeInvalidations, 1);
}

// A row added at the end need not fit the sorted order, so the table stops claiming to be sorted,
// and -1 says so.
TEST(TableRows, AddRowAfterSortClearsTheSortColumn) {
    TestTable t;
    t.Build(2, 2);
    t.SortByColumn(1);
    EXPECT_EQ(t.GetSortColumn(), 1);
    t.AddRow();
    EXPECT_EQ(t.GetSortColumn(), -1);
}

} // namespace

// Mouse and keyboard gestures, driven by what the messages of a user's actions
// carry: WM_SETCURSOR before each move or press, button downs and ups,
// double-clicks and key downs with the modifier state of the moment.
#include "TableTestSupport.h"

#include <algorithm>

namespace {

// A header column 50 wide, four data columns of 100, a header row and five
// rows of 20: column c spans x 50 + 100 (c - 1) .. 50 + 100 c, row r spans
// y 20 r .. 20 r + 20 (no scrolling).
class Gestures : public ::testing::Test {
protected:
    // Row r gets the letter 'f' - r, so rows 1 to 5 read e, d, c, b, a and an ascending sort has
    // to reverse them. Redraw is off while sizes change, and the records are cleared last so that
    // a test sees just the notices of its own gestures.
    void SetUp() override {
        t.SetWindowSize(600, 400);
        t.Build(5, 4);
        t.SetRedraw(FALSE);
        t.SetColumnWidth(0, 50);
        for (int c = 1; c <= 4; ++c) {
            t.SetColumnWidth(c, 100);
            t.SetColumnHeader(c, ("C" + std::to_string(c)).c_str(), 0, 1, 0);
        }
        for (int r = 0; r <= 5; ++r) {
            t.SetRowHeight(r, 20);
            if (r > 0)
                t.SetItemText(r, 1, std::string(1, static_cast<char>('f' - r)).c_str());
        }
        t.SetRedraw(TRUE);
        t.ClearRecords();
    }
    // Lands 30 pixels into a column 100 wide: in its left half and clear of both resize zones.
    // X(1) is 80 and X(3) is 280. It assumes the original order and widths.
    static int X(int column) { return 50 + 100 * (column - 1) + 30; }
    // The middle of a row, so adding 5 reaches the lower half: Y(4) + 5 is 95 in a row spanning 80
    // to 100.
    static int Y(int row) { return 20 * row + 10; }
    std::vector<UINT> Codes() const {
        std::vector<UINT> codes;
        for (const Notice& n : t.notices)
            codes.push_back(n.code);
        return codes;
    }
    bool Sent(UINT code) const {
        return std::any_of(t.notices.begin(), t.notices.end(),
                           [code](const Notice& n) { return n.code == code; });
    }
    // Lists display positions, not physical rows, hence D(p). The row count includes the header
    // row, so the loop starts at 1 and stops below the count.
    std::vector<int> Selected() const {
        std::vector<int> rows;
        for (int p = 1; p < static_cast<int>(t.GetRowCount()); ++p)
            if (t.IsRowSelected(D(p)))
                rows.push_back(p);
        return rows;
    }
    // Gives the physical numbers of the data columns from left to right; the header column is not
    // part of the order.
    std::vector<int> Columns() const {
        int order[4];
        t.GetColumnOrder(order);
        return std::vector<int>(order, order + 4);
    }
    TestTable t;
};

TEST_F(Gestures, HeaderClicksSortAscendingThenDescending) {
    t.Click(X(1), 10);
    // The click is reported first, with row 0 for the header row, and the owner's answer decides
    // whether the sort follows.
    EXPECT_EQ(t.notices.front(), (Notice{WYVTN_COLHDR_CLICK, 0, D(1), 0}));
    EXPECT_EQ(t.GetSortColumn(), 1);
    EXPECT_TRUE(t.IsSortAscending());
    EXPECT_EQ(t.ColumnTexts(1), (std::vector<std::string>{"a", "b", "c", "d", "e"}));
    t.Click(X(1), 10);
    EXPECT_FALSE(t.IsSortAscending());
    EXPECT_EQ(t.ColumnTexts(1), (std::vector<std::string>{"e", "d", "c", "b", "a"}));
    EXPECT_FALSE(t.HasSimulatedCapture());
    EXPECT_EQ(t.GetSimulatedClip(), nullptr);

    // A nonzero answer to the header click suppresses the sort, so column 1 stays the sort column
    // although column 2 was clicked.
    t.owner = [](TestTable&, const Notice& n) -> LRESULT { return n.code == WYVTN_COLHDR_CLICK; };
    t.Click(X(2), 10);
    EXPECT_EQ(t.GetSortColumn(), 1);
}

TEST_F(Gestures, EightPixelsStillClickNineStartADrag) {
    t.Down(100, 10);
    ASSERT_NE(t.GetSimulatedClip(), nullptr);
    // The cursor is confined to the header row, from the end of the header column at x 50 to the
    // window's right edge at 600.
    EXPECT_EQ(*t.GetSimulatedClip(), (RECT{50, 0, 600, 20}));
    // The distance is measured from the press at 100: 108 is 8 away and still a click, 109 is 9
    // away and a drag.
    t.Move(108, 10);
    EXPECT_FALSE(t.IsDragging());
    t.Up(108, 10);
    EXPECT_EQ(t.GetSortColumn(), 1);

    t.Down(100, 10);
    t.Move(109, 10);
    EXPECT_TRUE(t.IsDragging());
    EXPECT_EQ(t.GetDropPosition(), -1); // still over its own place
    // Cleared between press and release so that the empty list below speaks for the release alone.
    t.ClearRecords();
    t.Up(109, 10);
    EXPECT_TRUE(t.notices.empty()); // neither a click nor a sort
    EXPECT_EQ(Columns(), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FALSE(t.IsDragging());
}

// Drop positions number the gaps: 0 before the first column, 4 after the last. Column 3 spans 250
// to 350 with its middle at 300, so 260 gives gap 2 and 330 gives gap 3. Gap 1, reached at x 170,
// lies right behind column 1 itself and counts as no move, -1.
TEST_F(Gestures, DroppingOnEitherHalfOfAColumn) {
    struct Case {
        const char* name;
        int dropX;
        int dropPosition;
        std::vector<int> order;
    };
    const Case cases[] = {
        {"left half of column 3: before it", 260, 2, {2, 1, 3, 4}},
        {"right half of column 3: after it", 330, 3, {2, 3, 1, 4}},
        {"right half of the last column", 440, 4, {2, 3, 4, 1}},
        {"left half of column 2: its own place", 170, -1, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        TestTable& table = t;
        int reset[] = {1, 2, 3, 4};
        // The order is put back before each case, because the previous drop may have moved column
        // 1 and X(1) must hit it again.
        table.SetColumnOrder(reset);
        table.Down(X(1), 10);
        // Twenty pixels are past the 8-pixel limit, so the drag has begun before the jump to the
        // drop point.
        table.Move(X(1) + 20, 10);
        table.Move(c.dropX, 10);
        EXPECT_EQ(table.GetDropPosition(), c.dropPosition) << c.name;
        table.Up(c.dropX, 10);
        EXPECT_EQ(Columns(), c.order) << c.name;
    }
    // Dragging the last column to the far left puts it first.
    t.Down(X(4), 10);
    t.Move(X(4) - 20, 10);
    t.Move(60, 10);
    EXPECT_EQ(t.GetDropPosition(), 0);
    t.Up(60, 10);
    EXPECT_EQ(Columns(), (std::vector<int>{4, 1, 2, 3}));
}

TEST_F(Gestures, ADragWithoutADragWindowStillMovesTheColumn) {
    // The drop position must not depend on the floating window: x 320 is in the right half of
    // column 3 and still gives gap 3.
    t.SetDragWindowAvailable(FALSE);
    t.Down(X(1), 10);
    t.Move(X(3) + 40, 10);
    EXPECT_EQ(t.GetDropPosition(), 3);
    t.Up(X(3) + 40, 10);
    EXPECT_EQ(Columns(), (std::vector<int>{2, 3, 1, 4}));
}

TEST_F(Gestures, RowHeadersDragToo) {
    t.Down(10, Y(1));
    // Nine pixels down from y 30 is the shortest move that starts a drag, the same limit as for
    // columns.
    t.Move(10, Y(1) + 9);
    EXPECT_TRUE(t.IsDragging());
    t.Move(10, Y(4) + 5); // lower half of row 4: after it
    EXPECT_EQ(t.GetDropPosition(), 4);
    t.Up(10, Y(4) + 5);
    // The list begins with the header row, 0, which keeps its place. Row 1 has moved behind row 4.
    EXPECT_EQ(t.RowsInDisplayOrder(), (std::vector<int>{0, 2, 3, 4, 1, 5}));
    EXPECT_EQ(t.GetSortColumn(), -1);
}

TEST_F(Gestures, BordersResizeDownToOnePixel) {
    // x 150 is the right edge of column 1, which starts at 50. The width follows the cursor as x -
    // 50: 200 gives 150, while 40 would give -10 and is held at 1.
    t.Point(150, 10);
    EXPECT_TRUE(t.OnColumnBorder());
    EXPECT_EQ(t.GetSimulatedCursorShape(), IDC_SIZEWE);
    t.Down(150, 10);
    t.Move(200, 10);
    EXPECT_EQ(t.GetColumnWidth(1), 150);
    t.Move(40, 10); // left of the column's own left edge
    EXPECT_EQ(t.GetColumnWidth(1), 1);
    t.Up(40, 10);
    EXPECT_TRUE(t.notices.empty());

    t.Point(10, 40);
    EXPECT_TRUE(t.OnRowBorder());
    t.Down(10, 40);
    // Row 1 starts at y 20, so a cursor at 75 makes it 55 high.
    t.Move(10, 75);
    EXPECT_EQ(t.GetRowHeight(1), 55);
    t.Up(10, 75);
}

// The zone right of a border reaches 3 pixels, and at least 7 with Ctrl. The wide zone for rows
// goes away once a row is selected, so the same point at y 47 is a border in one case and not in
// the next.
TEST_F(Gestures, ResizeZonesWithCtrlAndFixedColumns) {
    struct Case {
        const char* name;
        BOOL ctrl;
        bool rowSelected;
        int x, y;
        bool columnBorder, rowBorder;
    };
    const Case cases[] = {
        {"3 pixels right of a border", FALSE, false, 153, 10, true, false},
        {"4 pixels right", FALSE, false, 154, 10, false, false},
        {"7 pixels right with Ctrl", TRUE, false, 157, 10, true, false},
        {"row border 7 below with Ctrl", TRUE, false, 10, 47, false, true},
        {"row border 7 below with Ctrl and a selection", TRUE, true, 10, 47, false, false},
        {"header column border", FALSE, false, 52, 10, true, false},
    };
    for (const Case& c : cases) {
        // Selection and keys are set afresh for each case, since both change the answer for the
        // same point.
        t.DeselectAllRows(FALSE);
        if (c.rowSelected)
            t.SelectRow(3, FALSE, FALSE);
        t.SetSimulatedKeys(c.ctrl, FALSE);
        t.Point(c.x, c.y);
        EXPECT_EQ(t.OnColumnBorder() != FALSE, c.columnBorder) << c.name;
        EXPECT_EQ(t.OnRowBorder() != FALSE, c.rowBorder) << c.name;
    }
    t.SetSimulatedKeys(FALSE, FALSE);
    // A border resizes the column on its left. Fixing column 2 therefore disables the border at
    // 250, while the one at 150 still resizes column 1.
    t.SetColumnFixedWidth(2, TRUE);
    t.Point(250, 10);
    EXPECT_FALSE(t.OnColumnBorder());
    t.Point(150, 10); // the border left of the fixed column stays where it is drawn
    EXPECT_TRUE(t.OnColumnBorder());
    EXPECT_EQ(t.GetHitColumn(), D(1));
}

// The clicks build on one another, so their order matters. Shift selects from the row clicked
// first, 2, to row 4; Ctrl then takes row 3 out; a plain click on row 2, one of several selected
// rows, leaves the selection as it is.
TEST_F(Gestures, ShiftAndCtrlSelection) {
    t.m_bMultiSelect = TRUE;
    t.Click(X(2), Y(2));
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    EXPECT_EQ(t.GetFocusRow(), 2);
    t.SetSimulatedKeys(FALSE, TRUE);
    t.Click(X(2), Y(4));
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3, 4}));
    t.SetSimulatedKeys(TRUE, FALSE);
    t.Click(X(1), Y(3));
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
    t.SetSimulatedKeys(FALSE, FALSE);
    t.Click(X(3), Y(2));
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
    t.Click(X(3), Y(5)); // plain click on an unselected row: it alone
    EXPECT_EQ(Selected(), (std::vector<int>{5}));
    t.Click(X(3), Y(5)); // the only selected row: deselected
    EXPECT_TRUE(Selected().empty());
    t.Click(X(1), 300); // below the rows: everything deselected
    EXPECT_TRUE(Selected().empty());
}

TEST_F(Gestures, DraggingOverRowsSelectsTheRange) {
    t.m_bMultiSelect = TRUE;
    // The press selects row 1, and a move with the button held extends the range to the row under
    // the cursor; row 2 is included although no message landed on it.
    t.Down(X(1), Y(1));
    t.Move(X(1), Y(3));
    EXPECT_EQ(t.GetHitRow(), D(3));
    t.Up(X(1), Y(3));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
}

// An owner like the address book: checking a class box clears the row's others.
LRESULT AddressBookOwner(TestTable& table, const Notice& n) {
    // The notice comes before the new state is stored, so the owner can clear the row's three
    // boxes first and the control then writes the clicked one. Returning 0 lets the change go
    // ahead.
    if (n.code == WYVTN_CHECKCHANGING) {
        for (int c = 2; c <= 4; ++c)
            table.SetCheck(n.nRow, c, 0, FALSE);
    }
    return 0;
}

TEST_F(Gestures, AddressBookClickChecksAndUnchecksTheRowsBox) {
    t.m_bMultiSelect = TRUE;
    t.m_nCellMargin = 4;
    for (int c = 2; c <= 4; ++c)
        t.SetColumnCheckBox(c, TRUE, WYVTA_CENTER, WYVTA_VCENTER, static_cast<COLORREF>(-1));
    t.owner = AddressBookOwner;
    t.SetCheck(1, 3, 1, FALSE);
    // x 160 lies inside column 2 but outside its centred box; the click still changes the box as
    // well as the selection.
    t.Click(160, Y(1)); // the TO cell, left of its box
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    EXPECT_EQ(t.GetCheck(1, 2), 1);
    EXPECT_EQ(t.GetCheck(1, 3), 0);
    t.Click(160, Y(1));
    EXPECT_TRUE(Selected().empty());
    // The owner has just cleared this box, yet it ends at 0 and not 1: the new state was settled
    // before the notice went out, not by toggling what the owner left.
    EXPECT_EQ(t.GetCheck(1, 2), 0);
    EXPECT_EQ(t.notices.back(), (Notice{WYVTN_CELL_CLICK, D(1), D(2), 0}));
}

TEST_F(Gestures, DoubleClickingABoxChangesItTwice) {
    t.SetColumnCheckBox(2, TRUE, WYVTA_CENTER, WYVTA_VCENTER, static_cast<COLORREF>(-1));
    // Column 2 starts at 150; 42 is the space beside a 16-pixel box centred in 100, and 8 is half
    // the box.
    const int boxX = 150 + 42 + 8;
    t.Point(boxX, Y(2));
    EXPECT_TRUE(t.IsOnCheckBox());
    EXPECT_TRUE(t.IsSimulatedTimerRunning());
    t.DoubleClick(boxX, Y(2));
    int changes = static_cast<int>(std::count_if(
        t.notices.begin(), t.notices.end(), [](auto& n) { return n.code == WYVTN_CHECKCHANGING; }));
    // The box goes from 0 to 1 and back to 0, which is why the changes are counted and not just
    // the final state.
    EXPECT_EQ(changes, 2);
    EXPECT_EQ(t.GetCheck(2, 2), 0);
    EXPECT_FALSE(Sent(WYVTN_CELL_DBLCLK));
}

TEST_F(Gestures, DoubleClicksReportWhereTheyHappen) {
    struct Case {
        const char* name;
        int x, y;
        Notice expected;
    };
    const Case cases[] = {
        {"column header", X(2), 10, {WYVTN_COLHDR_DBLCLK, 0, D(2), 0}},
        {"row header", 10, Y(3), {WYVTN_ROWHDR_DBLCLK, D(3), 0, 0}},
        {"cell", X(4), Y(5), {WYVTN_CELL_DBLCLK, D(5), D(4), 0}},
        {"below the last row", X(1), 300, {WYVTN_CELL_DBLCLK, -1, D(1), 0}},
    };
    for (const Case& c : cases) {
        t.Point(c.x, c.y);
        // Pointing may send notices of its own; clearing here leaves those of the double-click.
        t.ClearRecords();
        t.HandleLButtonDblClk({c.x, c.y});
        ASSERT_FALSE(t.notices.empty()) << c.name;
        EXPECT_EQ(t.notices.back(), c.expected) << c.name;
    }
}

TEST_F(Gestures, DoubleClickOnABorderFitsTheColumn) {
    t.m_nCellMargin = 2;
    t.SetItemText(3, 2, "twelve chars");
    t.Point(250, 10);
    t.HandleLButtonDblClk({250, 10});
    // Twelve characters of 6 pixels, 4 for a margin of 2 on both sides, and 1 more: 77.
    EXPECT_EQ(t.GetColumnWidth(2), 12 * 6 + 4 + 1 + 0);
    t.SetItemText(3, 2, "");
    // There is no new Point here. Column 2 now ends at 227, not 250, but the hit found by the
    // earlier Point is still in force, so the same column is fitted again.
    t.HandleLButtonDblClk({250, 10});
    EXPECT_EQ(t.GetColumnWidth(2), 2 * 6 + 4 + 13); // the title "C2"
    t.Point(10, 20);
    EXPECT_TRUE(t.OnRowBorder());
    t.HandleLButtonDblClk({10, 20});
    EXPECT_EQ(t.GetRowHeight(0), t.GetDefRowHeight());
}

// A nonzero answer to the press stops selection, focus and the later click. The capture is still
// taken, so the release has to give it back.
TEST_F(Gestures, VetoedPressesDoNothingButKeepTheCapture) {
    t.owner = [](TestTable&, const Notice& n) -> LRESULT { return n.code == WYVTN_CELL_LDOWN; };
    t.Down(X(1), Y(1));
    EXPECT_TRUE(t.HasSimulatedCapture());
    EXPECT_TRUE(Selected().empty());
    EXPECT_EQ(t.GetFocusRow(), -1);
    t.Up(X(1), Y(1));
    EXPECT_FALSE(t.HasSimulatedCapture());
    EXPECT_FALSE(Sent(WYVTN_CELL_CLICK));
}

TEST_F(Gestures, RightClicks) {
    t.RightClick(X(2), Y(2));
    // The press reports itself, then selects the row; the click is reported on release.
    EXPECT_EQ(Codes(), (std::vector<UINT>{WYVTN_CELL_RDOWN, WYVTN_SELCHANGING, WYVTN_SELCHANGED,
                                          WYVTN_CELL_RCLICK}));
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    t.ClearRecords();
    t.RightClick(X(3), 10);
    EXPECT_EQ(t.notices, (std::vector<Notice>{{WYVTN_COLHDR_RCLICK, 0, D(3), 0}}));
    EXPECT_EQ(t.GetSortColumn(), -1);
}

TEST_F(Gestures, ArrowKeysMoveTheFocusAndTheSelection) {
    t.m_bMultiSelect = TRUE;
    t.Click(X(2), Y(1));
    // TRUE means the key was used up, even where the focus could not move; 'A' at the end returns
    // FALSE and is left to others.
    EXPECT_TRUE(t.HandleKeyDown(VK_UP)); // first row: nothing, but used up
    EXPECT_EQ(t.GetFocusRow(), 1);
    EXPECT_TRUE(t.HandleKeyDown(VK_DOWN));
    EXPECT_EQ(t.GetFocusRow(), 2);
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    t.SetSimulatedKeys(FALSE, TRUE);
    t.HandleKeyDown(VK_DOWN);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3}));
    // With Ctrl the focus moves alone: it reaches row 4 while rows 2 and 3 stay selected.
    t.SetSimulatedKeys(TRUE, FALSE);
    t.HandleKeyDown(VK_DOWN);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 3}));
    EXPECT_EQ(t.GetFocusRow(), 4);
    t.SetSimulatedKeys(FALSE, FALSE);
    EXPECT_TRUE(t.HandleKeyDown(VK_LEFT));
    EXPECT_EQ(t.GetFocusColumn(), 1);
    EXPECT_TRUE(t.HandleKeyDown(VK_LEFT)); // first column: nothing
    EXPECT_EQ(t.GetFocusColumn(), 1);
    t.HandleKeyDown(VK_RIGHT);
    EXPECT_EQ(t.GetFocusColumn(), 2);
    EXPECT_FALSE(t.HandleKeyDown('A'));
}

TEST_F(Gestures, DeleteKeyDependsOnTheOwnersAnswer) {
    t.Click(X(1), Y(2));
    t.owner = [](TestTable&, const Notice&) -> LRESULT { return 0; };
    // With the answer 0 the key is not used up and the six rows, header row included, remain. A
    // nonzero answer deletes the selected row and reports the deletion afterwards.
    EXPECT_FALSE(t.HandleKeyDown(VK_DELETE));
    EXPECT_EQ(t.GetRowCount(), 6u);
    t.owner = [](TestTable&, const Notice& n) -> LRESULT { return n.code == WYVTN_DELETEKEY; };
    t.ClearRecords();
    EXPECT_TRUE(t.HandleKeyDown(VK_DELETE));
    EXPECT_EQ(t.GetRowCount(), 5u);
    EXPECT_EQ(Codes(), (std::vector<UINT>{WYVTN_DELETEKEY, WYVTN_ROWSDELETED}));
}

TEST_F(Gestures, HoverTrackingEndsWhenTheCursorLeaves) {
    t.SetSimulatedWindowOrigin({100, 200});
    t.Point(X(2), 10);
    EXPECT_EQ(t.GetHotRow(), 0);
    EXPECT_EQ(t.GetHotColumn(), D(2));
    // The rectangle is in screen coordinates: the window origin (100, 200) is added to a header
    // row 600 wide and 20 high.
    EXPECT_EQ(t.GetHotRect(), (RECT{100, 200, 700, 220})); // the whole header row
    EXPECT_TRUE(t.IsSimulatedTimerRunning());
    t.HandleTimer(1); // still inside
    EXPECT_TRUE(t.IsSimulatedTimerRunning());
    // The table gets no message when the cursor leaves, so the timer handler has to compare the
    // cursor with the hot rectangle and stop the timer itself.
    t.SetSimulatedCursor({X(2), 700}); // left the window without a message
    t.HandleTimer(1);
    EXPECT_FALSE(t.IsSimulatedTimerRunning());
    EXPECT_EQ(t.GetHotRow(), -1);
    EXPECT_EQ(t.GetHotColumn(), -1);
    t.Point(X(2), Y(2)); // a data cell tracks nothing
    EXPECT_FALSE(t.IsSimulatedTimerRunning());
}

} // namespace

// Selection, focus, check states and the owner's notifications with vetoes.
#include "TableTestSupport.h"

namespace {

// Drives a small table through selection, focus and check-box calls, and checks both the resulting
// state and the notices recorded for the owner. Plain row numbers are physical rows, while D(n)
// names a display position; the two agree until the row order is changed. A nonzero answer from
// the owner callback to a "changing" notice refuses the change. The fixtures clear the records
// after building, so notices from the setup do not count. Selected() walks the selection through a
// position that the table advances by reference, with 0 as the end mark, and lists display
// positions.
class Selection : public ::testing::Test {
protected:
    void SetUp() override {
        t.Build(5, 4);
        t.ClearRecords();
    }
    std::vector<int> Selected() const {
        std::vector<int> rows;
        int pos = t.GetFirstSelectedRowPosition();
        while (pos != 0)
            rows.push_back(WyvDisplayPosition(t.GetNextSelectedRow(pos)));
        return rows;
    }
    TestTable t;
};

TEST_F(Selection, SelectRowAsksThenReports) {
    EXPECT_TRUE(t.SelectRow(3, FALSE, TRUE));
    EXPECT_EQ(t.notices, (std::vector<Notice>{{WYVTN_SELCHANGING, D(3), -1, 1},
                                              {WYVTN_SELCHANGED, -1, -1, 0}}));
    t.ClearRecords();
    // Already selected: nothing is sent.
    EXPECT_TRUE(t.SelectRow(D(3), FALSE, TRUE));
    EXPECT_TRUE(t.notices.empty());
    // Row 0 is the header row, so it is refused just like -1. Switching m_bRowSelect off then
    // refuses a valid row too.
    EXPECT_FALSE(t.SelectRow(0, FALSE, TRUE));
    EXPECT_FALSE(t.SelectRow(-1, FALSE, TRUE));
    t.m_bRowSelect = FALSE;
    EXPECT_FALSE(t.SelectRow(1, FALSE, TRUE));
}

TEST_F(Selection, SingleSelectionReplacesEvenWithAdd) {
    t.SelectRow(1, FALSE, FALSE);
    EXPECT_TRUE(t.SelectRow(2, TRUE, FALSE));
    EXPECT_EQ(Selected(), (std::vector<int>{2}));
    t.m_bMultiSelect = TRUE;
    EXPECT_TRUE(t.SelectRow(4, TRUE, FALSE));
    EXPECT_EQ(Selected(), (std::vector<int>{2, 4}));
    EXPECT_TRUE(t.SelectRow(5, FALSE, FALSE));
    EXPECT_EQ(Selected(), (std::vector<int>{5}));
    EXPECT_EQ(t.GetSelectedCount(), t.SelectedCountByBits());
}

TEST_F(Selection, AVetoedDeselectionKeepsTheNewRowUnselected) {
    t.SelectRow(1, FALSE, FALSE);
    // Only deselection requests (value 0) are refused here. In single mode, selecting row 2 must
    // first release row 1, so the refusal fails the whole call and row 2 must not end up selected
    // beside row 1.
    t.owner = [](TestTable&, const Notice& n) -> LRESULT {
        return n.code == WYVTN_SELCHANGING && n.nValue == 0 ? 1 : 0;
    };
    EXPECT_FALSE(t.SelectRow(2, TRUE, TRUE));
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
    EXPECT_FALSE(t.DeselectRow(1, TRUE));
    EXPECT_FALSE(t.DeselectAllRows(TRUE));
    t.owner = [](TestTable&, const Notice& n) -> LRESULT { return n.code == WYVTN_SELCHANGING; };
    EXPECT_FALSE(t.SelectRow(3, FALSE, TRUE));
    EXPECT_EQ(Selected(), (std::vector<int>{1}));
}

TEST_F(Selection, DeselectRowReportsTheRowAndRejectsBadIndexes) {
    t.SelectRow(2, FALSE, FALSE);
    t.ClearRecords();
    EXPECT_TRUE(t.DeselectRow(2, TRUE));
    EXPECT_EQ(t.notices, (std::vector<Notice>{{WYVTN_SELCHANGING, D(2), -1, 0},
                                              {WYVTN_SELCHANGED, D(2), -1, 0}}));
    EXPECT_TRUE(t.DeselectRow(2, TRUE)); // not selected: at once
    EXPECT_FALSE(t.DeselectRow(-1, TRUE));
    // -1 is answered with FALSE, but an index past the last row throws, in physical and display
    // form alike; with five data rows, 6 is the first such index.
    EXPECT_THROW(t.DeselectRow(6, TRUE), CInvalidArgException);
    EXPECT_THROW(t.DeselectRow(D(6), TRUE), CInvalidArgException);
}

TEST_F(Selection, RangesAreClampedAndExclusiveRangesDropTheRest) {
    EXPECT_FALSE(t.SelectRowRange(1, 3, TRUE)); // needs multiple selection
    t.m_bMultiSelect = TRUE;
    t.SelectRow(5, TRUE, FALSE);
    // Position 0 is the header, so the start moves up to 1 and rows 1 and 2 are added; row 5 stays
    // because the range is not exclusive.
    EXPECT_TRUE(t.SelectRowRange(D(0), D(2), FALSE));
    EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 5}));
    t.ClearRecords();
    // The ends may come in reverse: 4 to 3 selects 3 and 4, and the exclusive flag drops 1, 2 and
    // 5.
    EXPECT_TRUE(t.SelectRowRange(D(4), D(3), TRUE));
    EXPECT_EQ(Selected(), (std::vector<int>{3, 4}));
    ASSERT_FALSE(t.notices.empty());
    EXPECT_EQ(t.notices.back(), (Notice{WYVTN_SELCHANGED, -1, -1, 0}));
    EXPECT_FALSE(t.SelectRowRange(1, D(9), TRUE));
}

TEST_F(Selection, IterationFollowsTheDisplayOrder) {
    t.m_bMultiSelect = TRUE;
    // Position 1 now shows physical row 5 and position 5 shows row 1. Selecting physical rows 1
    // and 4 must therefore yield positions 5 and 2, listed in ascending order as {2, 5}.
    t.RowOrder() = {0, 5, 4, 3, 2, 1};
    t.TouchRows();
    t.SelectRow(1, TRUE, FALSE);
    t.SelectRow(4, TRUE, FALSE);
    EXPECT_EQ(Selected(), (std::vector<int>{2, 5}));
    int pos = 0;
    EXPECT_EQ(t.GetNextSelectedRow(pos), -1);
    EXPECT_EQ(pos, 0);
    t.DeselectAllRows(FALSE);
    EXPECT_EQ(t.GetFirstSelectedRowPosition(), 0);
}

TEST_F(Selection, FocusIsKeptPhysicalAndInvalidatesBothRows) {
    t.SetFocusCell(D(2), D(3));
    EXPECT_EQ(t.GetFocusRow(), 2);
    EXPECT_EQ(t.GetFocusColumn(), 3);
    t.ClearRecords();
    // Setting the same cell again must invalidate nothing. The move to row 4 then invalidates
    // twice, for the row losing the focus and the row gaining it.
    t.SetFocusCell(2, 3);
    EXPECT_TRUE(t.invalidated.empty());
    t.SetFocusCell(4, -1);
    EXPECT_EQ(t.invalidated.size(), 2u);
    EXPECT_EQ(t.GetFocusColumn(), -1);
}

class Checks : public ::testing::Test {
protected:
    void SetUp() override {
        t.Build(4, 4);
        // Column 1 is left without a box so that tests can show that checking it has no effect.
        for (int c = 2; c <= 4; ++c)
            t.SetColumnCheckBox(c, TRUE, WYVTA_CENTER, WYVTA_VCENTER, static_cast<COLORREF>(-1));
        t.ClearRecords();
    }
    TestTable t;
};

TEST_F(Checks, SetCheckAsksReportsAndHonoursVetoes) {
    t.SetCheck(D(1), 2, 1, TRUE);
    EXPECT_EQ(t.notices, (std::vector<Notice>{{WYVTN_CHECKCHANGING, D(1), D(2), 1},
                                              {WYVTN_CHECKCHANGED, -1, -1, 0}}));
    t.ClearRecords();
    t.SetCheck(1, 2, 1, TRUE); // same state
    t.SetCheck(1, 1, 1, TRUE); // no box
    t.SetCheck(0, 2, 1, TRUE); // header row
    EXPECT_TRUE(t.notices.empty());
    EXPECT_EQ(t.GetCheck(1, 1), 0);

    t.owner = [](TestTable&, const Notice& n) -> LRESULT { return n.code == WYVTN_CHECKCHANGING; };
    t.SetCheck(1, 2, 0, TRUE);
    EXPECT_EQ(t.GetCheck(1, 2), 1);
    t.owner = nullptr;
    t.SetCheck(1, 3, 2, FALSE);
    t.ToggleCheck(1, 3, FALSE);
    EXPECT_EQ(t.GetCheck(1, 3), 1); // indeterminate becomes checked
    t.ToggleCheck(1, 3, FALSE);
    EXPECT_EQ(t.GetCheck(1, 3), 0);
}

// An owner that changes the table while it handles a notification (the address
// book clears a row's other class boxes): its own changes are neither reported
// nor vetoed.
TEST_F(Checks, NotificationsFromInsideTheOwnersHandlerAreNotSent) {
    t.owner = [](TestTable& table, const Notice& n) -> LRESULT {
        if (n.code == WYVTN_CHECKCHANGING && n.nValue == 1) {
            for (int c = 2; c <= 4; ++c)
                table.SetCheck(n.nRow, c, 0, TRUE);
            return 0;
        }
        return n.code == WYVTN_CHECKCHANGING ? 1 : 0; // would veto every other change
    };
    t.SetCheck(1, 3, 1, TRUE);
    // Box 3 is checked by now, so the handler clears it while box 2 is being checked. That inner
    // change has value 0, which this owner would refuse if it were asked.
    t.SetCheck(1, 2, 1, TRUE);
    EXPECT_EQ(t.GetCheck(1, 2), 1);
    EXPECT_EQ(t.GetCheck(1, 3), 0);
    EXPECT_EQ(t.notices.size(), 4u); // 32 and 33 twice, none from the handler
}

TEST_F(Checks, SpaceOnACellChecksEverySelectedRow) {
    t.m_bMultiSelect = TRUE;
    t.SelectRow(1, TRUE, FALSE);
    t.SelectRow(3, TRUE, FALSE);
    t.SetFocusCell(3, 2);
    t.ToggleFocusCheck();
    EXPECT_EQ(t.GetCheck(1, 2), 1);
    EXPECT_EQ(t.GetCheck(2, 2), 0);
    EXPECT_EQ(t.GetCheck(3, 2), 1);
    EXPECT_EQ(t.notices.back(), (Notice{WYVTN_CHECKCHANGED, -1, -1, 0}));
    t.ToggleFocusCheck();
    EXPECT_EQ(t.GetCheck(1, 2), 0);
    EXPECT_EQ(t.GetCheck(3, 2), 0);

    // An unselected focus row changes alone.
    t.SetFocusCell(2, 4);
    // Rows 1 and 3 are still selected, but the focus row 2 is not, so row 1 must keep its state.
    t.ToggleFocusCheck();
    EXPECT_EQ(t.GetCheck(2, 4), 1);
    EXPECT_EQ(t.GetCheck(1, 4), 0);

    // Without full-row selection, Space does nothing.
    t.m_bFullRowSelect = FALSE;
    t.ToggleFocusCheck();
    EXPECT_EQ(t.GetCheck(2, 4), 1);
}

TEST_F(Checks, SpaceOnAWholeRowTogglesItsBoxesAndCopiesThemToTheSelection) {
    t.m_bMultiSelect = TRUE;
    t.SetCheck(2, 3, 1, FALSE);
    t.SelectRow(2, TRUE, FALSE);
    t.SelectRow(4, TRUE, FALSE);
    t.SetFocusCell(2, -1);
    t.ClearRecords();
    t.ToggleFocusCheck();
    // Row 2 starts as 0, 1, 0 in columns 2 to 4 and toggles to 1, 0, 1. Row 4 starts with all
    // three clear, so its 0 in column 3 shows that it receives row 2's result instead of being
    // toggled itself.
    for (int r : {2, 4}) {
        EXPECT_EQ(t.GetCheck(r, 2), 1) << r;
        EXPECT_EQ(t.GetCheck(r, 3), 0) << r;
        EXPECT_EQ(t.GetCheck(r, 4), 1) << r;
    }
    EXPECT_EQ(t.GetCheck(1, 2), 0);
    EXPECT_EQ(t.notices.back(), (Notice{WYVTN_CHECKCHANGED, -1, -1, 0}));
    EXPECT_TRUE(t.GetRedraw());
}

} // namespace

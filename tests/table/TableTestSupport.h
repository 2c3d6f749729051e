// A table without a window that records what it would send and invalidate, with
// an owner whose answers the test chooses.
#pragma once

#include "table/WyvTableInteraction.h"

#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <string>
#include <vector>

// A copy of four fields of a notification, taken at delivery, so a test can still compare them
// after the table has reused or dropped the original. The defaulted equality lets whole vectors of
// notices be compared.
struct Notice {
    UINT code;
    int nRow;
    int nCol;
    int nValue;
    bool operator==(const Notice&) const = default;
};

// Row and column are cast to unsigned, so a negative index prints as its bit pattern: -1 becomes
// 0xffffffff. std::dec comes back before nValue, which keeps its sign.
inline std::ostream& operator<<(std::ostream& os, const Notice& n) {
    return os << "{" << n.code << ", row 0x" << std::hex << static_cast<unsigned>(n.nRow)
              << ", col 0x" << static_cast<unsigned>(n.nCol) << std::dec << ", " << n.nValue << "}";
}

class TestTable : public CWyvTableInteraction {
public:
    std::vector<Notice> notices;
    std::vector<RECT> invalidated;
    int wholeInvalidations = 0;
    std::function<LRESULT(TestTable&, const Notice&)> owner;

    TestTable() { SetWindowSize(600, 400); }

    void Build(int rows, int cols, int fontHeight = -12) { BuildTable(rows, cols, fontHeight); }
    std::vector<DWORD>& RowOrder() { return m_rows.order; }
    std::vector<DWORD>& ColumnOrder() { return m_columns.order; }
    // Writing through the reference from RowOrder does not call Touch; a test that edits the order
    // has to do so separately.
    void TouchRows() { m_rows.Touch(); }
    void ClearRecords() {
        notices.clear();
        invalidated.clear();
        wholeInvalidations = 0;
    }
    // The physical indexes of the rows in display order, header included.
    std::vector<int> RowsInDisplayOrder() const {
        std::vector<int> result;
        for (int p = 0; p < static_cast<int>(GetRowCount()); ++p)
            result.push_back(ToPhysicalRow(WyvDisplayIndex(p)));
        return result;
    }
    // Texts of one column in display order (data rows only).
    std::vector<std::string> ColumnTexts(int nCol) const {
        std::vector<std::string> result;
        for (int p = 1; p < static_cast<int>(GetRowCount()); ++p)
            result.push_back(GetItemText(WyvDisplayIndex(p), nCol));
        return result;
    }
    // Asks row by row from physical index 1, leaving out the header, so the result can be checked
    // against a count the table keeps itself.
    int SelectedCountByBits() const {
        int n = 0;
        for (int r = 1; r < static_cast<int>(GetRowCount()); ++r)
            n += IsRowSelected(r) ? 1 : 0;
        return n;
    }
    using CWyvTableModel::Cell;

    // What a user's mouse produces: WM_SETCURSOR (only while nothing holds the
    // capture) and then the mouse message, at a client point.
    void Move(int x, int y) {
        Point(x, y);
        HandleMouseMove({x, y});
    }
    void Down(int x, int y) {
        Point(x, y);
        HandleLButtonDown({x, y});
    }
    // Sets the cursor directly rather than through Point, so HandleSetCursor does not run before
    // the release even when nothing holds the capture.
    void Up(int x, int y) {
        SetSimulatedCursor({x, y});
        HandleLButtonUp({x, y});
    }
    void Click(int x, int y) {
        Down(x, y);
        Up(x, y);
    }
    // Follows the order Windows uses: press, release, then a double-click message in place of the
    // second press, then its release.
    void DoubleClick(int x, int y) {
        Click(x, y);
        Point(x, y);
        HandleLButtonDblClk({x, y});
        Up(x, y);
    }
    void RightClick(int x, int y) {
        Point(x, y);
        HandleRButtonDown({x, y});
        SetSimulatedCursor({x, y});
        HandleRButtonUp({x, y});
    }
    void Point(int x, int y) {
        SetSimulatedCursor({x, y});
        if (!HasSimulatedCapture())
            HandleSetCursor(TRUE, HTCLIENT);
    }
    BOOL OnColumnBorder() const { return m_bOnColumnBorder; }
    BOOL OnRowBorder() const { return m_bOnRowBorder; }

protected:
    LRESULT DeliverNotify(WYVTABLE_NOTIFY* p) override {
        Notice n{p->code, p->nRow, p->nCol, p->nValue};
        // Recorded before the owner is asked, so the callback finds its own notice last in the
        // list, and notices caused by its answer come after it.
        notices.push_back(n);
        return owner ? owner(*this, n) : 0;
    }
    // A null rectangle stands for the whole client area and has no coordinates to store, so it is
    // counted apart.
    void InvalidateClient(const RECT* rc, BOOL) override {
        if (rc)
            invalidated.push_back(*rc);
        else
            ++wholeInvalidations;
    }
    // A fixed 16 x 12 size whatever the list, so image layout can be tested without a real image
    // list.
    BOOL QueryImageSize(HIMAGELIST, int& cx, int& cy) const override {
        cx = 16;
        cy = 12;
        return TRUE;
    }
};

constexpr int D(int position) {
    return WyvDisplayIndex(position);
}

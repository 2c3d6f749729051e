// Sorting: stability in both directions, value types, tie-breaks, vetoes, and
// the merge giving exactly the order of the one-row-at-a-time selection sort.
#include "TableTestSupport.h"

#include <random>

namespace {

// Sorts small tables and compares the resulting display order with expected lists or with a slow
// reference sort. Fill writes the given texts to column 1 and the original row number to column 2,
// so reading column 2 after a sort shows how the rows moved. A sort rearranges only the display
// order; physical row numbers, and the state attached to them, stay put. Row 0 is the header and
// must remain first. A comparator receives the direction and turns its own sign, so equal rows
// keep their previous order when descending as well.
TestTable& Fill(TestTable& t, const std::vector<std::string>& texts, int type = WYVTV_TEXT) {
    t.Build(static_cast<int>(texts.size()), 2);
    for (size_t i = 0; i < texts.size(); ++i) {
        int row = static_cast<int>(i) + 1;
        t.SetItemText(row, 1, texts[i].c_str(), type);
        t.SetItemText(row, 2, std::to_string(row).c_str());
    }
    return t;
}

TEST(TableSort, EqualRowsKeepTheirOrderInBothDirections) {
    TestTable t;
    Fill(t, {"b", "a", "b", "a"});
    t.SortRows(CWyvTableModel::CompareCells, 1, TRUE);
    EXPECT_EQ(t.ColumnTexts(2), (std::vector<std::string>{"2", "4", "1", "3"}));
    // This sort starts from the ascending result 2, 4, 1, 3. The two "b" rows come first as 1, 3
    // and the "a" rows follow as 2, 4; merely reversing the list would give 3, 1, 4, 2.
    t.SortRows(CWyvTableModel::CompareCells, 1, FALSE);
    EXPECT_EQ(t.ColumnTexts(2), (std::vector<std::string>{"1", "3", "2", "4"}));
    EXPECT_EQ(t.RowsInDisplayOrder()[0], 0);
}

struct TypeCase {
    // Also used as the suffix of the generated test name, so it must be unique and consist of
    // letters, digits and underscores.
    const char* name;
    int type;
    std::vector<std::string> texts;
    std::vector<std::string> ascending; // column 1 after an ascending sort
};

void PrintTo(const TypeCase& c, std::ostream* os) {
    *os << c.name;
}

class SortByType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(SortByType, AscendingOrder) {
    const TypeCase& c = GetParam();
    TestTable t;
    Fill(t, c.texts, c.type);
    t.SortRows(nullptr, 1, TRUE);
    EXPECT_EQ(t.ColumnTexts(1), c.ascending);
}

// In the real case 1.9 ties with both 1.2 and 2.5, although 1.2 sorts before 2.5, so the result
// depends on the starting order: 2.5 stays ahead of 1.9. In the signed case " 2x" ranks as 2. The
// signed extremes differ by more than an int can hold, so a comparison by plain subtraction would
// put them in the wrong order.
INSTANTIATE_TEST_SUITE_P(
    Types, SortByType,
    ::testing::Values(
        TypeCase{"text_bytes", WYVTV_TEXT, {"b", "B", "a", "10", "9"}, {"10", "9", "B", "a", "b"}},
        TypeCase{"japanese_by_code_point", WYVTV_TEXT, {"名前", "あ", "ア"}, {"あ", "ア", "名前"}},
        TypeCase{"signed", WYVTV_INT, {"10", "-3", "9", " 2x"}, {"-3", " 2x", "9", "10"}},
        TypeCase{"signed_extremes_without_overflow",
                 WYVTV_INT,
                 {"2147483647", "-2147483648", "0"},
                 {"-2147483648", "0", "2147483647"}},
        TypeCase{"unsigned",
                 WYVTV_UINT,
                 {"4294967295", "1", "2147483648"},
                 {"1", "2147483648", "4294967295"}},
        TypeCase{"real_differences_below_one_are_equal",
                 WYVTV_REAL,
                 {"2.5", "1.2", "1.9", "-4"},
                 {"-4", "1.2", "2.5", "1.9"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TableSort, UnsignedSortsDescendingToo) {
    TestTable t;
    // Read as a signed 32-bit value, 4294967295 would be -1 and come last in descending order.
    Fill(t, {"1", "4294967295", "7"}, WYVTV_UINT);
    t.SortRows(nullptr, 1, FALSE);
    EXPECT_EQ(t.ColumnTexts(1), (std::vector<std::string>{"4294967295", "7", "1"}));
}

TEST(TableSort, TiesBreakOnChecksThenImages) {
    TestTable t;
    Fill(t, {"x", "x", "x", "x"});
    t.SetColumnCheckBox(1, TRUE, 0, 0, static_cast<COLORREF>(-1));
    // The states of rows 1 to 4 become 0, 0, 1, 2. Among equal texts the higher state comes first
    // in ascending order, and rows 1 and 2 still tie and keep their order.
    t.SetCheck(3, 1, 1, FALSE);
    t.SetCheck(4, 1, 2, FALSE);
    t.SortRows(nullptr, 1, TRUE);
    EXPECT_EQ(t.ColumnTexts(2), (std::vector<std::string>{"4", "3", "1", "2"}));

    TestTable u;
    Fill(u, {"x", "x", "x"});
    // The list handle is just the address of this int, enough to give the column a non-null list.
    // It must never reach a call that reads or draws images.
    int fake = 0;
    u.SetColumnImageList(1, reinterpret_cast<HIMAGELIST>(&fake), 0, 1);
    u.SetCellImage(1, 1, 2);
    u.SetCellImage(2, 1, 0);
    u.SetCellImage(3, 1, -1);
    u.SortRows(nullptr, 1, TRUE);
    EXPECT_EQ(u.ColumnTexts(2), (std::vector<std::string>{"3", "2", "1"}));
}

TEST(TableSort, HeaderClicksToggleOnlyTheSameColumn) {
    TestTable t;
    t.Build(2, 6);
    t.SortByColumn(5);
    EXPECT_TRUE(t.IsSortAscending());
    t.SortByColumn(D(5));
    EXPECT_FALSE(t.IsSortAscending());
    // A different column keeps the current direction, here descending, instead of starting again
    // with ascending.
    t.SortByColumn(6);
    EXPECT_FALSE(t.IsSortAscending());
    EXPECT_EQ(t.GetSortColumn(), 6);
}

TEST(TableSort, SelectionFocusAndChecksStayWithTheirRows) {
    TestTable t;
    Fill(t, {"c", "a", "b"});
    t.SetColumnCheckBox(2, TRUE, 0, 0, static_cast<COLORREF>(-1));
    t.SelectRow(1, FALSE, FALSE);
    t.SetFocusCell(1, 2);
    t.SetCheck(1, 2, 1, FALSE);
    t.ClearRecords();
    // The texts c, a, b put physical rows 2, 3, 1 on display. Row 1 moves to position 3, yet its
    // selection, focus and check are still found under physical index 1.
    t.SortRows(nullptr, 1, TRUE);
    EXPECT_EQ(t.RowsInDisplayOrder(), (std::vector<int>{0, 2, 3, 1}));
    EXPECT_TRUE(t.IsRowSelected(1));
    EXPECT_EQ(t.GetFocusRow(), 1);
    EXPECT_EQ(t.GetCheck(1, 2), 1);
    EXPECT_EQ(t.notices,
              (std::vector<Notice>{{WYVTN_SORTING, -1, D(1), 0}, {WYVTN_SORTED, -1, -1, 0}}));
    EXPECT_EQ(t.GetFirstSelectedRowPosition(), 3);
}

TEST(TableSort, VetoAndBadColumns) {
    TestTable t;
    Fill(t, {"b", "a"});
    t.owner = [](TestTable&, const Notice& n) -> LRESULT { return n.code == WYVTN_SORTING; };
    t.SortRows(nullptr, 1, TRUE);
    EXPECT_EQ(t.ColumnTexts(1), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(t.GetSortColumn(), -1);
    for (int bad : {-1, 0, 3, D(3)})
        EXPECT_THROW(t.SortRows(nullptr, bad, TRUE), CInvalidArgException) << bad;
    // With a single data row there is nothing to reorder, and column 0, which throws above, is
    // accepted.
    TestTable one;
    Fill(one, {"a"});
    EXPECT_NO_THROW(one.SortRows(nullptr, 0, TRUE));
}

// The order the control has always produced: each remaining smallest row is
// moved forward by rotation.
std::vector<DWORD> RotationSort(const TestTable& t, PFNWYVTABLECOMPARE compare, int col,
                                BOOL ascending) {
    std::vector<DWORD> order;
    for (int p = 0; p < static_cast<int>(t.GetRowCount()); ++p)
        order.push_back(static_cast<DWORD>(t.ToPhysicalRow(D(p))));
    const CWyvTableColumn* column = t.GetColumn(col);
    // Starting at 1 keeps the header in place, and the last position needs no pass because nothing
    // follows it.
    for (size_t i = 1; i + 1 < order.size(); ++i) {
        DWORD cur = order[i];
        for (size_t j = i + 1; j < order.size(); ++j) {
            DWORD candidate = order[j];
            // Only a strictly positive result moves a row, so ties stay as they were.
            if (compare(t.GetRow(static_cast<int>(cur)), t.GetRow(static_cast<int>(candidate)), col,
                        column, ascending) > 0) {
                // Moves the row at j to i and shifts those between one place down. For c, b, a the
                // first pass gives b, c, a and then a, b, c; swapping would give a, c, b and could
                // change the order of equal rows.
                std::rotate(order.begin() + static_cast<long>(i),
                            order.begin() + static_cast<long>(j),
                            order.begin() + static_cast<long>(j) + 1);
                cur = candidate;
            }
        }
    }
    return order;
}

int CompareByLength(const CWyvTableRow* a, const CWyvTableRow* b, int nCol, const CWyvTableColumn*,
                    BOOL ascending) {
    int r = a->Cell(nCol)->text.GetLength() - b->Cell(nCol)->text.GetLength();
    return ascending ? r : -r;
}

TEST(TableSort, MergeGivesTheRotationOrder) {
    // The fixed seed makes a failing round repeatable with the same library. The small value
    // ranges below produce many ties, which is where two sorting methods could differ.
    std::mt19937 random(7);
    for (int round = 0; round < 12; ++round) {
        TestTable t;
        int rows = 1 + static_cast<int>(random() % 60);
        t.Build(rows, 3);
        t.SetColumnCheckBox(2, TRUE, 0, 0, static_cast<COLORREF>(-1));
        for (int r = 1; r <= rows; ++r) {
            t.SetItemText(r, 1, std::string(random() % 4, 'a' + random() % 3).c_str());
            t.SetItemText(r, 2, std::to_string(random() % 5).c_str(), WYVTV_INT);
            t.SetCheck(r, 2, static_cast<int>(random() % 3), FALSE);
            t.SetItemText(r, 3, std::to_string(random() % 4).c_str(), WYVTV_UINT);
        }
        t.RowOrder().assign(1, 0);
        std::vector<DWORD> shuffled;
        for (int r = 1; r <= rows; ++r)
            shuffled.push_back(static_cast<DWORD>(r));
        std::shuffle(shuffled.begin(), shuffled.end(), random);
        t.RowOrder().insert(t.RowOrder().end(), shuffled.begin(), shuffled.end());
        t.TouchRows();
        struct Sort {
            PFNWYVTABLECOMPARE compare;
            int col;
        };
        for (Sort s : {Sort{CWyvTableModel::CompareCells, 1}, Sort{CWyvTableModel::CompareCells, 2},
                       Sort{CWyvTableModel::CompareCells, 3}, Sort{CompareByLength, 1}}) {
            for (BOOL ascending : {TRUE, FALSE}) {
                // The reference reads the current display order, so it must run before SortRows
                // changes it. Each sort starts from the previous result, so ties are also tested
                // on orders left by other columns.
                std::vector<DWORD> expected = RotationSort(t, s.compare, s.col, ascending);
                t.SortRows(s.compare, s.col, ascending);
                EXPECT_EQ(t.RowOrder(), expected)
                    << "round " << round << " column " << s.col << " ascending " << ascending;
            }
        }
    }
}

} // namespace

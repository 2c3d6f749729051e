// Notifications to the owner, row selection, focus, check states and sorting.
#include "table/WyvTableModel.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

// One notification at a time for the whole process: while an owner handles one,
// the changes it makes itself are neither reported nor vetoed.
bool g_bInNotify = false;

// The leading integer of a text as atoi reads it, but without its undefined
// behaviour for values out of range: the result saturates.
long long ReadInteger(const char* text) {
    // Leading blanks are skipped and reading stops at the first character that is no digit, so
    // "12abc" gives 12 and a text without digits gives 0. The caller narrows the result to 32
    // bits.
    return std::strtoll(text, nullptr, 10);
}

// Reduces a difference to -1, 0 or 1, which CompareCells can negate for a descending sort without
// overflow.
int Sign(long long value) {
    return value < 0 ? -1 : value > 0 ? 1 : 0;
}

} // namespace

// Takes physical indexes and hands the owner display ones. A nonzero result from a "changing" or
// "sorting" code is a veto to the callers here. A nested call returns 0, which they read as
// consent.
LRESULT CWyvTableModel::SendNotify(int nCode, int nRow, int nCol, int nValue) {
    if (g_bInNotify)
        return 0;
    WYVTABLE_NOTIFY notify{};
    notify.code = static_cast<UINT>(nCode);
    notify.nRow = ToDisplayRow(nRow);
    notify.nCol = ToDisplayColumn(nCol);
    notify.nValue = nValue;
    // The destructor clears the flag after the return value has been computed, and also when the
    // delivery throws. A flag left set would silence every later notification in the process.
    struct Guard {
        Guard() { g_bInNotify = true; }
        ~Guard() { g_bInNotify = false; }
    } guard;
    return DeliverNotify(&notify);
}

BOOL CWyvTableModel::IsRowSelected(int nRow) const {
    const CWyvTableRow* row = RowObject(nRow);
    return row && row->IsSelected();
}

// Returns TRUE when the row ends up selected. An unknown row or a table without row selection
// gives FALSE; a row that is already selected gives TRUE with no notification and no change to the
// count.
BOOL CWyvTableModel::SelectRow(int nRow, BOOL bAdd, BOOL bNotify) {
    int physical = DataRowPhysical(nRow);
    if (!m_bRowSelect || physical < 0)
        return FALSE;
    CWyvTableRow* row = m_rows.Item(physical);
    if (row->IsSelected())
        return TRUE;
    // The owner is asked before any other row is deselected, so a refusal here leaves the old
    // selection as it was.
    if (SendNotify(WYVTN_SELCHANGING, physical, -1, 1))
        return FALSE;
    // Without multiple selection bAdd has no effect. The owner may refuse to release a row: if
    // three rows are selected and one is refused, the count stays at 1 and the new row is not
    // selected, while the other two remain deselected.
    if (!(m_bMultiSelect && bAdd)) {
        DeselectAllRows(FALSE);
        if (m_nSelectedCount != 0)
            return FALSE;
    }
    row->SetSelected(true);
    // The count must move together with the selected bit, because DeselectAllRows and
    // GetFirstSelectedRowPosition rely on it to stop early.
    ++m_nSelectedCount;
    InvalidateCell(physical, -1, FALSE);
    if (bNotify)
        SendNotify(WYVTN_SELCHANGED, -1, -1, 0);
    return TRUE;
}

// TRUE means the row is not selected on return, including when it never was. Index -1 is answered
// with FALSE, while any other row that cannot be resolved throws, unlike in SelectRow.
BOOL CWyvTableModel::DeselectRow(int nRow, BOOL bNotify) {
    if (nRow == -1)
        return FALSE;
    int physical = ToPhysicalRow(nRow);
    if (physical < 0)
        AfxThrowInvalidArgException();
    CWyvTableRow* row = m_rows.Item(physical);
    if (!row->IsSelected())
        return TRUE;
    if (SendNotify(WYVTN_SELCHANGING, physical, -1, 0))
        return FALSE;
    row->SetSelected(false);
    --m_nSelectedCount;
    InvalidateCell(physical, -1, FALSE);
    if (bNotify)
        SendNotify(WYVTN_SELCHANGED, physical, -1, 0);
    return TRUE;
}

BOOL CWyvTableModel::DeselectAllRows(BOOL bNotify) {
    if (m_nSelectedCount == 0)
        return TRUE;
    // Data rows start at position 1. The loop ends as soon as the count reaches 0, so rows after
    // the last selected one are not visited.
    for (int position = 1; position < m_rows.Count() && m_nSelectedCount > 0; ++position) {
        int physical = m_rows.At(position);
        CWyvTableRow* row = m_rows.Item(physical);
        if (!row->IsSelected())
            continue;
        // Each row is asked for separately. A refused row keeps its bit and stays in the count,
        // which makes the final result FALSE.
        if (SendNotify(WYVTN_SELCHANGING, physical, -1, 0) == 0) {
            row->SetSelected(false);
            --m_nSelectedCount;
            InvalidateCell(physical, -1, FALSE);
        }
    }
    if (bNotify)
        SendNotify(WYVTN_SELCHANGED, -1, -1, 0);
    return m_nSelectedCount == 0;
}

// The ends may come in either order: positions 5 and 2 cover 2 to 5, and an end at position 0 is
// raised to 1. Vetoes on single rows are passed over, so TRUE does not mean that the whole range
// is selected.
BOOL CWyvTableModel::SelectRowRange(int nFrom, int nTo, BOOL bExclusive) {
    if (!m_bRowSelect || !m_bMultiSelect)
        return FALSE;
    int from = m_rows.Position(nFrom);
    int to = m_rows.Position(nTo);
    if (from < 0 || to < 0)
        return FALSE;
    int low = std::max(std::min(from, to), 1);
    int high = std::min(std::max(from, to), m_rows.Count() - 1);
    for (int position = 1; position < m_rows.Count(); ++position) {
        bool inside = position >= low && position <= high;
        // bAdd is TRUE so that SelectRow does not clear the rows taken in earlier rounds. The
        // single changes go unreported, and one WYVTN_SELCHANGED follows the loop.
        if (inside)
            SelectRow(WyvDisplayIndex(position), TRUE, FALSE);
        else if (bExclusive)
            DeselectRow(WyvDisplayIndex(position), FALSE);
    }
    SendNotify(WYVTN_SELCHANGED, -1, -1, 0);
    return TRUE;
}

// Gives the start value for GetNextSelectedRow. 0 can stand for "none" because no data row has
// that position.
int CWyvTableModel::GetFirstSelectedRowPosition() const {
    if (m_nSelectedCount == 0)
        return 0;
    for (int position = 1; position < m_rows.Count(); ++position) {
        if (m_rows.ItemAt(position)->IsSelected())
            return position;
    }
    return 0;
}

// Returns the row at nPos and moves nPos on to the next selected one, or to 0 at the end. With
// positions 2 and 5 selected, the first call returns row 2 and sets nPos to 5, the second returns
// row 5 and sets it to 0.
int CWyvTableModel::GetNextSelectedRow(int& nPos) const {
    if (nPos == 0)
        return -1;
    int result = WyvDisplayIndex(nPos);
    int next = 0;
    for (int position = std::max(nPos + 1, 1); position < m_rows.Count(); ++position) {
        if (m_rows.ItemAt(position)->IsSelected()) {
            next = position;
            break;
        }
    }
    nPos = next;
    return result;
}

// The focus is kept as physical indexes, so it stays with its row when a sort changes the display
// order. The old focus row is invalidated before the fields are overwritten, the new one after.
void CWyvTableModel::SetFocusCell(int nRow, int nCol) {
    int row = nRow == -1 ? -1 : ToPhysicalRow(nRow);
    int column = nCol == -1 ? -1 : ToPhysicalColumn(nCol);
    if (row == m_nFocusRow && column == m_nFocusColumn)
        return;
    if (m_nFocusRow != -1)
        InvalidateCell(m_nFocusRow, -1, FALSE);
    m_nFocusRow = row;
    m_nFocusColumn = column;
    if (m_nFocusRow != -1)
        InvalidateCell(m_nFocusRow, -1, FALSE);
}

int CWyvTableModel::GetCheck(int nRow, int nCol) const {
    const CWyvTableCell* cell = Cell(nRow, nCol);
    return cell ? cell->check : WYVTC_UNCHECKED;
}

void CWyvTableModel::SetCheck(int nRow, int nCol, int nState, BOOL bNotify) {
    CWyvTableCell* cell = Cell(nRow, nCol);
    // The range is tested before the state is narrowed to a byte. An unchanged state stops here
    // too, so the owner is not asked about it.
    if (!cell || !cell->HasCheckBox() || nState < WYVTC_UNCHECKED || nState > WYVTC_INDETERMINATE ||
        cell->check == nState)
        return;
    if (SendNotify(WYVTN_CHECKCHANGING, nRow, nCol, nState))
        return;
    cell->check = static_cast<BYTE>(nState);
    InvalidateCell(nRow, nCol, FALSE);
    if (bNotify)
        SendNotify(WYVTN_CHECKCHANGED, -1, -1, 0);
}

// An indeterminate box becomes checked, as an unchecked one does; only a checked box is cleared.
void CWyvTableModel::ToggleCheck(int nRow, int nCol, BOOL bNotify) {
    const CWyvTableCell* cell = Cell(nRow, nCol);
    if (!cell)
        return;
    SetCheck(nRow, nCol, cell->check != WYVTC_CHECKED ? WYVTC_CHECKED : WYVTC_UNCHECKED, bNotify);
}

// Redrawing is forced on for the duration of the call, and Restore puts the caller's setting back
// on every way out.
void CWyvTableModel::ToggleFocusCheck() {
    BOOL saved = m_bRedraw;
    m_bRedraw = TRUE;
    struct Restore {
        BOOL& flag;
        BOOL value;
        ~Restore() { flag = value; }
    } restore{m_bRedraw, saved};

    if (m_nFocusRow < 1)
        return;
    const CWyvTableRow* focusRow = m_rows.Item(m_nFocusRow);
    if (m_nFocusColumn != -1) {
        const CWyvTableCell* cell = Cell(m_nFocusRow, m_nFocusColumn);
        if (!cell || !cell->HasCheckBox())
            return;
        // The new state is taken once from the focus cell and then given to all selected rows, so
        // mixed rows end up alike instead of each flipping. If the focus cell is unchecked,
        // selected rows that were already checked stay checked.
        int state = cell->check != WYVTC_CHECKED ? WYVTC_CHECKED : WYVTC_UNCHECKED;
        if (!m_bFullRowSelect)
            return;
        if (!focusRow->IsSelected()) {
            SetCheck(m_nFocusRow, m_nFocusColumn, state, FALSE);
        } else {
            for (int position = 1; position < m_rows.Count(); ++position) {
                if (m_rows.ItemAt(position)->IsSelected())
                    SetCheck(WyvDisplayIndex(position), m_nFocusColumn, state, FALSE);
            }
        }
        SendNotify(WYVTN_CHECKCHANGED, -1, -1, 0);
        return;
    }

    // With no focus column, each box of the focus row flips on its own: checked and unchecked
    // become unchecked and checked. If that row is selected, the other selected rows then copy its
    // result column by column.
    for (int c = 1; c < m_columns.Count(); ++c)
        ToggleCheck(m_nFocusRow, c, FALSE);
    if (focusRow->IsSelected()) {
        for (int position = 1; position < m_rows.Count(); ++position) {
            if (!m_rows.ItemAt(position)->IsSelected())
                continue;
            for (int c = 1; c < m_columns.Count(); ++c) {
                const CWyvTableCell* source = focusRow->Cell(c);
                // The state is read after the toggle, so a change the owner refused is copied as
                // the old state. The focus row meets itself in this loop and is left alone, since
                // its state already matches.
                if (source && source->HasCheckBox())
                    SetCheck(WyvDisplayIndex(position), c, source->check, FALSE);
            }
        }
    }
    if (m_columns.Count() > 1)
        SendNotify(WYVTN_CHECKCHANGED, -1, -1, 0);
}

// Sorting the current sort column again reverses the direction; another column takes over the
// direction in force.
void CWyvTableModel::SortByColumn(int nCol) {
    if (ToPhysicalColumn(nCol) == m_nSortColumn)
        m_bSortAscending = !m_bSortAscending;
    SortRows(CompareCells, nCol, m_bSortAscending);
}

void CWyvTableModel::SortRows(PFNWYVTABLECOMPARE pfnCompare, int nCol, BOOL bAscending) {
    int column = ToPhysicalColumn(nCol);
    if (column < 1) {
        // A count of 3 means two data rows, the least that can be put in order. Below that an
        // unusable column is ignored instead of throwing.
        if (m_rows.Count() >= 3)
            AfxThrowInvalidArgException();
        return;
    }
    if (!pfnCompare)
        pfnCompare = CompareCells;
    if (SendNotify(WYVTN_SORTING, -1, column, 0))
        return;
    m_bSortAscending = bAscending ? TRUE : FALSE;
    BOOL saved = m_bRedraw;
    m_bRedraw = FALSE;
    m_nSortColumn = column;
    if (m_rows.Count() >= 3)
        StableSortOrder(pfnCompare, column, m_bSortAscending);
    SendNotify(WYVTN_SORTED, -1, -1, 0);
    RecalcLayout();
    InvalidateAll(FALSE);
    UpdateClient();
    m_bRedraw = saved;
}

// Orders the data rows so that a row comes after another only when the
// comparison says so: rows that compare equal keep their relative order in both
// directions. A bottom-up merge gives the same order as moving each smallest
// remaining row forward one at a time, in n log n comparisons instead of n^2 / 2,
// and never reads outside the rows even when a comparison is inconsistent.
void CWyvTableModel::StableSortOrder(PFNWYVTABLECOMPARE pfnCompare, int nCol, BOOL bAscending) {
    const CWyvTableColumn* column = m_columns.Item(nCol);
    std::vector<DWORD>& order = m_rows.order;
    const size_t first = 1;
    // Entry 0 of the order keeps its place. The order must not be empty, or this subtraction would
    // wrap; SortRows calls only with a count of 3 or more.
    const size_t count = order.size() - first;
    std::vector<DWORD> buffer(count);
    // The merge works on copies and writes the order back at the end, so an exception from the
    // comparison leaves the old order in place.
    std::vector<DWORD> source(order.begin() + first, order.end());
    for (DWORD physical : source) {
        if (physical >= m_rows.items.size())
            AfxThrowInvalidArgException();
    }
    auto row = [this](DWORD physical) { return m_rows.items[physical].get(); };
    // Sorted runs double in each pass: five rows need widths 1, 2 and 4. At width 2 the last run
    // starts at 4, and the limits cut middle and right to 5, so the lone row is just copied.
    for (size_t width = 1; width < count; width *= 2) {
        for (size_t left = 0; left < count; left += 2 * width) {
            size_t middle = std::min(left + width, count);
            size_t right = std::min(left + 2 * width, count);
            size_t i = left, j = middle, k = left;
            while (i < middle && j < right) {
                // Only a result above 0 takes the right-hand row first. Using >= here would swap
                // equal rows and lose their relative order.
                if (pfnCompare(row(source[i]), row(source[j]), nCol, column, bAscending) > 0)
                    buffer[k++] = source[j++];
                else
                    buffer[k++] = source[i++];
            }
            while (i < middle)
                buffer[k++] = source[i++];
            while (j < right)
                buffer[k++] = source[j++];
        }
        source.swap(buffer);
    }
    std::copy(source.begin(), source.end(), order.begin() + first);
    m_rows.Touch();
}

// A missing cell compares equal to anything, and the check and image tie-breaks are then not
// reached.
int CWyvTableModel::CompareCells(const CWyvTableRow* pRowA, const CWyvTableRow* pRowB, int nCol,
                                 const CWyvTableColumn* pColumn, BOOL bAscending) {
    const CWyvTableCell* a = pRowA ? pRowA->Cell(nCol) : nullptr;
    const CWyvTableCell* b = pRowB ? pRowB->Cell(nCol) : nullptr;
    if (!a || !b)
        return 0;

    int result = 0;
    // Numbers are compared only when both cells have the same numeric type; other pairs compare as
    // text. As integers 9 comes before 10, as text "10" comes before "9".
    if (a->type != WYVTV_TEXT && a->type == b->type && a->type <= WYVTV_REAL) {
        if (a->type == WYVTV_INT) {
            // Signed 32-bit values; their difference is taken without overflow.
            long long va = std::clamp<long long>(ReadInteger(a->text), INT_MIN, INT_MAX);
            long long vb = std::clamp<long long>(ReadInteger(b->text), INT_MIN, INT_MAX);
            result = Sign(va - vb);
        } else if (a->type == WYVTV_UINT) {
            // Negative values wrap as in a 32-bit conversion, so "-1" becomes 4294967295 and sorts
            // last, level with "5000000000", which is cut to the same maximum.
            auto toUnsigned = [](long long v) {
                if (v < 0)
                    return static_cast<std::uint32_t>(
                        static_cast<std::int32_t>(std::max<long long>(v, INT_MIN)));
                return static_cast<std::uint32_t>(std::min<long long>(v, UINT32_MAX));
            };
            std::uint32_t va = toUnsigned(ReadInteger(a->text));
            std::uint32_t vb = toUnsigned(ReadInteger(b->text));
            result = va < vb ? -1 : va > vb ? 1 : 0;
        } else {
            // Differences below 1 count as equal.
            double difference = std::atof(a->text) - std::atof(b->text);
            // Two infinities of the same sign, or a text read as NaN, give a NaN difference, which
            // counts as equal.
            if (std::isnan(difference))
                result = 0;
            else if (difference >= 1.0)
                result = 1;
            else if (difference <= -1.0)
                result = -1;
        }
    } else {
        // UTF-8 byte order is code point order: a multi-byte character compares
        // as one unit.
        result = Sign(std::strcmp(a->text, b->text));
    }

    // Ties go to the check state, unless just one of the cells has a box. The operands are
    // swapped, so the larger check value comes first when ascending. Image numbers decide last,
    // smaller first, if the column has an image list.
    if (result == 0) {
        if (a->HasCheckBox() == b->HasCheckBox())
            result = Sign(static_cast<int>(b->check) - static_cast<int>(a->check));
        if (result == 0 && pColumn && pColumn->imageList)
            result = Sign(static_cast<int>(a->image) - static_cast<int>(b->image));
    }
    return bAscending ? result : -result;
}

// Building the table, rows, texts, sizes, order and formats.
#include "table/WyvTableModel.h"

#include <algorithm>
#include <cstdlib>

namespace {

// Builds the table and changes its rows, texts, sizes, order and formats. Rows and columns are
// stored by physical index, with index 0 as the header, while a separate order list maps display
// positions to those indexes. Setters that change an extent or the order call Touch on the axis
// and then FullRefresh; those that change only content or format invalidate the cells concerned.
// Both kinds of update respect the redraw flag, which bulk operations switch off and restore to
// get a single refresh. The window hooks at the end keep simple state so that the model works
// without a window.
constexpr COLORREF kNoColor = static_cast<COLORREF>(-1);

// The flag records that an alignment was set explicitly, so the two fields and the flag must be
// changed together.
void SetTextAlignment(WYVTABLE_FORMAT& format, int nHAlign, int nVAlign) {
    format.SetField(WYVTS_TEXT_H, nHAlign);
    format.SetField(WYVTS_TEXT_V, nVAlign);
    format.flags |= WYVTF_ALIGN;
}

// Passing kNoColor removes the colour by clearing the flag only; the old bkColor value stays
// behind, so it means something only while the flag is set. The marker has all bits set and can't
// collide with an RGB value, whose top byte is zero.
void SetBackground(WYVTABLE_FORMAT& format, COLORREF clr) {
    if (clr == kNoColor) {
        format.flags &= static_cast<BYTE>(~WYVTF_BKCOLOR);
    } else {
        format.bkColor = clr;
        format.flags |= WYVTF_BKCOLOR;
    }
}

// The alignment and colour are stored even when the box is being switched off. As with the
// background, kNoColor only clears the colour's flag.
void SetCheckBox(WYVTABLE_FORMAT& format, BOOL bEnable, int nHAlign, int nVAlign,
                 COLORREF clrCheck) {
    if (bEnable)
        format.flags |= WYVTF_CHECKBOX;
    else
        format.flags &= static_cast<BYTE>(~WYVTF_CHECKBOX);
    if (clrCheck == kNoColor) {
        format.flags &= static_cast<BYTE>(~WYVTF_CHECKCOLOR);
    } else {
        format.checkColor = clrCheck;
        format.flags |= WYVTF_CHECKCOLOR;
    }
    format.SetField(WYVTS_CHECK_H, nHAlign);
    format.SetField(WYVTS_CHECK_V, nVAlign);
}

} // namespace

CWyvTableModel::CWyvTableModel() = default;
CWyvTableModel::~CWyvTableModel() = default;

// Expects empty axes, since the loops append and number the order from 0. Negative counts are
// treated as 0, which still leaves a header row and a header column.
void CWyvTableModel::BuildTable(int nRows, int nCols, int nFontHeight) {
    nRows = std::max(nRows, 0);
    nCols = std::max(nCols, 0);
    // The sign of a font height is dropped, so -16 and 16 both give a row height of 16 * 3 / 2 =
    // 24 and a column width of 144. The minimum of 1 covers a height of 0.
    m_nDefRowHeight = std::max(std::abs(nFontHeight) * 3 / 2, 1);
    m_nDefColumnWidth = 6 * m_nDefRowHeight;

    // The loop includes nRows because index 0 is the header: three data rows make four entries, in
    // display order 0, 1, 2, 3.
    for (int i = 0; i <= nRows; ++i) {
        auto row = std::make_unique<CWyvTableRow>();
        row->ResizeCells(nCols);
        row->height = m_nDefRowHeight;
        m_rows.items.push_back(std::move(row));
        m_rows.order.push_back(static_cast<DWORD>(i));
    }
    for (int i = 0; i <= nCols; ++i) {
        auto column = std::make_unique<CWyvTableColumn>();
        column->width = m_nDefColumnWidth;
        m_columns.items.push_back(std::move(column));
        m_columns.order.push_back(static_cast<DWORD>(i));
    }
    m_rows.Touch();
    m_columns.Touch();
    m_nSelectedCount = 0;
    FullRefresh();
}

// Any nonzero value is reduced to TRUE first, so the comparison can't mistake 2 for a change.
// Switching redraw back on does the layout and repaint that FullRefresh skipped meanwhile.
void CWyvTableModel::SetRedraw(BOOL bRedraw) {
    bRedraw = bRedraw ? TRUE : FALSE;
    if (bRedraw == m_bRedraw)
        return;
    m_bRedraw = bRedraw;
    if (m_bRedraw) {
        RecalcLayout();
        InvalidateAll(FALSE);
        UpdateClient();
    }
}

// While redraw is off even the layout is left stale, so code that needs current geometry then has
// to call RecalcLayout itself, as EnsureVisible does.
void CWyvTableModel::FullRefresh() {
    if (!m_bRedraw)
        return;
    RecalcLayout();
    InvalidateAll(FALSE);
    UpdateClient();
}

// Folds the header row and an unknown row into one answer, -1, for callers that accept data rows
// only.
int CWyvTableModel::DataRowPhysical(int nRow) const {
    int physical = ToPhysicalRow(nRow);
    return physical >= 1 ? physical : -1;
}

int CWyvTableModel::DataColumnPhysical(int nCol) const {
    int physical = ToPhysicalColumn(nCol);
    return physical >= 1 ? physical : -1;
}

// Gives null for headers and unknown indexes, which is why the cell setters quietly ignore them.
// The cell belongs to its row, so the pointer must not be kept once that row may be deleted.
CWyvTableCell* CWyvTableModel::Cell(int nRow, int nCol) const {
    int row = DataRowPhysical(nRow);
    int column = DataColumnPhysical(nCol);
    if (row < 0 || column < 0)
        return nullptr;
    return m_rows.Item(row)->Cell(column);
}

const CWyvTableCell* CWyvTableModel::GetCell(int nRow, int nCol) const {
    return Cell(nRow, nCol);
}

// SetColumnCheckBox writes to the rows that exist at the time; a row added later gets the column's
// setting here. Only the two check box flags are replaced, so the cell's other flags survive.
void CWyvTableModel::InheritColumnCheckBoxes(CWyvTableRow& row) const {
    constexpr BYTE kBoxFlags = WYVTF_CHECKBOX | WYVTF_CHECKCOLOR;
    for (int c = 1; c < m_columns.Count(); ++c) {
        CWyvTableCell* cell = row.Cell(c);
        if (!cell)
            continue;
        const WYVTABLE_FORMAT& from = m_columns.Item(c)->m_format;
        cell->m_format.flags =
            static_cast<BYTE>((cell->m_format.flags & ~kBoxFlags) | (from.flags & kBoxFlags));
        cell->m_format.SetField(WYVTS_CHECK_H, from.Field(WYVTS_CHECK_H));
        cell->m_format.SetField(WYVTS_CHECK_V, from.Field(WYVTS_CHECK_V));
        cell->m_format.checkColor = from.checkColor;
    }
}

int CWyvTableModel::AddRow() {
    if (m_columns.Count() == 0)
        return -1;
    auto row = std::make_unique<CWyvTableRow>();
    row->ResizeCells(m_columns.Count() - 1);
    row->height = m_nDefRowHeight;
    InheritColumnCheckBoxes(*row);
    // Count() is read before anything is appended, so it equals the new row's physical index: a
    // header and three rows give 4.
    m_rows.order.push_back(static_cast<DWORD>(m_rows.Count()));
    m_rows.items.push_back(std::move(row));
    m_rows.Touch();
    // The row goes to the bottom whatever its content, so the table can no longer count as sorted
    // by a column.
    m_nSortColumn = -1;
    FullRefresh();
    return WyvDisplayIndex(m_rows.Count() - 1);
}

void CWyvTableModel::DeleteRow(int nRow) {
    int physical = ToPhysicalRow(nRow);
    // The header row is part of the table's frame, not a row that can go.
    if (physical <= 0)
        AfxThrowInvalidArgException();
    // The position has to be found before the renumbering, which creates a duplicate. With order
    // 0, 3, 1, 2, deleting physical row 1 finds position 2; the entries become 0, 2, 1, 1, and
    // erasing position 2 leaves 0, 2, 1.
    int position = m_rows.Position(physical);
    for (DWORD& entry : m_rows.order) {
        if (entry > static_cast<DWORD>(physical))
            --entry;
    }
    // The selection count has to be corrected while the row object still exists.
    if (m_rows.Item(physical)->IsSelected())
        --m_nSelectedCount;
    m_rows.items.erase(m_rows.items.begin() + physical);
    m_rows.order.erase(m_rows.order.begin() + position);
    m_rows.Touch();

    // A focus on the deleted row is cleared in both directions; otherwise the next row, which
    // takes over the same physical index, would silently receive it.
    if (m_nFocusRow == physical) {
        m_nFocusRow = -1;
        m_nFocusColumn = -1;
        InvalidateAll(TRUE);
    } else if (m_nFocusRow > physical) {
        // The focus is kept by physical index, which shifts like every other.
        --m_nFocusRow;
    }
    FullRefresh();
    // Called last, so an override sees the row gone, the focus corrected and, if redraw is on, the
    // layout up to date.
    AfterRowDeleted();
}

void CWyvTableModel::DeleteSelectedRows() {
    BOOL saved = m_bRedraw;
    m_bRedraw = FALSE;
    // Runs from the highest physical index down, because each deletion shifts only the rows above
    // that index, and those have been visited already.
    for (int physical = m_rows.Count() - 1; physical >= 1; --physical) {
        if (m_rows.Item(physical)->IsSelected())
            DeleteRow(physical);
    }
    // The saved value is restored instead of TRUE, so a caller that had switched redraw off keeps
    // it off.
    m_bRedraw = saved;
    FullRefresh();
}

void CWyvTableModel::SetItemText(int nRow, int nCol, LPCSTR pszText, int nType) {
    CWyvTableCell* cell = Cell(nRow, nCol);
    if (!cell)
        return;
    cell->text = pszText ? pszText : "";
    // A type outside the range from WYVTV_TEXT to WYVTV_REAL is stored as text.
    cell->type = static_cast<BYTE>(nType >= WYVTV_TEXT && nType <= WYVTV_REAL ? nType : WYVTV_TEXT);
    InvalidateCell(nRow, nCol, FALSE);
}

// The pointer refers to the cell's own string, so it holds only until that text changes or the row
// is deleted. Null means that there is no such data cell, which differs from an empty text.
LPCSTR CWyvTableModel::GetItemText(int nRow, int nCol) const {
    const CWyvTableCell* cell = Cell(nRow, nCol);
    return cell ? cell->text.GetString() : nullptr;
}

void CWyvTableModel::SetRowData(int nRow, DWORD dwData) {
    if (CWyvTableRow* row = RowObject(nRow))
        row->data = dwData;
}

// 0 is also the answer for an unknown row, so it can't be told apart from stored data of 0.
DWORD CWyvTableModel::GetRowData(int nRow) const {
    const CWyvTableRow* row = RowObject(nRow);
    return row ? row->data : 0;
}

// Unlike the cell setters, this throws for an unknown column. Widths below 1 become 1, and the
// header column is accepted too.
void CWyvTableModel::SetColumnWidth(int nCol, int nWidth) {
    CWyvTableColumn* column = ColumnObject(nCol);
    if (!column)
        AfxThrowInvalidArgException();
    column->width = std::max(nWidth, 1);
    // The axis must be told of the new width before the refresh, since the layout takes its
    // offsets from the axis.
    m_columns.Touch();
    FullRefresh();
}

int CWyvTableModel::GetColumnWidth(int nCol) const {
    const CWyvTableColumn* column = ColumnObject(nCol);
    return column ? column->Extent() : 0;
}

void CWyvTableModel::SetRowHeight(int nRow, int nHeight) {
    CWyvTableRow* row = RowObject(nRow);
    if (!row)
        AfxThrowInvalidArgException();
    row->height = std::max(nHeight, 1);
    m_rows.Touch();
    FullRefresh();
}

int CWyvTableModel::GetRowHeight(int nRow) const {
    const CWyvTableRow* row = RowObject(nRow);
    return row ? row->Extent() : 0;
}

void CWyvTableModel::SetColumnFixedWidth(int nCol, BOOL bFixed) {
    if (CWyvTableColumn* column = ColumnObject(nCol))
        column->fixed = bFixed != FALSE;
}

void CWyvTableModel::SetRowFixedHeight(int nRow, BOOL bFixed) {
    if (CWyvTableRow* row = RowObject(nRow))
        row->fixed = bFixed != FALSE;
}

// The caller's array needs room for every data column. The header's fixed position 0 is left out,
// so entry 0 is the physical index of the first data column.
void CWyvTableModel::GetColumnOrder(int* pOrder) const {
    if (!pOrder)
        return;
    for (int position = 1; position < m_columns.Count(); ++position)
        pOrder[position - 1] = m_columns.At(position);
}

// Accepts only a complete permutation of the data columns: with three of them 3, 1, 2 is valid,
// but 3, 3, 1 is refused. All entries are checked before the first is written, so a refusal leaves
// the order as it was. The array must hold one entry per data column.
BOOL CWyvTableModel::SetColumnOrder(const int* pOrder) {
    int count = m_columns.Count();
    if (!pOrder || count < 1)
        return FALSE;
    std::vector<bool> seen(static_cast<size_t>(count), false);
    for (int i = 0; i < count - 1; ++i) {
        int physical = pOrder[i];
        if (physical < 1 || physical >= count || seen[static_cast<size_t>(physical)])
            return FALSE;
        seen[static_cast<size_t>(physical)] = true;
    }
    // The shift by one keeps position 0 for the header column.
    for (int i = 0; i < count - 1; ++i)
        m_columns.order[static_cast<size_t>(i + 1)] = static_cast<DWORD>(pOrder[i]);
    m_columns.Touch();
    FullRefresh();
    return TRUE;
}

void CWyvTableModel::ShowHeaderColumn(BOOL bShow) {
    CWyvTableColumn* header = m_columns.Item(0);
    if (!header)
        AfxThrowInvalidArgException();
    bool hidden = !bShow;
    if (header->IsHidden() != hidden) {
        // Bit 0 of the state is the hidden mark; the other bits are kept. The stored width isn't
        // touched, so showing the column again brings it back.
        header->state = static_cast<BYTE>(hidden ? (header->state | 1) : (header->state & ~1));
        m_columns.Touch();
    }
    FullRefresh();
}

void CWyvTableModel::SetColumnHeader(int nCol, LPCSTR pszTitle, int nHAlign, int nVAlign,
                                     int nWidth) {
    CWyvTableColumn* column = ColumnObject(nCol);
    if (!column)
        AfxThrowInvalidArgException();
    column->header.text = pszTitle ? pszTitle : "";
    column->header.type = WYVTV_TEXT;
    SetTextAlignment(column->header.m_format, nHAlign, nVAlign);
    InvalidateCell(0, nCol, FALSE);
    // A width of 0 means that the present width stays; a negative one ends up as 1 in
    // SetColumnWidth.
    if (nWidth != 0)
        SetColumnWidth(nCol, nWidth);
}

void CWyvTableModel::SetRowHeader(int nRow, LPCSTR pszTitle, int nHAlign, int nVAlign) {
    CWyvTableRow* row = RowObject(nRow);
    if (!row)
        AfxThrowInvalidArgException();
    row->header.text = pszTitle ? pszTitle : "";
    row->header.type = WYVTV_TEXT;
    SetTextAlignment(row->header.m_format, nHAlign, nVAlign);
    InvalidateCell(nRow, 0, FALSE);
}

// Changes the column's own format and leaves the formats stored in its cells alone. The header
// column is ignored.
void CWyvTableModel::SetColumnAlign(int nCol, int nHAlign, int nVAlign) {
    if (DataColumnPhysical(nCol) < 0)
        return;
    SetTextAlignment(ColumnObject(nCol)->m_format, nHAlign, nVAlign);
    InvalidateCell(-1, nCol, FALSE);
}

void CWyvTableModel::SetColumnBkColor(int nCol, COLORREF clr) {
    if (DataColumnPhysical(nCol) < 0)
        return;
    SetBackground(ColumnObject(nCol)->m_format, clr);
    InvalidateCell(-1, nCol, FALSE);
}

void CWyvTableModel::SetCellBkColor(int nRow, int nCol, COLORREF clr) {
    CWyvTableCell* cell = Cell(nRow, nCol);
    if (!cell)
        return;
    SetBackground(cell->m_format, clr);
    InvalidateCell(nRow, nCol, FALSE);
}

void CWyvTableModel::SetRowBkColor(int nRow, COLORREF clr) {
    if (DataRowPhysical(nRow) < 0)
        return;
    // The colour is stored cell by cell. With redraw off, the single cells aren't invalidated, and
    // the whole row is invalidated once afterwards, provided the caller had redraw on.
    BOOL saved = m_bRedraw;
    m_bRedraw = FALSE;
    for (int c = 1; c < m_columns.Count(); ++c)
        SetCellBkColor(nRow, c, clr);
    m_bRedraw = saved;
    InvalidateCell(nRow, -1, FALSE);
}

BOOL CWyvTableModel::QueryImageSize(HIMAGELIST hList, int& cx, int& cy) const {
    return ImageList_GetIconSize(hList, &cx, &cy);
}

// The column merely keeps the handle; nothing here destroys the list, so its lifetime remains the
// caller's concern. With a null list or a failed size query the earlier image size stays.
void CWyvTableModel::SetColumnImageList(int nCol, HIMAGELIST hList, int nHAlign, int nVAlign) {
    if (DataColumnPhysical(nCol) < 0)
        return;
    CWyvTableColumn* column = ColumnObject(nCol);
    column->imageList = hList;
    column->m_format.SetField(WYVTS_IMAGE_H, nHAlign);
    column->m_format.SetField(WYVTS_IMAGE_V, nVAlign);
    if (hList) {
        int cx = 0, cy = 0;
        if (QueryImageSize(hList, cx, cy)) {
            column->imageWidth = cx;
            column->imageHeight = cy;
        }
    }
    InvalidateCell(-1, nCol, FALSE);
}

void CWyvTableModel::SetCellImage(int nRow, int nCol, int nImage) {
    CWyvTableCell* cell = Cell(nRow, nCol);
    if (!cell)
        return;
    // The index is kept in a SHORT. Without the limit 40000 would wrap to a negative number; with
    // it, 32767 is stored. Anything below -1 becomes -1.
    cell->image = static_cast<SHORT>(std::clamp(nImage, -1, 0x7FFF));
    InvalidateCell(nRow, nCol, FALSE);
}

void CWyvTableModel::SetCellCheckBox(int nRow, int nCol, BOOL bEnable, int nHAlign, int nVAlign,
                                     COLORREF clrCheck) {
    CWyvTableCell* cell = Cell(nRow, nCol);
    if (!cell)
        return;
    SetCheckBox(cell->m_format, bEnable, nHAlign, nVAlign, clrCheck);
    InvalidateCell(nRow, nCol, FALSE);
}

void CWyvTableModel::SetColumnCheckBox(int nCol, BOOL bEnable, int nHAlign, int nVAlign,
                                       COLORREF clrCheck) {
    if (DataColumnPhysical(nCol) < 0)
        return;
    // The column's format is set first because AddRow copies from it; the loop then writes the
    // same setting into every existing data row, replacing what single cells had.
    SetCheckBox(ColumnObject(nCol)->m_format, bEnable, nHAlign, nVAlign, clrCheck);
    BOOL saved = m_bRedraw;
    m_bRedraw = FALSE;
    for (int r = 1; r < m_rows.Count(); ++r)
        SetCellCheckBox(r, nCol, bEnable, nHAlign, nVAlign, clrCheck);
    m_bRedraw = saved;
    InvalidateCell(-1, nCol, FALSE);
}

// ---------------------------------------------------------------------------
// Window hooks without a window
// ---------------------------------------------------------------------------
LRESULT CWyvTableModel::DeliverNotify(WYVTABLE_NOTIFY*) {
    return 0;
}
void CWyvTableModel::InvalidateClient(const RECT*, BOOL) {}
void CWyvTableModel::UpdateClient() {}
void CWyvTableModel::AfterRowDeleted() {}

SIZE CWyvTableModel::GetClientSize() const {
    // Starts from the full window size and takes off each bar that is showing: 300 wide with a
    // vertical bar of 17 leaves 283. A window smaller than its bars gives 0, never a negative
    // size.
    SIZE size = m_sizeWindow;
    if (m_bars[SB_VERT].shown)
        size.cx -= m_cxVScroll;
    if (m_bars[SB_HORZ].shown)
        size.cy -= m_cyHScroll;
    return {std::max<LONG>(size.cx, 0), std::max<LONG>(size.cy, 0)};
}

BOOL CWyvTableModel::HasScrollBar(int nBar) const {
    // The comparison yields 1 for the vertical bar and 0 otherwise, matching the values of SB_VERT
    // and SB_HORZ used as indexes in GetClientSize.
    return m_bars[nBar == SB_VERT].shown;
}

int CWyvTableModel::ScrollBarSize(int nBar) const {
    return nBar == SB_VERT ? m_cxVScroll : m_cyHScroll;
}

void CWyvTableModel::SetScrollBar(int nBar, BOOL bShow, int nMax, int nPage) {
    SimulatedBar& bar = m_bars[nBar == SB_VERT];
    bar.shown = bShow;
    if (bShow) {
        bar.max = nMax;
        bar.page = std::max(nPage, 0);
        // The old position is applied again after the new range is stored, so that it is pulled
        // back if the content has shrunk or the page has grown.
        SetScrollPosition(nBar, bar.pos);
    } else {
        bar.pos = 0;
    }
}

int CWyvTableModel::SetScrollPosition(int nBar, int nPos) {
    SimulatedBar& bar = m_bars[nBar == SB_VERT];
    if (!bar.shown)
        return bar.pos = 0;
    // The last page must stay filled: a maximum of 500 and a page of 100 allow positions up to
    // 401. If the page exceeds the range, the only position is 0. Callers should store the
    // returned value, not the one they asked for.
    int limit = bar.max - std::max(bar.page - 1, 0);
    bar.pos = std::clamp(nPos, 0, std::max(limit, 0));
    return bar.pos;
}

void CWyvTableModel::GetScrollBarInfo(int nBar, SCROLLINFO* pInfo) const {
    const SimulatedBar& bar = m_bars[nBar == SB_VERT];
    pInfo->nMin = 0;
    pInfo->nMax = bar.max;
    pInfo->nPage = static_cast<UINT>(bar.page);
    pInfo->nPos = bar.pos;
    // Both bars share one simulated track position, which Scroll reads for the thumb codes.
    pInfo->nTrackPos = m_nSimulatedTrackPos;
}

// Content geometry, the data area, scroll bars and the visible range.
#include "table/WyvTableModel.h"

#include <algorithm>

// Turns the model's sizes and order into geometry: which cell lies where, how large the data area
// is, which scroll bars it needs and what part is in view. RecalcLayout is the centre: it sums the
// axes, limits oversized headers, decides on the bars, reads back the scroll offsets and then lets
// ComputeVisibleRange refresh the visible positions. Those positions in turn shorten the hit tests
// and drive line scrolling. Coordinates from GetColumnX and GetRowY count from the start of the
// header and ignore scrolling, which GetCellRect subtracts.
BOOL CWyvTableModel::IsRowVisible(int nRow) const {
    const CWyvTableRow* row = RowObject(nRow);
    return row && !row->IsHidden();
}

BOOL CWyvTableModel::IsColumnVisible(int nCol) const {
    const CWyvTableColumn* column = ColumnObject(nCol);
    return column && !column->IsHidden();
}

// The result is an unscrolled content offset that includes the header column. Hidden and unknown
// columns both give -1, so callers must test for a negative value before using it as a coordinate.
int CWyvTableModel::GetColumnX(int nCol) const {
    if (!IsColumnVisible(nCol))
        return -1;
    return m_columns.Offset(m_columns.Position(nCol));
}

int CWyvTableModel::GetRowY(int nRow) const {
    if (!IsRowVisible(nRow))
        return -1;
    return m_rows.Offset(m_rows.Position(nRow));
}

// Expects x in content coordinates, with scrolling already added. With a header of 60 and a total
// of 300, x from 0 to 359 can hit something. Position 0 (the header) and negative results pass
// through as they are, and a data position is returned wrapped by WyvDisplayIndex.
int CWyvTableModel::ColumnFromX(int x) const {
    if (x < 0 || x >= HeaderColumnWidth() + m_nTotalWidth)
        return -1;
    // The search may begin at the first visible column only when x is not left of that column's
    // edge; otherwise the columns before it would be missed, so it begins at 0.
    int start =
        m_nFirstVisibleColumn >= 0 && x >= m_nFirstVisibleColumnX ? m_nFirstVisibleColumn : 0;
    int position = m_columns.PositionFromOffset(x, start);
    return position <= 0 ? position : WyvDisplayIndex(position);
}

int CWyvTableModel::RowFromY(int y) const {
    if (y < 0 || y >= HeaderRowHeight() + m_nTotalHeight)
        return -1;
    int start = m_nFirstVisibleRow >= 0 && y >= m_nFirstVisibleRowY ? m_nFirstVisibleRow : 0;
    int position = m_rows.PositionFromOffset(y, start);
    return position <= 0 ? position : WyvDisplayIndex(position);
}

// An index of -1 means the full client extent in that direction, so (-1, 3) covers a whole column
// and (2, -1) a whole row. A hidden or unknown row or column gives an empty rectangle.
RECT CWyvTableModel::GetCellRect(int nRow, int nCol) const {
    RECT rc{0, 0, 0, 0};
    SIZE client = GetClientSize();
    if (nCol == -1) {
        rc.right = client.cx;
    } else {
        if (!IsColumnVisible(nCol))
            return RECT{0, 0, 0, 0};
        rc.left = GetColumnX(nCol);
        // The header column stays put while the data scrolls, so only other columns are shifted. A
        // column at offset 260 with a scroll position of 100 starts at client x 160.
        if (ToPhysicalColumn(nCol) != 0)
            rc.left -= m_nScrollX;
        rc.right = rc.left + GetColumnWidth(nCol);
    }
    if (nRow == -1) {
        rc.bottom = client.cy;
    } else {
        if (!IsRowVisible(nRow))
            return RECT{0, 0, 0, 0};
        rc.top = GetRowY(nRow);
        if (ToPhysicalRow(nRow) != 0)
            rc.top -= m_nScrollY;
        rc.bottom = rc.top + GetRowHeight(nRow);
    }
    return rc;
}

void CWyvTableModel::InvalidateCell(int nRow, int nCol, BOOL bForce) {
    if (!m_bRedraw && !bForce)
        return;
    RECT rc = GetCellRect(nRow, nCol);
    rc.left -= 4;
    rc.top -= 4;
    rc.right += 4;
    rc.bottom += 4;
    InvalidateClient(&rc, TRUE);
}

// Must run after any change to sizes, order or client area, because the view sizes, scroll offsets
// and visible range used elsewhere are computed here. A table without columns or rows leaves them
// all untouched.
void CWyvTableModel::RecalcLayout() {
    if (m_columns.Count() == 0 || m_rows.Count() == 0)
        return;
    m_nTotalWidth = m_columns.Offset(m_columns.Count()) - HeaderColumnWidth();
    m_nTotalHeight = m_rows.Offset(m_rows.Count()) - HeaderRowHeight();
    SIZE client = GetClientSize();
    m_nClientWidth = client.cx;
    m_nClientHeight = client.cy;

    // A header wider than two thirds of the client leaves too little for the data.
    int hw = HeaderColumnWidth();
    // With a client width of 300, a default width of 90 and a header of 250, the limit is 200 and
    // the header is cut to 200. The default width is the floor, so a narrow client doesn't squeeze
    // the header below it. The new width no longer exceeds both bounds, so the nested RecalcLayout
    // doesn't cut it again.
    if (hw > (2 * m_nClientWidth) / 3 && hw > m_nDefColumnWidth) {
        CWyvTableColumn* header = m_columns.Item(0);
        header->width = std::max({(2 * m_nClientWidth) / 3, m_nDefColumnWidth, 1});
        m_columns.Touch();
        if (m_bRedraw) {
            RecalcLayout();
            InvalidateAll(FALSE);
            UpdateClient();
        }
    }
    int hh = HeaderRowHeight();
    if (hh > (2 * m_nClientHeight) / 3 && hh > m_nDefRowHeight) {
        CWyvTableRow* header = m_rows.Item(0);
        header->height = std::max({(2 * m_nClientHeight) / 3, m_nDefRowHeight, 1});
        m_rows.Touch();
        if (m_bRedraw) {
            RecalcLayout();
            InvalidateAll(FALSE);
            UpdateClient();
        }
    }
    // Either header may just have been cut, so their sizes and the totals derived from them are
    // read again.
    hw = HeaderColumnWidth();
    hh = HeaderRowHeight();
    m_nTotalWidth = m_columns.Offset(m_columns.Count()) - hw;
    m_nTotalHeight = m_rows.Offset(m_rows.Count()) - hh;

    // The area without bars first, then the bars it needs.
    const int cxVScroll = ScrollBarSize(SB_VERT);
    const int cyHScroll = ScrollBarSize(SB_HORZ);
    m_nViewWidth = m_nClientWidth - hw;
    m_nViewHeight = m_nClientHeight - hh;
    // GetClientSize already leaves out the bars that are showing, so their thickness is added back
    // to get the area as if there were none.
    if (HasScrollBar(SB_VERT))
        m_nViewWidth += cxVScroll;
    if (HasScrollBar(SB_HORZ))
        m_nViewHeight += cyHScroll;
    bool horizontal = false;
    bool vertical = false;
    if (m_nTotalWidth > m_nViewWidth) {
        horizontal = true;
        m_nViewHeight -= cyHScroll;
    }
    // Each bar takes room from the other direction. For a view of 200 by 100, bars of 17 and
    // content of 190 by 120, the width fits at first; the height does not, so the vertical bar
    // cuts the width to 183, and now the horizontal bar is needed too, leaving a height of 83.
    if (m_nTotalHeight > m_nViewHeight) {
        vertical = true;
        m_nViewWidth -= cxVScroll;
        if (!horizontal && m_nTotalWidth > m_nViewWidth) {
            horizontal = true;
            m_nViewHeight -= cyHScroll;
        }
    }
    SetScrollBar(SB_VERT, vertical, m_nTotalHeight, m_nViewHeight);
    SetScrollBar(SB_HORZ, horizontal, m_nTotalWidth, m_nViewWidth);
    // The offsets are read back after SetScrollBar because a changed range can force a smaller
    // position. Without a bar the offset must be 0, or content would stay shifted with no way to
    // scroll back.
    SCROLLINFO info{};
    GetScrollBarInfo(SB_HORZ, &info);
    m_nScrollX = horizontal ? info.nPos : 0;
    GetScrollBarInfo(SB_VERT, &info);
    m_nScrollY = vertical ? info.nPos : 0;

    ComputeVisibleRange();
    UpdateClient();
}

// Yields display positions, not physical indexes, plus the near edge of the first item and the far
// edge of the last, in content coordinates. If the content ends before the view does, the lookup
// for the end fails and the last item of the axis is taken.
template <typename T>
void CWyvTableModel::VisibleRange(const CWyvTableAxis<T>& axis, int start, int length, int& first,
                                  int& firstEdge, int& last, int& lastEdge) {
    first = -1;
    last = -1;
    firstEdge = 0;
    lastEdge = 0;
    int count = axis.Count();
    first = axis.PositionFromOffset(start, 0);
    if (first >= 0)
        firstEdge = axis.Offset(first);
    last = axis.PositionFromOffset(start + length, 0);
    if (last >= 0) {
        lastEdge = axis.Offset(last + 1);
    } else if (count > 0) {
        last = count - 1;
        lastEdge = axis.Offset(count);
    }
}

// Needs current scroll offsets and view sizes. The header's size is added to the start because the
// range covers data scrolled past the fixed header. With only a header there is no data, and the
// positions stay at -1.
void CWyvTableModel::ComputeVisibleRange() {
    m_nFirstVisibleColumn = m_nLastVisibleColumn = -1;
    m_nFirstVisibleRow = m_nLastVisibleRow = -1;
    if (m_columns.Count() >= 2) {
        VisibleRange(m_columns, m_nScrollX + HeaderColumnWidth(), m_nViewWidth,
                     m_nFirstVisibleColumn, m_nFirstVisibleColumnX, m_nLastVisibleColumn,
                     m_nLastVisibleColumnX);
    }
    if (m_rows.Count() >= 2) {
        VisibleRange(m_rows, m_nScrollY + HeaderRowHeight(), m_nViewHeight, m_nFirstVisibleRow,
                     m_nFirstVisibleRowY, m_nLastVisibleRow, m_nLastVisibleRowY);
    }
}

// Pass -1 for a direction that should not move; hidden rows and columns are skipped as well. The
// layout is recalculated first so that the view sizes compared below are current.
void CWyvTableModel::EnsureVisible(int nRow, int nCol) {
    RecalcLayout();
    bool changed = false;
    if (nRow != -1 && GetRowY(nRow) >= 0) {
        int top = GetRowY(nRow) - HeaderRowHeight();
        int height = GetRowHeight(nRow);
        int position = m_nScrollY;
        // Scrolls by the least amount that shows the whole row. With a view of 100 at position 0,
        // a row at 150 with height 30 gives 180 - 100 = 80. The second test comes last, so the top
        // wins when the row is taller than the view.
        if (top + height > m_nScrollY + m_nViewHeight)
            position = top + height - m_nViewHeight;
        if (top < position)
            position = top;
        if (position != m_nScrollY) {
            int kept = SetScrollPosition(SB_VERT, position);
            // SetScrollPosition may limit the request, so the kept value, not the wanted one,
            // decides whether anything has to be repainted.
            changed = changed || kept != m_nScrollY;
            m_nScrollY = kept;
        }
    }
    if (nCol != -1 && GetColumnX(nCol) >= 0) {
        int left = GetColumnX(nCol) - HeaderColumnWidth();
        int width = GetColumnWidth(nCol);
        int position = m_nScrollX;
        if (left + width > m_nScrollX + m_nViewWidth)
            position = left + width - m_nViewWidth;
        if (left < position)
            position = left;
        if (position != m_nScrollX) {
            int kept = SetScrollPosition(SB_HORZ, position);
            changed = changed || kept != m_nScrollX;
            m_nScrollX = kept;
        }
    }
    if (changed) {
        ComputeVisibleRange();
        InvalidateAll(FALSE);
        UpdateClient();
    }
}

void CWyvTableModel::Scroll(int nBar, int nCode) {
    SCROLLINFO info{};
    GetScrollBarInfo(nBar, &info);
    const bool vertical = nBar == SB_VERT;
    int position = info.nPos;
    // A page step is two thirds of the visible page, so some content stays in view: a page of 90
    // moves by 60.
    const int step = static_cast<int>((2u * info.nPage) / 3u);
    switch (nCode) {
    case SB_LINEUP:
        if (vertical) {
            // To the nearest row above the first visible one that has a height.
            int target = 0;
            for (int p = m_nFirstVisibleRow - 1; p >= 1; --p) {
                if (m_rows.ExtentAt(p) > 0) {
                    target = p;
                    break;
                }
            }
            // If no row above has a height, the target is still 0, which leads back to the top of
            // the data.
            position = GetRowY(WyvDisplayIndex(target)) - HeaderRowHeight();
        } else {
            position -= 8;
        }
        break;
    case SB_LINEDOWN:
        if (vertical) {
            int target = -1;
            for (int p = m_nFirstVisibleRow + 1; p >= 1 && p < m_rows.Count(); ++p) {
                if (m_rows.ExtentAt(p) >= 1) {
                    target = p;
                    break;
                }
            }
            if (target < 0)
                return; // already at the last row: the position stays
            position = GetRowY(WyvDisplayIndex(target)) - HeaderRowHeight();
        } else {
            position += 8;
        }
        break;
    case SB_PAGEUP:
        position -= step;
        break;
    case SB_PAGEDOWN:
        position += step;
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = info.nTrackPos;
        break;
    case SB_TOP:
        position = 0;
        break;
    case SB_BOTTOM:
        // Deliberately past the last useful position; SetScrollPosition brings it back to its
        // limit.
        position = info.nMax;
        break;
    default:
        return;
    }
    // The switch doesn't check its range: line and page steps may overshoot either end, and the
    // position kept here is the one to store.
    int kept = SetScrollPosition(nBar, position);
    RECT rc;
    SIZE client = GetClientSize();
    if (vertical) {
        m_nScrollY = kept;
        // Only the part below the header row moves in vertical scrolling, and only the part right
        // of the header column in horizontal scrolling, so the fixed header isn't included beyond
        // the margin of 4 pixels.
        rc = {0, HeaderRowHeight(), client.cx, client.cy};
    } else {
        m_nScrollX = kept;
        rc = {HeaderColumnWidth(), 0, client.cx, client.cy};
    }
    ComputeVisibleRange();
    rc.left -= 4;
    rc.top -= 4;
    rc.right += 4;
    rc.bottom += 4;
    InvalidateClient(&rc, FALSE);
    UpdateClient();
}

// Scrolls one line per call, whatever the size of the delta; only its sign counts, and 0 goes
// down.
void CWyvTableModel::WheelScroll(int nDelta) {
    Scroll(SB_VERT, nDelta <= 0 ? SB_LINEDOWN : SB_LINEUP);
}

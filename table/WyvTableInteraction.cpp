/*
 * Turns mouse, keyboard and timer input into hover highlights, resizing, selection, check changes
 * and header drags. HitTestCursor finds what lies under the cursor and stores it as hit cell, hot
 * cell and border or check box flags; the press handlers act on that state, the move handler
 * carries the gesture on, and the release handlers finish it and clear the press flags. Hit and
 * hot cells are kept in display form but the focus in physical form, so comparisons between them
 * convert first. The window services at the end record their state in members, so that gestures
 * can run without a window.
 */
#include "table/WyvTableInteraction.h"

#include "table/WyvTableGeometry.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

constexpr UINT_PTR kHoverTimer = 1;
// A drag starts only above this distance: 8 pixels still make a click, 9 make a drag.
constexpr int kDragThreshold = 8;

RECT Grow(RECT rc, int d) {
    rc.left -= d;
    rc.top -= d;
    rc.right += d;
    rc.bottom += d;
    return rc;
}

// The right and bottom edges lie outside, so two adjoining cells never both contain a point.
bool Contains(const RECT& rc, POINT pt) {
    return pt.x >= rc.left && pt.x < rc.right && pt.y >= rc.top && pt.y < rc.bottom;
}

bool IsEmpty(const RECT& rc) {
    return rc.right <= rc.left || rc.bottom <= rc.top;
}

// Restores the redraw switch when a handler that forced it on returns.
struct RedrawForced {
    // Held by reference, so the destructor puts the switch itself back on each early return of a
    // handler.
    BOOL& flag;
    BOOL saved;
    explicit RedrawForced(BOOL& f) : flag(f), saved(f) { flag = TRUE; }
    ~RedrawForced() { flag = saved; }
};

} // namespace

CWyvTableInteraction::CWyvTableInteraction() = default;
CWyvTableInteraction::~CWyvTableInteraction() = default;

RECT CWyvTableInteraction::ClientToScreenRect(RECT rc) const {
    POINT a = ClientToScreenPoint({rc.left, rc.top});
    POINT b = ClientToScreenPoint({rc.right, rc.bottom});
    return RECT{a.x, a.y, b.x, b.y};
}

// ---------------------------------------------------------------------------
// Hit testing and hover
// ---------------------------------------------------------------------------
BOOL CWyvTableInteraction::HandleSetCursor(BOOL bForThisWindow, UINT nHitTest) {
    if (!bForThisWindow || nHitTest != HTCLIENT) {
        // Outside the client area no cell may stay hit, or a later press could act on it. FALSE
        // means that no cursor shape was set here.
        m_nHitRow = m_nHitColumn = -1;
        return FALSE;
    }
    POINT pt = GetCursorClientPos();
    SIZE client = GetClientSize();
    if (pt.x < 0 || pt.y < 0 || pt.x >= client.cx || pt.y >= client.cy) {
        m_bOnColumnBorder = m_bOnRowBorder = m_bOnCheckBox = FALSE;
        SetHotCell(-1, -1);
        return TRUE;
    }
    HitTestCursor();
    if (m_bOnColumnBorder) {
        SetCursorShape(IDC_SIZEWE);
        return TRUE;
    }
    if (m_bOnRowBorder) {
        SetCursorShape(IDC_SIZENS);
        return TRUE;
    }
    return FALSE;
}

// Works in table coordinates: the scroll offset is added except inside the header row or column,
// which do not scroll. A border found nearby then replaces the plain hit, and a check box is
// looked for only in data cells.
void CWyvTableInteraction::HitTestCursor() {
    m_bOnColumnBorder = m_bOnRowBorder = FALSE;
    const POINT cursor = GetCursorClientPos();
    const SIZE client = GetClientSize();
    if (cursor.x < 0 || cursor.y < 0 || cursor.x >= client.cx || cursor.y >= client.cy) {
        m_bOnCheckBox = FALSE;
        SetHotCell(-1, -1);
        return;
    }
    const int hw = HeaderColumnWidth();
    const int hh = HeaderRowHeight();
    const bool inHeaderRow = IsRowVisible(0) && cursor.y < hh;
    const bool inHeaderColumn = IsColumnVisible(0) && cursor.x < hw;
    const int x = inHeaderColumn ? cursor.x : cursor.x + m_nScrollX;
    const int y = inHeaderRow ? cursor.y : cursor.y + m_nScrollY;
    int hitRow = RowFromY(y);
    int hitColumn = ColumnFromX(x);

    const bool ctrl = IsKeyDown(VK_CONTROL);
    // Ctrl widens the border zone from 3 to 9 pixels on each side. For rows this holds only while
    // nothing is selected, which leaves more of the row header to Ctrl clicks that change a
    // selection.
    const int columnZone = ctrl ? 9 : 3;
    const int rowZone = ctrl && m_nSelectedCount == 0 ? 9 : 3;

    if (m_bColumnResize && inHeaderRow && m_nLastVisibleColumn >= 0) {
        // The visible columns are walked from right to left, with edge as the right border plus
        // the zone. For a border at 200 and a zone of 3, edge is 203 and x from 198 to 203 hits;
        // taking off the width moves on to the column before.
        int edge = m_nLastVisibleColumnX + columnZone;
        // The cap keeps ItemAt in range should the stored last column lie past the end of the
        // axis.
        for (int p = std::min(m_nLastVisibleColumn, m_columns.Count() - 1);
             p >= m_nFirstVisibleColumn && p >= 0 && x <= edge; --p) {
            const CWyvTableColumn* column = m_columns.ItemAt(p);
            if (column->IsHidden())
                continue;
            // A fixed column offers no border, yet its width must still come off edge for the
            // columns before it.
            if (!column->fixed && x > edge - 2 * columnZone) {
                hitColumn = WyvDisplayIndex(p);
                m_bOnColumnBorder = TRUE;
                break;
            }
            edge -= column->width;
        }
        // The header column's own border is tried last, so a data column's border wins where the
        // zones overlap.
        const CWyvTableColumn* header = m_columns.Item(0);
        if (!m_bOnColumnBorder && header && !header->IsHidden() && !header->fixed &&
            x >= hw - columnZone && x <= hw + columnZone) {
            hitColumn = 0;
            m_bOnColumnBorder = TRUE;
        }
    }
    if (m_bRowResize && inHeaderColumn && m_nLastVisibleRow >= 0) {
        // The same walk upwards over the rows, with edge as the lower border plus the zone.
        int edge = m_nLastVisibleRowY + rowZone;
        for (int p = std::min(m_nLastVisibleRow, m_rows.Count() - 1);
             p >= m_nFirstVisibleRow && p >= 0 && y <= edge; --p) {
            const CWyvTableRow* row = m_rows.ItemAt(p);
            if (row->IsHidden())
                continue;
            if (!row->fixed && y > edge - 2 * rowZone) {
                hitRow = WyvDisplayIndex(p);
                m_bOnRowBorder = TRUE;
                break;
            }
            edge -= row->height;
        }
        const CWyvTableRow* header = m_rows.Item(0);
        if (!m_bOnRowBorder && header && !header->IsHidden() && !header->fixed &&
            y >= hh - rowZone && y <= hh + rowZone) {
            hitRow = 0;
            m_bOnRowBorder = TRUE;
        }
    }

    // This flag must be settled before SetHotCell runs below, which keeps the tracked rectangle
    // while the cursor is on a box.
    m_bOnCheckBox = FALSE;
    if (!inHeaderRow && !inHeaderColumn) {
        const CWyvTableCell* cell = GetCell(hitRow, hitColumn);
        if (cell && cell->HasCheckBox()) {
            RECT rc = GetCellRect(hitRow, hitColumn);
            // HandleLButtonUp insets the cell in the same way; the two must agree, or a press and
            // a release on one spot could give different answers.
            rc.left += m_nCellMargin;
            rc.right -= m_nCellMargin;
            RECT box = CheckBoxRect(cell->m_format, rc);
            m_bOnCheckBox = Contains(box, cursor);
            if (m_bOnCheckBox) {
                RECT grown = Grow(box, 4);
                InvalidateClient(&grown, TRUE);
                RECT screen = ClientToScreenRect(box);
                SetHotRect(&screen);
            }
        }
    }

    m_nHitRow = ToDisplayRow(hitRow);
    m_nHitColumn = ToDisplayColumn(hitColumn);
    SetHotCell(hitRow, hitColumn);
}

// Does nothing while the cell stays the same, which spares a repaint on each cursor message.
// Otherwise the old and the new cell are both repainted with 4 pixels around them.
void CWyvTableInteraction::SetHotCell(int nRow, int nCol) {
    int row = ToDisplayRow(nRow);
    int column = ToDisplayColumn(nCol);
    if (row == m_nHotRow && column == m_nHotColumn)
        return;
    RECT old = Grow(GetCellRect(m_nHotRow, m_nHotColumn), 4);
    InvalidateClient(&old, TRUE);
    RECT now = Grow(GetCellRect(row, column), 4);
    InvalidateClient(&now, TRUE);
    m_nHotRow = row;
    m_nHotColumn = column;
    // Over a column header the whole header row is tracked, as column -1 stands for the entire
    // row. Moving from header to header stays inside that rectangle; only leaving the row lets the
    // timer act.
    if (row == 0 && column != -1 && WyvDisplayPosition(column) > 0) {
        RECT screen = ClientToScreenRect(GetCellRect(0, -1));
        SetHotRect(&screen);
    } else if (column == 0 && row != -1 && WyvDisplayPosition(row) > 0) {
        RECT screen = ClientToScreenRect(GetCellRect(-1, 0));
        SetHotRect(&screen);
    } else if (!m_bOnCheckBox) {
        // Over a check box the box itself stays tracked, so that its highlight
        // goes when the cursor leaves the window straight from the box.
        SetHotRect(nullptr);
    }
}

// Rectangle and timer are set together: the timer starts with a rectangle to watch, and an empty
// rectangle means that nothing is tracked.
void CWyvTableInteraction::SetHotRect(const RECT* pScreenRect) {
    if (pScreenRect) {
        m_rcHot = *pScreenRect;
        StartHoverTimer();
    } else {
        m_rcHot = RECT{0, 0, 0, 0};
        StopHoverTimer();
    }
}

// Catches a cursor that has left the tracked area without a further mouse message to this window.
// While the mouse is captured nothing is done, because the running gesture then relies on the hit
// and hot cells.
void CWyvTableInteraction::HandleTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kHoverTimer || HasMouseCapture() || IsEmpty(m_rcHot))
        return;
    POINT screen = ClientToScreenPoint(GetCursorClientPos());
    if (Contains(m_rcHot, screen))
        return;
    StopHoverTimer();
    HitTestCursor();
    POINT origin = ClientToScreenPoint({0, 0});
    // m_rcHot is in screen coordinates, so the client origin is taken off before the area is
    // invalidated.
    RECT rc = m_rcHot;
    rc.left -= origin.x;
    rc.right -= origin.x;
    rc.top -= origin.y;
    rc.bottom -= origin.y;
    rc = Grow(rc, 4);
    InvalidateClient(&rc, TRUE);
    SetHotRect(nullptr);
}

// Another row may now lie under a resting cursor, so the hit is worked out again. During a capture
// it stays as it is, because the running gesture uses it.
void CWyvTableInteraction::AfterRowDeleted() {
    if (!HasMouseCapture())
        HitTestCursor();
}

// ---------------------------------------------------------------------------
// Left button
// ---------------------------------------------------------------------------
void CWyvTableInteraction::HandleLButtonDown(POINT pt) {
    TakeFocus();
    SetMouseCapture(TRUE);
    m_ptPress = pt;
    m_bResizing = FALSE;
    m_bColumnHeaderPressed = m_bRowHeaderPressed = m_bCellPressed = FALSE;
    m_bPressedOnCheckBox = FALSE;
    m_bMovedOff = FALSE;
    m_bDragArmed = FALSE;
    const BOOL ctrl = IsKeyDown(VK_CONTROL);
    const BOOL shift = IsKeyDown(VK_SHIFT);

    // A press on a border only resizes: no selection, focus change or notification follows.
    if (m_bOnColumnBorder || m_bOnRowBorder) {
        m_bResizing = TRUE;
        return;
    }
    RedrawForced redraw(m_bRedraw);
    const int row = m_nHitRow;
    const int column = m_nHitColumn;
    const SIZE client = GetClientSize();
    if (row == -1 || column == -1 || (row == 0 && column == 0)) {
        DeselectAllRows(TRUE);
    } else if (row == 0) {
        m_bColumnHeaderPressed = TRUE;
        InvalidateCell(0, column, FALSE);
        m_bDragArmed = m_bColumnDrag;
        if (m_bDragArmed) {
            m_nDropPos = -1;
            RECT cell = GetCellRect(0, column);
            // The cursor is held in the part of the header row to the right of the header column,
            // so it stays level with the possible targets.
            RECT confine =
                ClientToScreenRect(RECT{HeaderColumnWidth(), cell.top, client.cx, cell.bottom});
            ConfineCursor(&confine);
        }
    } else if (column == 0) {
        m_bDragArmed = m_bRowDrag;
        m_bRowHeaderPressed = TRUE;
        if (m_bRowSelect) {
            // Ctrl and Shift are for selecting, so they rule out a drag. This must be settled
            // before SelectOnPress, which allows a range drag only when no header drag is armed.
            m_bDragArmed = m_bDragArmed && !ctrl && !shift;
            SelectOnPress(shift, ctrl);
        }
        InvalidateCell(row, -1, FALSE);
        SetFocusCell(row, -1);
        if (m_bDragArmed) {
            m_nDropPos = -1;
            RECT cell = GetCellRect(row, 0);
            RECT confine =
                ClientToScreenRect(RECT{cell.left, HeaderRowHeight(), cell.right, client.cy});
            ConfineCursor(&confine);
        }
    } else {
        // A nonzero answer from the owner cancels the press: m_bCellPressed stays FALSE, so the
        // release changes no selection or check mark and sends no click.
        if (SendNotify(WYVTN_CELL_LDOWN, row, column, 0))
            return;
        m_bCellPressed = TRUE;
        m_bPressedOnCheckBox = m_bOnCheckBox;
        if (!m_bOnCheckBox && m_bRowSelect && m_bFullRowSelect)
            SelectOnPress(shift, ctrl);
        // The focus moves after the selection, because a Shift press extends from the old focus
        // row.
        SetFocusCell(row, column);
    }
}

// Selects at once on the press and leaves two notes for SelectOnRelease: whether the row was
// selected before, and whether moving the mouse may extend a range.
void CWyvTableInteraction::SelectOnPress(BOOL bShift, BOOL bCtrl) {
    if (m_nFocusRow != -1 && m_bMultiSelect && bShift) {
        SelectRowRange(m_nFocusRow, m_nHitRow, TRUE);
        // Cleared so that the release does not deselect the row on which the Shift range ended.
        m_bWasSelected = FALSE;
        return;
    }
    // Read before SelectRow changes the answer, since only a row that was already selected may be
    // deselected on release.
    m_bWasSelected = IsRowSelected(m_nHitRow);
    SelectRow(m_nHitRow, bCtrl, TRUE);
    m_bRangeDrag = m_bMultiSelect && m_bFullRowSelect && !m_bDragArmed;
}

// A range drag that ended on another row selects everything from the focus row to the hit row.
// Otherwise only a row selected before the press is touched: it is deselected if it is the single
// selected one or Ctrl is down.
void CWyvTableInteraction::SelectOnRelease() {
    if (m_bRangeDrag && m_nHitRow != -1 && ToPhysicalRow(m_nHitRow) != m_nFocusRow) {
        SelectRowRange(m_nFocusRow, m_nHitRow, FALSE);
        InvalidateAll(TRUE);
        return;
    }
    if (!m_bWasSelected)
        return;
    RedrawForced redraw(m_bRedraw);
    if (m_nSelectedCount == 1 || IsKeyDown(VK_CONTROL))
        DeselectRow(m_nHitRow, TRUE);
    else
        SelectRow(m_nHitRow, FALSE, TRUE);
}

// Both positions count before the move. With the order 0 1 2 3, moving position 1 after 3 gives 0
// 2 3 1 and returns 3; moving 3 after 1 gives 0 1 3 2 and returns 2. Removing the entry shifts the
// later ones down by one, hence the two cases. The positions must differ, which HandleMouseMove
// ensures by turning a drop onto itself into -1.
template <typename T>
int CWyvTableInteraction::MoveInOrder(CWyvTableAxis<T>& axis, int from, int after) {
    std::vector<DWORD>& order = axis.order;
    DWORD moved = order.at(static_cast<size_t>(from));
    order.erase(order.begin() + from);
    int to = from < after ? after : after + 1;
    order.insert(order.begin() + to, moved);
    axis.Touch();
    return to;
}

void CWyvTableInteraction::HandleMouseMove(POINT pt) {
    RedrawForced redraw(m_bRedraw);
    const SIZE client = GetClientSize();

    if (m_bResizing) {
        if (m_bOnColumnBorder && m_nHotColumn != -1) {
            // The width is the cursor in table coordinates less the column's left edge: scroll 50,
            // cursor 130 and left edge 100 give 80. The header column does not scroll, so there
            // the cursor position is the width itself.
            int width = m_nHotColumn == 0 ? pt.x : m_nScrollX + pt.x - GetColumnX(m_nHotColumn);
            SetColumnWidth(m_nHotColumn, width);
        } else if (m_bOnRowBorder && m_nHotRow != -1) {
            int height = m_nHotRow == 0 ? pt.y : m_nScrollY + pt.y - GetRowY(m_nHotRow);
            SetRowHeight(m_nHotRow, height);
        }
        return;
    }

    const int cx = m_nScrollX + pt.x;
    const int cy = m_nScrollY + pt.y;
    const int hw = HeaderColumnWidth();
    const int hh = HeaderRowHeight();
    if (m_bColumnHeaderPressed || m_bRowHeaderPressed) {
        // Clamped to the table so that a drag past either end still has a target.
        int hitColumn = cx < 0                     ? 0
                        : cx >= hw + m_nTotalWidth ? WyvDisplayIndex(m_columns.Count() - 1)
                                                   : ColumnFromX(cx);
        int hitRow = cy < 0                      ? 0
                     : cy >= hh + m_nTotalHeight ? WyvDisplayIndex(m_rows.Count() - 1)
                                                 : RowFromY(cy);
        m_nHitRow = ToDisplayRow(hitRow);
        m_nHitColumn = ToDisplayColumn(hitColumn);
    }

    if (m_bColumnHeaderPressed) {
        if (!m_bDragging) {
            if (!m_bDragArmed || std::abs(pt.x - m_ptPress.x) <= kDragThreshold)
                return;
            m_bDragging = TRUE;
        }
        // The hot column is still the pressed one, as only the hit cell follows the cursor during
        // a drag.
        const int dragged = WyvDisplayPosition(m_nHotColumn);
        // A target means "insert after this position", and the left half of a column picks the one
        // before it: over position 5 the target is 4 in the left half and 5 in the right half.
        int target = m_nHitColumn == -1 ? -1 : WyvDisplayPosition(m_nHitColumn);
        if (target != -1 && cx < GetColumnX(m_nHitColumn) + GetColumnWidth(m_nHitColumn) / 2)
            target -= 1;
        // Dropping a column after itself or after its left neighbour changes nothing, so for
        // position 2 the targets 2 and 1 become -1, which stands for no drop.
        if (target == dragged || target == dragged - 1)
            target = -1;
        if (target != m_nDropPos) {
            m_nDropPos = target;
            RECT rc = Grow(RECT{0, 0, client.cx, hh}, 4);
            InvalidateClient(&rc, TRUE);
        }
        // The first move past the threshold creates the window and later moves shift it. The drag
        // goes on even without a window, because the drop depends on m_nDropPos alone.
        if (!HasDragWindow()) {
            const CWyvTableColumn* column = GetColumn(m_nHotColumn);
            RECT screen = ClientToScreenRect(GetCellRect(0, m_nHotColumn));
            if (column)
                CreateDragWindow(&column->header, screen, TRUE);
        } else {
            DragWindowFollowCursor();
        }
        return;
    }

    if (m_bRowHeaderPressed) {
        if (!m_bDragging) {
            if (m_bDragArmed) {
                if (std::abs(pt.y - m_ptPress.y) <= kDragThreshold)
                    return;
                m_bDragging = TRUE;
            } else {
                // With no header drag armed, moving extends a range instead: the hit row is
                // scrolled into view and the table repainted, while the rows themselves are
                // selected only in SelectOnRelease.
                if (m_bRowSelect && m_bMultiSelect && m_bFullRowSelect) {
                    int position = m_nHitRow == -1 ? -1 : WyvDisplayPosition(m_nHitRow);
                    if (position >= m_nLastVisibleRow || position < m_nFirstVisibleRow)
                        EnsureVisible(m_nHitRow, -1);
                    InvalidateAll(FALSE);
                }
                return;
            }
        }
        const int dragged = WyvDisplayPosition(m_nHotRow);
        // The rule is the one used for columns, with the upper half of a row choosing the row
        // before it.
        int target = m_nHitRow == -1 ? -1 : WyvDisplayPosition(m_nHitRow);
        if (target != -1 && cy < GetRowY(m_nHitRow) + GetRowHeight(m_nHitRow) / 2)
            target -= 1;
        if (target == dragged || target == dragged - 1)
            target = -1;
        if (target != m_nDropPos) {
            m_nDropPos = target;
            RECT rc = Grow(RECT{0, 0, hw, client.cy}, 4);
            InvalidateClient(&rc, TRUE);
        }
        if (!HasDragWindow()) {
            const CWyvTableRow* row = GetRow(m_nHotRow);
            RECT screen = ClientToScreenRect(GetCellRect(m_nHotRow, 0));
            if (row)
                CreateDragWindow(&row->header, screen, FALSE);
        } else {
            DragWindowFollowCursor();
        }
        return;
    }

    if (m_bCellPressed) {
        int hitRow = RowFromY(cy);
        int hitColumn = ColumnFromX(cx);
        m_nHitRow = ToDisplayRow(hitRow);
        m_nHitColumn = ToDisplayColumn(hitColumn);
        // Once set, this stays set even if the cursor returns to the pressed cell, so the release
        // then leaves the check mark alone.
        if (ToPhysicalRow(m_nHitRow) != m_nFocusRow ||
            ToPhysicalColumn(m_nHitColumn) != m_nFocusColumn)
            m_bMovedOff = TRUE;
        if (!m_bPressedOnCheckBox && m_bRowSelect && m_bMultiSelect && m_bFullRowSelect) {
            int position = m_nHitRow == -1 ? -1 : WyvDisplayPosition(m_nHitRow);
            if (position >= m_nLastVisibleRow || position < m_nFirstVisibleRow)
                EnsureVisible(m_nHitRow, -1);
            InvalidateAll(FALSE);
        }
    }
}

void CWyvTableInteraction::HandleLButtonUp(POINT pt) {
    const BOOL saved = m_bRedraw;
    // The capture and the cursor limits end before any notification goes out, so the owner's
    // handler runs with a free mouse.
    SetMouseCapture(FALSE);
    ConfineCursor(nullptr);

    if (m_bColumnHeaderPressed) {
        m_bColumnHeaderPressed = FALSE;
        InvalidateCell(0, m_nHitColumn, FALSE);
        UpdateClient();
        if (m_nDropPos != -1) {
            // The order changes first, so that GetCellRect yields the new place to which the
            // window slides.
            int to = MoveInOrder(m_columns, WyvDisplayPosition(m_nHotColumn), m_nDropPos);
            if (HasDragWindow()) {
                RECT cell = GetCellRect(0, WyvDisplayIndex(to));
                DragWindowSlideTo(ClientToScreenPoint({cell.left, cell.top}));
            }
            m_bDragging = FALSE;
            ComputeVisibleRange();
            m_nDropPos = -1;
            InvalidateAll(FALSE);
        } else if (!m_bDragging) {
            // Only a press that never became a drag counts as a click. The owner prevents the
            // built-in sort with a nonzero answer.
            if (SendNotify(WYVTN_COLHDR_CLICK, m_nHotRow, m_nHotColumn, 0) == 0)
                SortByColumn(m_nHotColumn);
        }
    } else if (m_bRowHeaderPressed) {
        m_bRowHeaderPressed = FALSE;
        InvalidateCell(m_nHotRow, 0, TRUE);
        UpdateClient();
        if (m_nDropPos != -1) {
            m_bDragging = FALSE;
            // Rows moved by hand need no longer follow a sort, so no sort column is kept.
            m_nSortColumn = -1;
            int to = MoveInOrder(m_rows, WyvDisplayPosition(m_nHotRow), m_nDropPos);
            if (HasDragWindow()) {
                RECT cell = GetCellRect(WyvDisplayIndex(to), 0);
                DragWindowSlideTo(ClientToScreenPoint({cell.left, cell.top}));
            }
            ComputeVisibleRange();
            m_nDropPos = -1;
            InvalidateAll(FALSE);
        } else if (!m_bDragging) {
            if (m_bRowSelect)
                SelectOnRelease();
            SendNotify(WYVTN_ROWHDR_CLICK, m_nHotRow, m_nHotColumn, 0);
        }
    } else if (m_bCellPressed) {
        // The selection is finished first, because the check state chosen below can depend on it.
        if (!m_bPressedOnCheckBox && m_bRowSelect && m_bFullRowSelect)
            SelectOnRelease();
        const CWyvTableCell* cell = GetCell(m_nHitRow, m_nHitColumn);
        if (!m_bMovedOff && cell && cell->HasCheckBox()) {
            if (m_bPressedOnCheckBox) {
                bool inside = true;
                // Unless a click anywhere in the cell counts, the release must fall on the box
                // just as the press did.
                if (!m_bCheckOnCellClick) {
                    RECT rc = GetCellRect(m_nHitRow, m_nHitColumn);
                    rc.left += m_nCellMargin;
                    rc.right -= m_nCellMargin;
                    inside = Contains(CheckBoxRect(cell->m_format, rc), pt);
                }
                if (inside)
                    ToggleFocusCheck();
            } else if (m_bCheckOnCellClick && m_nSelectedCount <= 1) {
                int state;
                // With row selection the check mark follows whether the row is now selected.
                // Without it the state flips, and an indeterminate one becomes checked.
                if (m_bRowSelect)
                    state = IsRowSelected(m_nHitRow) ? WYVTC_CHECKED : WYVTC_UNCHECKED;
                else
                    state = cell->check != WYVTC_CHECKED ? WYVTC_CHECKED : WYVTC_UNCHECKED;
                SetCheck(m_nHitRow, m_nHitColumn, state, TRUE);
            }
        }
        SendNotify(WYVTN_CELL_CLICK, m_nHitRow, m_nHitColumn, 0);
    }

    // This part also runs after a resize or a press the owner refused, so no gesture state reaches
    // the next press.
    DestroyDragWindow();
    m_bRedraw = saved;
    m_bRangeDrag = FALSE;
    m_bColumnHeaderPressed = m_bRowHeaderPressed = m_bCellPressed = FALSE;
    m_bResizing = FALSE;
    m_bDragging = FALSE;
    m_nDropPos = -1;
}

// ---------------------------------------------------------------------------
// Right button and double clicks
// ---------------------------------------------------------------------------
void CWyvTableInteraction::HandleRButtonDown(POINT) {
    m_bResizing = FALSE;
    m_bColumnHeaderPressed = m_bRowHeaderPressed = m_bCellPressed = FALSE;
    m_bMovedOff = FALSE;
    m_bDragArmed = FALSE;
    if (m_bOnColumnBorder || m_bOnRowBorder)
        return;
    SetMouseCapture(TRUE);
    const int row = m_nHitRow;
    const int column = m_nHitColumn;
    if (row == -1 || column == -1 || (row == 0 && column == 0)) {
        DeselectAllRows(TRUE);
    } else if (row == 0) {
        m_bColumnHeaderPressed = TRUE;
    } else if (column == 0) {
        m_bRowHeaderPressed = TRUE;
    } else {
        if (SendNotify(WYVTN_CELL_RDOWN, row, column, 0))
            return;
        m_bCellPressed = TRUE;
        m_bPressedOnCheckBox = FALSE;
        if (!m_bOnCheckBox && m_bRowSelect && m_bFullRowSelect)
            SelectOnPress(FALSE, FALSE);
        // Drops the note SelectOnPress has just made, so that a right click does not deselect a
        // row that was already selected.
        m_bWasSelected = FALSE;
        SetFocusCell(row, column);
    }
}

void CWyvTableInteraction::HandleRButtonUp(POINT) {
    if (!HasMouseCapture())
        return;
    SetMouseCapture(FALSE);
    if (m_bColumnHeaderPressed) {
        SendNotify(WYVTN_COLHDR_RCLICK, m_nHitRow, m_nHitColumn, 0);
    } else if (m_bRowHeaderPressed) {
        SendNotify(WYVTN_ROWHDR_RCLICK, m_nHitRow, m_nHitColumn, 0);
    } else if (m_bCellPressed) {
        if (m_bRowSelect && m_bFullRowSelect)
            SelectOnRelease();
        SendNotify(WYVTN_CELL_RCLICK, m_nHitRow, m_nHitColumn, 0);
    }
    m_bColumnHeaderPressed = m_bRowHeaderPressed = m_bCellPressed = FALSE;
    m_bRangeDrag = FALSE;
}

void CWyvTableInteraction::HandleLButtonDblClk(POINT pt) {
    // Borders come first, because a column border in the header also has hit row 0 and would pass
    // for a header double click.
    if (m_bOnColumnBorder) {
        AutoFitColumn(m_nHitColumn);
    } else if (m_bOnRowBorder) {
        AutoFitRow(m_nHitRow);
    } else if (m_nHitRow == 0) {
        SendNotify(WYVTN_COLHDR_DBLCLK, 0, m_nHitColumn, 0);
    } else if (m_nHitColumn == 0) {
        SendNotify(WYVTN_ROWHDR_DBLCLK, m_nHitRow, 0, 0);
    } else if (m_bOnCheckBox) {
        // Windows sends the second press of a double click as this message, so it is handled as a
        // press here and quick clicks on a box each count.
        HandleLButtonDown(pt);
    } else {
        SendNotify(WYVTN_CELL_DBLCLK, m_nHitRow, m_nHitColumn, 0);
    }
}

// Later levels override earlier ones in the order table, row, column, cell, and only where the
// font flag is set. Row font 2 and column font 3 give 3 unless the cell names its own; a set flag
// with font 0 goes back to the control font.
int CWyvTableInteraction::FontNumberOf(int nRow, int nCol) const {
    int font = 0;
    auto apply = [&font](const WYVTABLE_FORMAT& f) {
        if (f.flags & WYVTF_FONT)
            font = f.font;
    };
    apply(m_format);
    if (const CWyvTableRow* row = GetRow(nRow))
        apply(row->m_format);
    if (const CWyvTableColumn* column = GetColumn(nCol))
        apply(column->m_format);
    if (const CWyvTableCell* cell = GetCell(nRow, nCol))
        apply(cell->m_format);
    return font;
}

void CWyvTableInteraction::AutoFitColumn(int nCol) {
    const CWyvTableColumn* column = GetColumn(nCol);
    if (!column)
        return;
    // Cells are looked up by physical column, while the rows are walked by display position,
    // starting at 1 to pass over the header row.
    const int physical = ToPhysicalColumn(nCol);
    int best = std::max(MeasureText(0, column->header.text).cx + 2 * m_nCellMargin + 13, 1);
    for (int position = 1; position < m_rows.Count(); ++position) {
        const CWyvTableRow* row = m_rows.ItemAt(position);
        if (row->IsHidden())
            continue;
        // The header column shows the rows' header texts, which are measured in the control font
        // and need no room for images or boxes.
        if (physical == 0) {
            best = std::max(best, MeasureText(0, row->header.text).cx + 2 * m_nCellMargin);
            continue;
        }
        const CWyvTableCell* cell = row->Cell(physical);
        if (!cell)
            continue;
        int font = FontNumberOf(WyvDisplayIndex(position), physical);
        int tw = MeasureText(font, cell->text).cx + 2 * m_nCellMargin;
        // With a margin of 3, a text 24 wide gives tw = 30 and, without image or box, a need of
        // 31. The widest visible row decides.
        best = std::max(best, CellWidthNeed(tw, cell->m_format, *column));
    }
    SetColumnWidth(nCol, best);
}

void CWyvTableInteraction::AutoFitRow(int nRow) {
    const CWyvTableRow* row = GetRow(nRow);
    if (!row)
        return;
    const int physical = ToPhysicalRow(nRow);
    // The default height is the lower limit, so a need of 15 leaves a default of 20 in place. It
    // is also the result for the header row, whose texts are not measured.
    int best = m_nDefRowHeight;
    if (physical != 0) {
        for (int position = 1; position < m_columns.Count(); ++position) {
            int columnPhysical = m_columns.At(position);
            const CWyvTableColumn* column = m_columns.Item(columnPhysical);
            const CWyvTableCell* cell = row->Cell(columnPhysical);
            if (column->IsHidden() || !cell)
                continue;
            int font = FontNumberOf(physical, columnPhysical);
            int th = MeasureText(font, cell->text).cy;
            best = std::max(best, CellHeightNeed(th, cell->m_format, *column));
        }
    }
    SetRowHeight(nRow, best);
}

// ---------------------------------------------------------------------------
// Keys
// ---------------------------------------------------------------------------
BOOL CWyvTableInteraction::HandleKeyDown(UINT nVirtKey) {
    switch (nVirtKey) {
    case VK_UP:
        MoveFocusUp();
        return TRUE;
    case VK_DOWN:
        MoveFocusDown();
        return TRUE;
    case VK_LEFT:
        MoveFocusLeft();
        return TRUE;
    case VK_RIGHT:
        MoveFocusRight();
        return TRUE;
    case VK_SPACE:
        ToggleFocusCheck();
        return TRUE;
    case VK_DELETE:
        // Here an answer of 0 refuses, unlike at a cell press: rows are deleted only after a
        // nonzero answer, and a second notification then reports it.
        if (SendNotify(WYVTN_DELETEKEY, -1, -1, 0) == 0)
            return FALSE;
        DeleteSelectedRows();
        SendNotify(WYVTN_ROWSDELETED, -1, -1, 0);
        return TRUE;
    default:
        return FALSE;
    }
}

void CWyvTableInteraction::MoveFocusUp() {
    MoveFocusVertically(-1);
}
void CWyvTableInteraction::MoveFocusDown() {
    MoveFocusVertically(1);
}
void CWyvTableInteraction::MoveFocusLeft() {
    MoveFocusHorizontally(-1);
}
void CWyvTableInteraction::MoveFocusRight() {
    MoveFocusHorizontally(1);
}

void CWyvTableInteraction::MoveFocusVertically(int step) {
    if (m_nFocusRow == -1)
        return;
    RedrawForced redraw(m_bRedraw);
    // Steps through display positions, passing over hidden rows and keeping off the header at 0.
    // With position 5 hidden, Down from 4 goes to 6; at either end the loop finds nothing and the
    // focus stays.
    for (int p = m_rows.Position(m_nFocusRow) + step; p >= 1 && p < m_rows.Count(); p += step) {
        if (m_rows.ItemAt(p)->IsHidden())
            continue;
        int row = WyvDisplayIndex(p);
        // With Ctrl held the focus moves and the selection stays.
        if (!IsKeyDown(VK_CONTROL) && m_bFullRowSelect)
            SelectRow(row, IsKeyDown(VK_SHIFT), TRUE);
        SetFocusCell(row, m_nFocusColumn);
        EnsureVisible(row, -1);
        return;
    }
}

// Works like the vertical move but leaves the selection alone, and it scrolls only sideways
// because row -1 stands for none.
void CWyvTableInteraction::MoveFocusHorizontally(int step) {
    if (m_nFocusColumn == -1)
        return;
    for (int p = m_columns.Position(m_nFocusColumn) + step; p >= 1 && p < m_columns.Count();
         p += step) {
        if (m_columns.ItemAt(p)->IsHidden())
            continue;
        int column = WyvDisplayIndex(p);
        SetFocusCell(m_nFocusRow, column);
        EnsureVisible(-1, column);
        return;
    }
}

// ---------------------------------------------------------------------------
// Window services without a window
// ---------------------------------------------------------------------------
void CWyvTableInteraction::TakeFocus() {}
// The capture is a plain flag here, which HandleTimer, AfterRowDeleted and HandleRButtonUp read
// back through HasMouseCapture.
void CWyvTableInteraction::SetMouseCapture(BOOL bCapture) {
    m_bSimCapture = bCapture;
}
BOOL CWyvTableInteraction::HasMouseCapture() const {
    return m_bSimCapture;
}
POINT CWyvTableInteraction::GetCursorClientPos() const {
    return m_ptSimCursor;
}
// Adding a stored origin keeps client and screen coordinates distinct, as the hover rectangles
// need.
POINT CWyvTableInteraction::ClientToScreenPoint(POINT pt) const {
    return POINT{pt.x + m_ptSimOrigin.x, pt.y + m_ptSimOrigin.y};
}
// The last rectangle remains stored when the limits are lifted; m_bSimClip tells whether it
// applies.
void CWyvTableInteraction::ConfineCursor(const RECT* pScreenRect) {
    m_bSimClip = pScreenRect != nullptr;
    if (pScreenRect)
        m_rcSimClip = *pScreenRect;
}
// Keys other than Ctrl and Shift count as up.
BOOL CWyvTableInteraction::IsKeyDown(int nVirtKey) const {
    if (nVirtKey == VK_CONTROL)
        return m_bSimCtrl;
    if (nVirtKey == VK_SHIFT)
        return m_bSimShift;
    return FALSE;
}
void CWyvTableInteraction::StartHoverTimer() {
    m_bSimTimer = TRUE;
}
void CWyvTableInteraction::StopHoverTimer() {
    m_bSimTimer = FALSE;
}
void CWyvTableInteraction::SetCursorShape(LPCSTR pszCursor) {
    m_pszSimCursor = pszCursor;
}
// The font number is ignored, so a text of 4 bytes measures 24 by 12 in any font.
SIZE CWyvTableInteraction::MeasureText(int, LPCSTR pszText) const {
    // Without a window every byte is taken as 6 pixels wide, a line as 12 high.
    return SIZE{static_cast<LONG>(6 * std::strlen(pszText)), 12};
}
// m_bSimDragAvailable decides whether creation succeeds, so a drag can run with or without a
// window; HasDragWindow then reports the outcome to the move and release handlers.
BOOL CWyvTableInteraction::CreateDragWindow(const CWyvTableCell*, const RECT&, BOOL) {
    m_bSimDragWindow = m_bSimDragAvailable;
    return m_bSimDragWindow;
}
BOOL CWyvTableInteraction::HasDragWindow() const {
    return m_bSimDragWindow;
}
void CWyvTableInteraction::DragWindowFollowCursor() {}
void CWyvTableInteraction::DragWindowSlideTo(POINT) {}
void CWyvTableInteraction::DestroyDragWindow() {
    m_bSimDragWindow = FALSE;
}

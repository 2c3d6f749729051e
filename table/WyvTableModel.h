// The table control without its window: rows and columns with their display
// order, texts, formats, selection, focus, check states, sorting, notifications
// and the layout of the data area. The window class (CWyvTableCtrl) derives from
// it and supplies the window through the hooks at the end; without a window the
// hooks do nothing and the scroll bars are simulated, so every operation can be
// exercised on its own.
#pragma once

#include "CommCtrl.h"
#include "WinUser.h"
#include "table/WyvTableAxis.h"
#include "table/WyvTableColumn.h"
#include "table/WyvTableRow.h"

class CWyvTableModel {
public:
    CWyvTableModel();
    virtual ~CWyvTableModel();
    CWyvTableModel(const CWyvTableModel&) = delete;
    CWyvTableModel& operator=(const CWyvTableModel&) = delete;

    // Index conversion: physical index or display position (bit 31) to either form.
    int ToPhysicalRow(int nRow) const { return m_rows.ToPhysical(nRow); }
    int ToPhysicalColumn(int nCol) const { return m_columns.ToPhysical(nCol); }
    int ToDisplayRow(int nRow) const { return m_rows.ToDisplay(nRow); }
    int ToDisplayColumn(int nCol) const { return m_columns.ToDisplay(nCol); }

    // Builds nRows data rows and nCols data columns; sizes follow the font height.
    void BuildTable(int nRows, int nCols, int nFontHeight);
    void SetRedraw(BOOL bRedraw);
    BOOL GetRedraw() const { return m_bRedraw; }

    int AddRow();
    void DeleteRow(int nRow);
    void DeleteSelectedRows();
    UINT GetRowCount() const { return static_cast<UINT>(m_rows.Count()); }
    UINT GetColumnCount() const { return static_cast<UINT>(m_columns.Count()); }

    // Texts and data. nType is the value type the built-in comparison uses.
    void SetItemText(int nRow, int nCol, LPCSTR pszText, int nType = WYVTV_TEXT);
    LPCSTR GetItemText(int nRow, int nCol) const;
    void SetRowData(int nRow, DWORD dwData);
    DWORD GetRowData(int nRow) const;

    // Sizes, order and visibility.
    void SetColumnWidth(int nCol, int nWidth);
    int GetColumnWidth(int nCol) const;
    void SetRowHeight(int nRow, int nHeight);
    int GetRowHeight(int nRow) const;
    void SetColumnFixedWidth(int nCol, BOOL bFixed);
    void SetRowFixedHeight(int nRow, BOOL bFixed);
    void GetColumnOrder(int* pOrder) const;
    // Returns FALSE, changing nothing, unless the array is a permutation of the
    // data columns (a damaged saved order must not scramble the table).
    BOOL SetColumnOrder(const int* pOrder);
    void ShowHeaderColumn(BOOL bShow);

    // Formatting.
    void SetColumnHeader(int nCol, LPCSTR pszTitle, int nHAlign, int nVAlign, int nWidth);
    void SetRowHeader(int nRow, LPCSTR pszTitle, int nHAlign, int nVAlign);
    void SetColumnAlign(int nCol, int nHAlign, int nVAlign);
    void SetColumnBkColor(int nCol, COLORREF clr);
    void SetCellBkColor(int nRow, int nCol, COLORREF clr);
    void SetRowBkColor(int nRow, COLORREF clr);
    // The list stays the caller's; its image size is read when it is attached.
    void SetColumnImageList(int nCol, HIMAGELIST hList, int nHAlign, int nVAlign);
    void SetCellImage(int nRow, int nCol, int nImage);
    void SetCellCheckBox(int nRow, int nCol, BOOL bEnable, int nHAlign, int nVAlign,
                         COLORREF clrCheck);
    void SetColumnCheckBox(int nCol, BOOL bEnable, int nHAlign, int nVAlign, COLORREF clrCheck);

    // Objects by index in either form (null for none).
    const CWyvTableRow* GetRow(int nRow) const { return m_rows.Item(ToPhysicalRow(nRow)); }
    const CWyvTableColumn* GetColumn(int nCol) const {
        return m_columns.Item(ToPhysicalColumn(nCol));
    }
    const CWyvTableCell* GetCell(int nRow, int nCol) const;

    // Geometry in content and client coordinates.
    BOOL IsRowVisible(int nRow) const;
    BOOL IsColumnVisible(int nCol) const;
    int GetColumnX(int nCol) const;
    int GetRowY(int nRow) const;
    int ColumnFromX(int x) const;
    int RowFromY(int y) const;
    RECT GetCellRect(int nRow, int nCol) const;
    void InvalidateCell(int nRow, int nCol, BOOL bForce);
    int HeaderColumnWidth() const { return GetColumnWidth(0); }
    int HeaderRowHeight() const { return GetRowHeight(0); }

    // Notifications, selection, focus, check states and sorting.
    LRESULT SendNotify(int nCode, int nRow, int nCol, int nValue);
    BOOL SelectRow(int nRow, BOOL bAdd, BOOL bNotify);
    BOOL DeselectRow(int nRow, BOOL bNotify);
    BOOL DeselectAllRows(BOOL bNotify);
    BOOL SelectRowRange(int nFrom, int nTo, BOOL bExclusive);
    BOOL IsRowSelected(int nRow) const;
    int GetSelectedCount() const { return m_nSelectedCount; }
    int GetFirstSelectedRowPosition() const;
    int GetNextSelectedRow(int& nPos) const;
    void SetFocusCell(int nRow, int nCol);
    int GetFocusRow() const { return m_nFocusRow; }       // physical, -1 none
    int GetFocusColumn() const { return m_nFocusColumn; } // physical, -1 whole row
    void SetCheck(int nRow, int nCol, int nState, BOOL bNotify);
    int GetCheck(int nRow, int nCol) const;
    void ToggleCheck(int nRow, int nCol, BOOL bNotify);
    void ToggleFocusCheck();
    void SortRows(PFNWYVTABLECOMPARE pfnCompare, int nCol, BOOL bAscending);
    void SortByColumn(int nCol);
    int GetSortColumn() const { return m_nSortColumn; }
    BOOL IsSortAscending() const { return m_bSortAscending; }
    static int CompareCells(const CWyvTableRow* pRowA, const CWyvTableRow* pRowB, int nCol,
                            const CWyvTableColumn* pColumn, BOOL bAscending);

    // Layout and scrolling.
    void RecalcLayout();
    void ComputeVisibleRange();
    void EnsureVisible(int nRow, int nCol);
    // A scroll-bar action (SB_xxx) on SB_HORZ or SB_VERT.
    void Scroll(int nBar, int nCode);
    // One row per wheel message, whatever the delta.
    void WheelScroll(int nDelta);
    int GetScrollX() const { return m_nScrollX; }
    int GetScrollY() const { return m_nScrollY; }
    int GetTotalWidth() const { return m_nTotalWidth; }
    int GetTotalHeight() const { return m_nTotalHeight; }
    int GetViewWidth() const { return m_nViewWidth; }
    int GetViewHeight() const { return m_nViewHeight; }
    int GetFirstVisibleRow() const { return m_nFirstVisibleRow; }
    int GetLastVisibleRow() const { return m_nLastVisibleRow; }
    int GetFirstVisibleColumn() const { return m_nFirstVisibleColumn; }
    int GetLastVisibleColumn() const { return m_nLastVisibleColumn; }
    int GetDefRowHeight() const { return m_nDefRowHeight; }
    int GetDefColumnWidth() const { return m_nDefColumnWidth; }

    // Without a window: the window size, from which the client size follows
    // (minus the simulated scroll bars), and the scroll bar thickness.
    void SetWindowSize(int cx, int cy) { m_sizeWindow = {cx, cy}; }
    void SetScrollBarSize(int cxVScroll, int cyHScroll) {
        m_cxVScroll = cxVScroll;
        m_cyHScroll = cyHScroll;
    }
    // The thumb position a simulated SB_THUMBTRACK or SB_THUMBPOSITION reports.
    void SetSimulatedTrackPos(int nPos) { m_nSimulatedTrackPos = nPos; }

    // Switches and values the owner sets directly.
    CString m_strTitle;
    WYVTABLE_FORMAT m_format;
    int m_nCellMargin = 0;
    BOOL m_bRowSelect = TRUE;
    BOOL m_bMultiSelect = FALSE;
    BOOL m_bFullRowSelect = TRUE;
    BOOL m_bColumnResize = TRUE;
    BOOL m_bRowResize = TRUE;
    BOOL m_bColumnDrag = TRUE;
    BOOL m_bRowDrag = TRUE;
    BOOL m_bHorzGridLines = TRUE;
    BOOL m_bVertGridLines = TRUE;
    BOOL m_bShowFocusRect = TRUE;
    BOOL m_bShowSortMark = TRUE;
    BOOL m_bCheckOnCellClick = TRUE;

protected:
    // Window hooks; without a window they do nothing or simulate.
    virtual LRESULT DeliverNotify(WYVTABLE_NOTIFY* pNotify);
    virtual void InvalidateClient(const RECT* pRect, BOOL bErase);
    virtual void UpdateClient();
    // After a row was deleted: the hover state follows the new layout.
    virtual void AfterRowDeleted();
    virtual SIZE GetClientSize() const;
    virtual BOOL HasScrollBar(int nBar) const;
    // Shows the bar with range 0 .. nMax and page nPage, or hides it at position 0.
    virtual void SetScrollBar(int nBar, BOOL bShow, int nMax, int nPage);
    // Sets the position; the bar keeps it within range. Returns what it kept.
    virtual int SetScrollPosition(int nBar, int nPos);
    virtual void GetScrollBarInfo(int nBar, SCROLLINFO* pInfo) const;
    // Thickness of a vertical (SB_VERT) or horizontal (SB_HORZ) bar.
    virtual int ScrollBarSize(int nBar) const;
    virtual BOOL QueryImageSize(HIMAGELIST hList, int& cx, int& cy) const;

    void FullRefresh();
    void InvalidateAll(BOOL bErase) { InvalidateClient(nullptr, bErase); }
    CWyvTableCell* Cell(int nRow, int nCol) const; // data cells only
    CWyvTableRow* RowObject(int nRow) const { return m_rows.Item(ToPhysicalRow(nRow)); }
    CWyvTableColumn* ColumnObject(int nCol) const { return m_columns.Item(ToPhysicalColumn(nCol)); }
    int DataRowPhysical(int nRow) const;    // 1 .. count - 1, or -1
    int DataColumnPhysical(int nCol) const; // 1 .. count - 1, or -1
    void InheritColumnCheckBoxes(CWyvTableRow& row) const;
    void MoveRowInOrder(int nFrom, int nAfter);
    void MoveColumnInOrder(int nFrom, int nAfter);
    void StableSortOrder(PFNWYVTABLECOMPARE pfnCompare, int nCol, BOOL bAscending);

    // Visible range of one axis, from the walk of ComputeVisibleRange.
    template <typename T>
    static void VisibleRange(const CWyvTableAxis<T>& axis, int start, int length, int& first,
                             int& firstEdge, int& last, int& lastEdge);

    CWyvTableAxis<CWyvTableRow> m_rows;
    CWyvTableAxis<CWyvTableColumn> m_columns;

    int m_nDefColumnWidth = 1;
    int m_nDefRowHeight = 1;
    int m_nHitRow = -1, m_nHitColumn = -1;     // display form
    int m_nHotRow = -1, m_nHotColumn = -1;     // display form
    int m_nFocusRow = -1, m_nFocusColumn = -1; // physical
    int m_nTotalWidth = 0, m_nTotalHeight = 0;
    int m_nScrollX = 0, m_nScrollY = 0;
    POINT m_ptPress{0, 0};
    int m_nFirstVisibleColumn = -1, m_nFirstVisibleColumnX = 0;
    int m_nLastVisibleColumn = -1, m_nLastVisibleColumnX = 0;
    int m_nFirstVisibleRow = -1, m_nFirstVisibleRowY = 0;
    int m_nLastVisibleRow = -1, m_nLastVisibleRowY = 0;
    int m_nViewWidth = 0, m_nViewHeight = 0;
    int m_nClientWidth = 0, m_nClientHeight = 0;
    RECT m_rcHot{0, 0, 0, 0};
    int m_nSelectedCount = 0;
    BOOL m_bRedraw = TRUE;
    BOOL m_bColumnHeaderPressed = FALSE, m_bRowHeaderPressed = FALSE, m_bCellPressed = FALSE;
    BOOL m_bWasSelected = FALSE, m_bMovedOff = FALSE, m_bRangeDrag = FALSE;
    int m_nSortColumn = -1;
    BOOL m_bSortAscending = TRUE;
    BOOL m_bOnColumnBorder = FALSE, m_bOnRowBorder = FALSE, m_bResizing = FALSE;
    BOOL m_bDragArmed = FALSE, m_bDragging = FALSE;
    int m_nDropPos = -1;
    BOOL m_bPressedOnCheckBox = FALSE, m_bOnCheckBox = FALSE;
    BOOL m_bEnabled = TRUE;

    COLORREF m_clrHeaderText = RGB(0, 0, 0);
    COLORREF m_clrHeaderBk = RGB(212, 208, 200);
    COLORREF m_clrSelText = RGB(255, 255, 255);
    COLORREF m_clrSelBk = RGB(10, 36, 106);
    COLORREF m_clrRangeBk = RGB(128, 0, 0);
    COLORREF m_clrGrid = RGB(170, 170, 255);
    COLORREF m_clrCheck = RGB(0, 150, 0);

private:
    struct SimulatedBar {
        BOOL shown = FALSE;
        int max = 0;
        int page = 0;
        int pos = 0;
    };
    SIZE m_sizeWindow{0, 0};
    int m_cxVScroll = 16;
    int m_cyHScroll = 16;
    SimulatedBar m_bars[2];
    int m_nSimulatedTrackPos = 0;

    friend class CWyvTablePainter;
};

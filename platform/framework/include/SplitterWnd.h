// CSplitterWnd: a static splitter of rows and columns of panes, each pane a
// view with the id AFX_IDW_PANE_FIRST + 16 x row + column. Rows keep an ideal
// and a minimum height; the user moves the bar between rows with the mouse.
#pragma once

#include "Wnd.h"

#include <vector>

class CSplitterWnd : public CWnd {
    DECLARE_DYNAMIC(CSplitterWnd)
    DECLARE_MESSAGE_MAP()
public:
    CSplitterWnd();

    BOOL CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle = WS_CHILD | WS_VISIBLE,
                      UINT nID = AFX_IDW_PANE_FIRST);
    virtual BOOL CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                            CCreateContext* pContext);

    int GetRowCount() const { return static_cast<int>(m_rows.size()); }
    int GetColumnCount() const { return static_cast<int>(m_cols.size()); }
    void GetRowInfo(int row, int& cyCur, int& cyMin) const;
    void SetRowInfo(int row, int cyIdeal, int cyMin);
    void GetColumnInfo(int col, int& cxCur, int& cxMin) const;
    void SetColumnInfo(int col, int cxIdeal, int cxMin);
    int GetRowIdeal(int row) const { return m_rows.at(static_cast<size_t>(row)).ideal; }
    CWnd* GetPane(int row, int col) const;
    int IdFromRowCol(int row, int col) const { return AFX_IDW_PANE_FIRST + row * 16 + col; }
    virtual void RecalcLayout();
    // The bar between row and row + 1, in client coordinates.
    CRect GetRowSplitterRect(int row) const;

    void OnSize(UINT nType, int cx, int cy);
    void OnPaint();
    BOOL OnEraseBkgnd(CDC*) { return TRUE; }
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnCancelMode();

    // The bar between rows and the border drawn around each pane, in pixels.
    int m_cySplitterGap = 6;
    int m_cxBorder = 2;
    int m_cyBorder = 2;

protected:
    struct RowColInfo {
        int ideal = 0;
        int min = 0;
        int cur = 0;
    };
    // Sizes along one direction: every line but the last gets its ideal size
    // while room remains; one below its minimum is not shown (size 0).
    static void LayoutRowCol(std::vector<RowColInfo>& info, int size, int gap);
    int HitSplitterRow(CPoint point) const;

    std::vector<RowColInfo> m_rows;
    std::vector<RowColInfo> m_cols;
    int m_nTrackRow = -1;
    int m_nTrackOffset = 0;
};

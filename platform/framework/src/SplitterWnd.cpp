/*
 * Divides a window into a fixed grid of panes and lets the user drag the bars between rows.
 * CreateStatic must come first, since it sizes the row and column tables that CreateView and the
 * layout index. Each table entry holds a wanted size, a minimum and the current size; RecalcLayout
 * derives the current sizes from the other two and moves the panes. Dragging only changes a row's
 * wanted size and lays out again, while painting and hit testing work from the current sizes.
 */
#include "SplitterWnd.h"

#include "DocTemplate.h"
#include "FrameWnd.h"
#include "MessageMapEntries.h"
#include "View.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CSplitterWnd, CWnd)

MESSAGE_MAP(CSplitterWnd, CWnd){
    On::Size<&CSplitterWnd::OnSize>(),
    On::Paint<&CSplitterWnd::OnPaint>(),
    On::EraseBkgnd<&CSplitterWnd::OnEraseBkgnd>(),
    On::SetCursor<&CSplitterWnd::OnSetCursor>(),
    On::LButtonDown<&CSplitterWnd::OnLButtonDown>(),
    On::MouseMove<&CSplitterWnd::OnMouseMove>(),
    On::LButtonUp<&CSplitterWnd::OnLButtonUp>(),
    On::CancelMode<&CSplitterWnd::OnCancelMode>(),
};

CSplitterWnd::CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* pParentWnd, int nRows, int nCols, DWORD dwStyle, UINT nID) {
    if (nRows < 1 || nCols < 1 || nRows > 16 || nCols > 16)
        return FALSE;
    // The tables are filled before the window is created, so that a size message during creation
    // finds them ready.
    m_rows.assign(static_cast<size_t>(nRows), RowColInfo{});
    m_cols.assign(static_cast<size_t>(nCols), RowColInfo{});
    // A window class takes a system colour as its index plus one in place of a brush handle.
    // WS_CLIPCHILDREN below keeps the full background fill in OnPaint from drawing over the panes.
    LPCTSTR cls =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    return CWnd::CreateEx(0, cls, nullptr, dwStyle | WS_CHILD | WS_CLIPCHILDREN, CRect(0, 0, 0, 0),
                          pParentWnd, nID);
}

BOOL CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* pViewClass, SIZE sizeInit,
                              CCreateContext* pContext) {
    if (row < 0 || row >= GetRowCount() || col < 0 || col >= GetColumnCount() ||
        GetPane(row, col) != nullptr)
        return FALSE;
    // The size is stored for the whole row and column, so the view created last in a row decides
    // its height, and likewise the width of a column.
    m_rows[static_cast<size_t>(row)].ideal = sizeInit.cy;
    m_cols[static_cast<size_t>(col)].ideal = sizeInit.cx;
    // The runtime class must describe a type derived from CWnd, as the cast does not check it. The
    // view keeps its initial rectangle until the next RecalcLayout, which is not called here.
    auto* pView = static_cast<CWnd*>(pViewClass->CreateObject());
    if (pView == nullptr)
        return FALSE;
    CRect rect(CPoint(0, 0), sizeInit);
    // A view that fails deletes itself (PostNcDestroy).
    return pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, rect, this,
                         static_cast<UINT>(IdFromRowCol(row, col)), pContext);
}

CWnd* CSplitterWnd::GetPane(int row, int col) const {
    // Panes are found by their child window ID and no table of pointers is kept, so a cell without
    // a window gives null.
    HWND h = ::GetDlgItem(m_hWnd, IdFromRowCol(row, col));
    return h ? CWnd::FromHandlePermanent(h) : nullptr;
}

void CSplitterWnd::GetRowInfo(int row, int& cyCur, int& cyMin) const {
    const RowColInfo& info = m_rows.at(static_cast<size_t>(row));
    cyCur = info.cur;
    cyMin = info.min;
}

// The new values take effect at the next RecalcLayout. An index out of range makes at() throw, and
// a negative one does too, as it turns into a huge unsigned value.
void CSplitterWnd::SetRowInfo(int row, int cyIdeal, int cyMin) {
    RowColInfo& info = m_rows.at(static_cast<size_t>(row));
    info.ideal = cyIdeal;
    info.min = cyMin;
}

void CSplitterWnd::GetColumnInfo(int col, int& cxCur, int& cxMin) const {
    const RowColInfo& info = m_cols.at(static_cast<size_t>(col));
    cxCur = info.cur;
    cxMin = info.min;
}

void CSplitterWnd::SetColumnInfo(int col, int cxIdeal, int cxMin) {
    RowColInfo& info = m_cols.at(static_cast<size_t>(col));
    info.ideal = cxIdeal;
    info.min = cxMin;
}

// Hands out the size from first to last, and the last entry takes whatever is left, whatever its
// own ideal and minimum. With size 300, gap 7 and a first ideal of 100, the two entries get 100
// and 193. An entry that would fall below its minimum collapses to 0: an ideal of 10 with a
// minimum of 20 gives 0 and 293.
void CSplitterWnd::LayoutRowCol(std::vector<RowColInfo>& info, int size, int gap) {
    int remaining = size;
    for (size_t i = 0; i < info.size(); ++i) {
        RowColInfo& line = info[i];
        if (i + 1 == info.size()) {
            line.cur = std::max(0, remaining);
            break;
        }
        int cur = std::min(line.ideal, std::max(0, remaining - gap));
        if (cur < line.min)
            cur = 0;
        line.cur = cur;
        remaining -= cur + gap;
    }
}

void CSplitterWnd::RecalcLayout() {
    if (m_hWnd == nullptr || m_rows.empty())
        return;
    CRect client;
    GetClientRect(&client);
    // Each pane is inset by its border; the gap between rows holds the bar.
    int borderY = 2 * m_cyBorder, borderX = 2 * m_cxBorder;
    // The borders of all panes are taken off first, so the current sizes are those of the pane
    // windows alone. For two rows in a height of 300 with border 2 and gap 7, 292 is shared out:
    // 100 for the first row leaves 185, and the second starts at 111 and ends, with its borders,
    // exactly at 300.
    LayoutRowCol(m_rows, client.Height() - borderY * GetRowCount(), m_cySplitterGap);
    LayoutRowCol(m_cols, client.Width() - borderX * GetColumnCount(), m_cySplitterGap);
    int y = client.top;
    for (int r = 0; r < GetRowCount(); ++r) {
        int x = client.left;
        const RowColInfo& row = m_rows[static_cast<size_t>(r)];
        for (int c = 0; c < GetColumnCount(); ++c) {
            const RowColInfo& col = m_cols[static_cast<size_t>(c)];
            if (CWnd* pPane = GetPane(r, c))
                pPane->MoveWindow(x + m_cxBorder, y + m_cyBorder, col.cur, row.cur);
            x += col.cur + borderX + m_cySplitterGap;
        }
        y += row.cur + borderY + m_cySplitterGap;
    }
    Invalidate();
}

// Gives the bar below the given row, adding up the same heights, borders and gaps as RecalcLayout.
// If one changes, the other must follow, or the bar could not be grabbed where it is seen.
CRect CSplitterWnd::GetRowSplitterRect(int row) const {
    CRect client;
    GetClientRect(&client);
    int y = client.top;
    for (int r = 0; r <= row && r < GetRowCount(); ++r)
        y += m_rows[static_cast<size_t>(r)].cur + 2 * m_cyBorder;
    for (int r = 0; r < row; ++r)
        y += m_cySplitterGap;
    return {client.left, y, client.right, y + m_cySplitterGap};
}

int CSplitterWnd::HitSplitterRow(CPoint point) const {
    // The last row has no bar below it. Only bars between rows are tested, so the gaps between
    // columns do not start a drag.
    for (int r = 0; r + 1 < GetRowCount(); ++r)
        if (GetRowSplitterRect(r).PtInRect(point))
            return r;
    return -1;
}

void CSplitterWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    RecalcLayout();
}

void CSplitterWnd::OnPaint() {
    CPaintDC dc(this);
    CRect client;
    GetClientRect(&client);
    dc.FillSolidRect(&client, ::GetSysColor(COLOR_BTNFACE));
    int y = client.top;
    for (int r = 0; r < GetRowCount(); ++r) {
        // The steps in x and y must equal those in RecalcLayout, so that each sunken edge
        // surrounds its pane. Collapsed rows and columns get no edge.
        int x = client.left;
        const RowColInfo& row = m_rows[static_cast<size_t>(r)];
        for (int c = 0; c < GetColumnCount(); ++c) {
            const RowColInfo& col = m_cols[static_cast<size_t>(c)];
            CRect border(x, y, x + col.cur + 2 * m_cxBorder, y + row.cur + 2 * m_cyBorder);
            if (row.cur > 0 && col.cur > 0)
                dc.DrawEdge(&border, EDGE_SUNKEN, BF_RECT);
            x += border.Width() + m_cySplitterGap;
        }
        y += row.cur + 2 * m_cyBorder + m_cySplitterGap;
    }
}

BOOL CSplitterWnd::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message) {
    if (pWnd == this && nHitTest == HTCLIENT) {
        CPoint point;
        ::GetCursorPos(&point);
        // The message carries no position, so the cursor's screen position is fetched and
        // converted. During a drag the sizing cursor stays even when the point is off the bar.
        ScreenToClient(&point);
        if (m_nTrackRow >= 0 || HitSplitterRow(point) >= 0) {
            ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
            return TRUE;
        }
    }
    return CWnd::OnSetCursor(pWnd, nHitTest, message);
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point) {
    int row = HitSplitterRow(point);
    if (row < 0)
        return;
    m_nTrackRow = row;
    // Remembering where in the bar the button went down keeps the bar from jumping to the pointer
    // on the first move.
    m_nTrackOffset = point.y - GetRowSplitterRect(row).top;
    SetCapture();
    ::SetCursor(::LoadCursor(nullptr, IDC_SIZENS));
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point) {
    if (m_nTrackRow < 0)
        return;
    // The row above the bar takes the new height at once.
    CRect bar = GetRowSplitterRect(m_nTrackRow);
    int top = point.y - m_nTrackOffset;
    RowColInfo& row = m_rows[static_cast<size_t>(m_nTrackRow)];
    int rowTop = bar.top - row.cur - 2 * m_cyBorder;
    // The ideal is set and not the current height, because RecalcLayout overwrites the latter.
    // With a row of 100 at the top, border 2 and the bar at 104, a press at 107 stores an offset
    // of 3; moving to 127 puts the bar at 124 and the ideal at 120.
    row.ideal = std::max(0, top - rowTop - 2 * m_cyBorder);
    RecalcLayout();
    UpdateWindow();
}

void CSplitterWnd::OnLButtonUp(UINT nFlags, CPoint point) {
    if (m_nTrackRow < 0)
        return;
    // The final position has to be applied while m_nTrackRow is still set, since OnMouseMove
    // ignores calls without a tracked row.
    OnMouseMove(nFlags, point);
    m_nTrackRow = -1;
    ::ReleaseCapture();
}

void CSplitterWnd::OnCancelMode() {
    // Ends the drag but keeps the height reached so far, as each move has already been applied.
    if (m_nTrackRow >= 0) {
        m_nTrackRow = -1;
        ::ReleaseCapture();
    }
}

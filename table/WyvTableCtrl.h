// CWyvTableCtrl: the program's own grid window (class "WyvTableCtrl"). The
// dialog manager creates the window from a template and the owner attaches the
// object by subclassing, then calls InitTable. The table's data, operations and
// gestures live in the base classes; this class connects them to the window:
// messages, painting through the off-screen bitmap, scroll bars, capture,
// cursor, timer 1, notifications to the owner and the drag window.
#pragma once

#include "Controls.h"
#include "MessageMapEntries.h"
#include "Wnd.h"
#include "table/WyvTableInteraction.h"

#include <vector>

class CWyvTableDragWnd;

#define WYVTABLE_CLASSNAME "WyvTableCtrl"

class CWyvTableCtrl : public CWnd, public CWyvTableInteraction {
    DECLARE_MESSAGE_MAP()
public:
    CWyvTableCtrl();
    ~CWyvTableCtrl() override;

    // Registers the window class once per program; a failure raises
    // CResourceException.
    static void RegisterWindowClass();

    // Builds nRows data rows and nCols data columns, once, after the window is
    // attached; sizes follow the icon-title font.
    void InitTable(int nRows, int nCols);
    using CWyvTableModel::SetColumnImageList;
    using CWyvTableModel::SetRedraw;
    void SetColumnImageList(int nCol, CImageList* pList, int nHAlign, int nVAlign) {
        SetColumnImageList(nCol, pList ? pList->m_hImageList : nullptr, nHAlign, nVAlign);
    }
    // Extra fonts for format records whose font number is n (entry n - 1); the
    // control owns them.
    int AddFont(const LOGFONT& lf);
    int GetAverageCharWidth();
    CFont* GetControlFont() const { return m_pFont; }
    int GetCellMargin() const { return m_nCellMargin; }

    BOOL PreTranslateMessage(MSG* pMsg) override;

protected:
    void OnPaint();
    BOOL OnEraseBkgnd(CDC* pDC);
    void OnSize(UINT nType, int cx, int cy);
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);
    BOOL OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT message);
    void OnTimer(UINT_PTR nIDEvent);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnRButtonDown(UINT nFlags, CPoint point);
    void OnRButtonUp(UINT nFlags, CPoint point);
    void OnLButtonDblClk(UINT nFlags, CPoint point);
    void OnChar(UINT nChar, UINT nRepCnt, UINT nFlags);

    // The window behind the table's hooks.
    LRESULT DeliverNotify(WYVTABLE_NOTIFY* pNotify) override;
    void InvalidateClient(const RECT* pRect, BOOL bErase) override;
    void UpdateClient() override;
    SIZE GetClientSize() const override;
    BOOL HasScrollBar(int nBar) const override;
    void SetScrollBar(int nBar, BOOL bShow, int nMax, int nPage) override;
    int SetScrollPosition(int nBar, int nPos) override;
    void GetScrollBarInfo(int nBar, SCROLLINFO* pInfo) const override;
    int ScrollBarSize(int nBar) const override;
    void TakeFocus() override;
    void SetMouseCapture(BOOL bCapture) override;
    BOOL HasMouseCapture() const override;
    POINT GetCursorClientPos() const override;
    POINT ClientToScreenPoint(POINT pt) const override;
    void ConfineCursor(const RECT* pScreenRect) override;
    BOOL IsKeyDown(int nVirtKey) const override;
    void StartHoverTimer() override;
    void StopHoverTimer() override;
    void SetCursorShape(LPCSTR pszCursor) override;
    SIZE MeasureText(int nFont, LPCSTR pszText) const override;
    BOOL CreateDragWindow(const CWyvTableCell* pCell, const RECT& rcScreen, BOOL bColumn) override;
    BOOL HasDragWindow() const override;
    void DragWindowFollowCursor() override;
    void DragWindowSlideTo(POINT ptScreen) override;
    void DestroyDragWindow() override;

    HFONT FontHandle(int nFont) const;

    CFont* m_pFont = nullptr;
    std::vector<CFont*> m_fonts;
    CBitmap* m_pBackBuffer = nullptr;
    CPen* m_pGridPen = nullptr;
    CWyvTableDragWnd* m_pDragWnd = nullptr;
};

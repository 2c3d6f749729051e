// CControlBar: the base of the frame's bars (tool bar, status bar, rebar,
// dialog bar). A bar reports the size it needs for the frame's layout, takes
// part in idle-time command enabling and passes its children's notifications
// on to its owner, the frame.
#pragma once

#include "Wnd.h"

class CFrameWnd;

class CControlBar : public CWnd {
    DECLARE_DYNAMIC(CControlBar)
    DECLARE_MESSAGE_MAP()
public:
    DWORD GetBarStyle() const { return m_dwStyle; }
    void SetBarStyle(DWORD dwStyle);
    void SetBorders(int left = 0, int top = 0, int right = 0, int bottom = 0);
    CRect GetBorders() const {
        return {m_cxLeftBorder, m_cyTopBorder, m_cxRightBorder, m_cyBottomBorder};
    }
    BOOL IsVisible() const { return (GetStyle() & WS_VISIBLE) != 0; }

    // The size the bar needs: full width when bStretch and horizontal.
    virtual CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz);
    // Idle-time command enabling of the bar's items against the target (the frame).
    virtual void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHandler) = 0;

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL OnEraseBkgnd(CDC* pDC);
    void OnPaint();
    LRESULT OnIdleUpdateCmdUI(WPARAM wParam, LPARAM lParam);

protected:
    CControlBar() = default;
    // Registers the bars' window class and creates the bar window.
    BOOL CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, int cx, int cy);
    // Paints the borders of CBRS_BORDER_* and leaves the inside.
    virtual void DrawBorders(CDC* pDC, CRect& rect);
    virtual void DoPaint(CDC* pDC);

    DWORD m_dwStyle = 0;
    int m_cxLeftBorder = 6;
    int m_cxRightBorder = 0;
    int m_cyTopBorder = 2;
    int m_cyBottomBorder = 2;
};

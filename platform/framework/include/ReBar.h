// CReBar: a bar that holds other bars as bands, each with a gripper, laid out
// left to right in rows. A band is shown exactly while its bar is visible.
#pragma once

#include "ControlBar.h"

#include <vector>

class CReBar : public CControlBar {
    DECLARE_DYNAMIC(CReBar)
    DECLARE_MESSAGE_MAP()
public:
    CReBar();
    BOOL Create(CWnd* pParentWnd, DWORD dwCtrlStyle = RBS_BANDBORDERS,
                DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                                CBRS_TOP,
                UINT nID = AFX_IDW_REBAR);
    // The bar becomes a child of the rebar; its owner stays the frame.
    BOOL AddBar(CWnd* pBar, LPCTSTR pszText = nullptr, CBitmap* pbmp = nullptr,
                DWORD dwStyle = RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    int GetBandCount() const { return static_cast<int>(m_bands.size()); }
    CWnd* GetBandChild(int nBand) const;
    void ShowBand(int nBand, BOOL bShow);
    BOOL IsBandVisible(int nBand) const;
    // The band's rectangle, gripper included; empty while the band is hidden.
    CRect GetBandRect(int nBand) const;
    // Places the bands' bars for the current width.
    void LayoutBands();

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd*, BOOL) override {}
    void OnSize(UINT nType, int cx, int cy);

protected:
    struct Band {
        CWnd* pBar = nullptr;
        DWORD style = 0;
        CRect rect;
    };
    void DoPaint(CDC* pDC) override;
    // Band rectangles for a width; returns the total height.
    int ComputeLayout(int width);
    CSize BarSize(CWnd* pBar) const;

    std::vector<Band> m_bands;
    DWORD m_dwCtrlStyle = 0;
};

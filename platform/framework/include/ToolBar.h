// CToolBar: a row of command buttons drawn from a tool bar resource (an image
// strip and the commands, 0 for a separator), with optional captions under
// the images. Buttons are enabled and checked by update handlers; with
// CBRS_TOOLTIPS the part of a command's string after "\n" is its tool tip,
// with CBRS_FLYBY the part before it is the frame's status prompt while the
// mouse is over the button.
#pragma once

#include "ControlBar.h"

#include <CString.h>

#include <vector>

class CToolBar : public CControlBar {
    DECLARE_DYNAMIC(CToolBar)
    DECLARE_MESSAGE_MAP()
public:
    CToolBar();
    ~CToolBar() override;

    BOOL Create(CWnd* pParentWnd, DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_TOP,
                UINT nID = AFX_IDW_TOOLBAR);
    BOOL CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle = TBSTYLE_FLAT,
                  DWORD dwStyle = WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                  CRect rcBorders = CRect(0, 0, 0, 0), UINT nID = AFX_IDW_TOOLBAR);
    BOOL LoadToolBar(UINT nIDResource);
    BOOL SetButtons(const UINT* lpIDArray, int nIDCount);
    // Images of width x height, one per button, from a bitmap strip.
    BOOL LoadBitmap(UINT nIDBitmap);
    void SetSizes(SIZE sizeButton, SIZE sizeImage);

    int GetCount() const { return static_cast<int>(m_buttons.size()); }
    int CommandToIndex(UINT nIDFind) const;
    UINT GetItemID(int nIndex) const;
    void GetItemRect(int nIndex, LPRECT lpRect) const;
    UINT GetButtonStyle(int nIndex) const;
    void SetButtonStyle(int nIndex, UINT nStyle);
    BOOL SetButtonText(int nIndex, LPCTSTR lpszText);
    CString GetButtonText(int nIndex) const;
    CSize GetButtonSize() const { return m_sizeButton; }
    CSize GetImageSize() const { return m_sizeImage; }
    // The button under a point of the client area, -1 for none (separators included).
    int HitTest(POINT point) const;
    int GetHotItem() const { return m_nHot; }

    CSize CalcFixedLayout(BOOL bStretch, BOOL bHorz) override;
    void OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHandler) override;

    void OnMouseMove(UINT nFlags, CPoint point);
    void OnLButtonDown(UINT nFlags, CPoint point);
    void OnLButtonUp(UINT nFlags, CPoint point);
    void OnTimer(UINT_PTR nIDEvent);
    void OnSize(UINT nType, int cx, int cy);
    void OnDestroy();
    LRESULT OnMouseLeave(WPARAM, LPARAM);

protected:
    struct Button {
        UINT id = 0;
        UINT style = 0;
        int image = -1;
        CString text;
        CString tip;
        CRect rect;
    };

    void DoPaint(CDC* pDC) override;
    void Layout();
    void AutoSizeButtons();
    void SetHot(int nIndex);
    void RelayToolTip(UINT message, CPoint point);
    void UpdateToolTips();
    void DrawButton(CDC* pDC, const Button& button, int nIndex);
    CFont* CaptionFont() const;

    std::vector<Button> m_buttons;
    CSize m_sizeButton{23, 22};
    CSize m_sizeImage{16, 15};
    bool m_bExplicitSize = false;
    DWORD m_dwCtrlStyle = 0;
    HIMAGELIST m_hImages = nullptr;
    HIMAGELIST m_hDisabledImages = nullptr;
    HWND m_hToolTip = nullptr;
    int m_nHot = -1;
    int m_nPressed = -1;
};

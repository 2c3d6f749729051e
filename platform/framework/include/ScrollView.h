// CScrollView: a view larger than its window. The scroll sizes are given in
// pixels (MM_TEXT); painting is offset by the scroll position; the scroll bars
// and the wheel move it by the line and page steps.
#pragma once

#include "View.h"

class CScrollView : public CView {
    DECLARE_DYNAMIC(CScrollView)
    DECLARE_MESSAGE_MAP()
public:
    // Marks the default steps: a page is a tenth of the total, a line a tenth of a page.
    static const SIZE sizeDefault;

    void SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage = sizeDefault,
                        const SIZE& sizeLine = sizeDefault);
    CPoint GetScrollPosition() const;
    CSize GetTotalSize() const { return m_totalDev; }
    void GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage, SIZE& sizeLine) const;
    // Scrolls so that pt is the top-left corner, kept within the scroll range.
    void ScrollToPosition(POINT pt);
    // Scrolls by a distance within the range; returns whether anything moved.
    virtual BOOL OnScrollBy(CSize sizeScroll, BOOL bDoScroll = TRUE);
    virtual BOOL OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll = TRUE);

    void OnPrepareDC(CDC* pDC) override;

    void OnSize(UINT nType, int cx, int cy);
    void OnHScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    void OnVScroll(UINT nSBCode, UINT nPos, CWnd* pScrollBar);
    // The standard wheel step: three lines per notch, at most a page; nothing
    // with Shift or Ctrl held.
    BOOL OnMouseWheel(UINT nFlags, short zDelta, CPoint pt);

protected:
    CScrollView() = default;
    void UpdateBars();
    void UpdateBarsOnce();
    CSize ScrollLimit() const;

    int m_nMapMode = 0;
    CSize m_totalDev;
    CSize m_pageDev;
    CSize m_lineDev;
    bool m_bInsideUpdate = false;
    bool m_bUpdateAgain = false;
    bool m_bHorzBar = false;
    bool m_bVertBar = false;
};

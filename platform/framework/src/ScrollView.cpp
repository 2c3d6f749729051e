/*
 * Gives a view scroll bars that come and go with the size of its content, and moves the content
 * when they are used. SetScrollSizes stores the content, page and line sizes, and UpdateBars turns
 * them into bar visibility, range and position. Scroll messages and the wheel are reduced to a
 * distance and pass through OnScrollBy to ScrollToPosition. The current position is kept in the
 * window's scroll bars themselves, and OnPrepareDC reads it from there to shift the drawing.
 */
#include "ScrollView.h"

#include "MessageMapEntries.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CScrollView, CView)

MESSAGE_MAP(CScrollView, CView){
    On::Size<&CScrollView::OnSize>(),
    On::HScroll<&CScrollView::OnHScroll>(),
    On::VScroll<&CScrollView::OnVScroll>(),
    On::MouseWheel<&CScrollView::OnMouseWheel>(),
};

const SIZE CScrollView::sizeDefault = {0, 0};

namespace {

// Lines the wheel scrolls per notch, as the desktop's default.
constexpr int kWheelScrollLines = 3;

// Packs one code per bar into the form OnScroll takes, with 0xFF for the bar that is not involved:
// SB_LINEDOWN on the horizontal bar gives 0xFF01.
constexpr UINT ScrollCodes(UINT horizontal, UINT vertical) {
    return (horizontal & 0xFF) | ((vertical & 0xFF) << 8);
}

} // namespace

void CScrollView::SetScrollSizes(int nMapMode, SIZE sizeTotal, const SIZE& sizePage,
                                 const SIZE& sizeLine) {
    m_nMapMode = nMapMode;
    m_totalDev = sizeTotal;
    m_pageDev = sizePage;
    // A zero page becomes a tenth of the content and a zero line a tenth of the page: a height of
    // 1000 gives a page of 100 and a line of 10. The page must be settled first, since the line is
    // derived from it.
    if (m_pageDev.cx == 0)
        m_pageDev.cx = m_totalDev.cx / 10;
    if (m_pageDev.cy == 0)
        m_pageDev.cy = m_totalDev.cy / 10;
    m_lineDev = sizeLine;
    if (m_lineDev.cx == 0)
        m_lineDev.cx = m_pageDev.cx / 10;
    if (m_lineDev.cy == 0)
        m_lineDev.cy = m_pageDev.cy / 10;
    if (m_hWnd != nullptr) {
        UpdateBars();
        Invalidate(TRUE);
    }
}

void CScrollView::GetDeviceScrollSizes(int& nMapMode, SIZE& sizeTotal, SIZE& sizePage,
                                       SIZE& sizeLine) const {
    nMapMode = m_nMapMode;
    sizeTotal = m_totalDev;
    sizePage = m_pageDev;
    sizeLine = m_lineDev;
}

CPoint CScrollView::GetScrollPosition() const {
    return {GetScrollPos(SB_HORZ), GetScrollPos(SB_VERT)};
}

CSize CScrollView::ScrollLimit() const {
    // The largest position that still fills the window.
    CRect client;
    GetClientRect(&client);
    return {std::max<LONG>(0, m_totalDev.cx - client.Width()),
            std::max<LONG>(0, m_totalDev.cy - client.Height())};
}

void CScrollView::UpdateBars() {
    if (m_hWnd == nullptr)
        return;
    // Showing a bar resizes the window, and a size handler may set new scroll
    // sizes: such a request is taken up once the current pass has ended.
    if (m_bInsideUpdate) {
        m_bUpdateAgain = true;
        return;
    }
    m_bInsideUpdate = true;
    // A handler that sets new sizes on every pass would otherwise keep this going forever, so it
    // stops after three passes.
    for (int pass = 0; pass < 3; ++pass) {
        m_bUpdateAgain = false;
        UpdateBarsOnce();
        if (!m_bUpdateAgain)
            break;
    }
    m_bInsideUpdate = false;
}

void CScrollView::UpdateBarsOnce() {
    // The client area as it would be without scroll bars.
    CRect client;
    GetClientRect(&client);
    CSize full(client.Width(), client.Height());
    int cxBar = ::GetSystemMetrics(SM_CXVSCROLL), cyBar = ::GetSystemMetrics(SM_CYHSCROLL);
    if (m_bVertBar)
        full.cx += cxBar;
    if (m_bHorzBar)
        full.cy += cyBar;

    // Each bar takes room from the other direction, so one can make the other necessary. With
    // 300x200 available, bars 17 thick and content of 310x190, the width calls for a horizontal
    // bar; that leaves a height of 183, less than 190, so the vertical bar is needed too.
    CSize avail = full;
    bool needV = m_totalDev.cy > avail.cy;
    if (needV)
        avail.cx -= cxBar;
    bool needH = m_totalDev.cx > avail.cx;
    if (needH) {
        avail.cy -= cyBar;
        if (!needV && m_totalDev.cy > avail.cy) {
            needV = true;
            avail.cx -= cxBar;
        }
    }
    CPoint pos = GetScrollPosition();

    SCROLLINFO si{};
    si.cbSize = sizeof si;
    si.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    si.nMin = 0;
    // The range includes its last value, hence the minus one. For content of 1000 and a page of
    // 300 the bar runs from 0 to 999 and its highest position is 700, the same value ScrollLimit
    // gives.
    si.nMax = needH ? m_totalDev.cx - 1 : 0;
    si.nPage = needH ? static_cast<UINT>(avail.cx) : 0;
    si.nPos = needH ? std::min<int>(pos.x, std::max<LONG>(0, m_totalDev.cx - avail.cx)) : 0;
    // The flag has to match the bar really shown, because the next pass uses it to add the bar's
    // thickness back to the client area.
    m_bHorzBar = needH;
    ShowScrollBar(SB_HORZ, needH);
    SetScrollInfo(SB_HORZ, &si, TRUE);
    si.nMax = needV ? m_totalDev.cy - 1 : 0;
    si.nPage = needV ? static_cast<UINT>(avail.cy) : 0;
    si.nPos = needV ? std::min<int>(pos.y, std::max<LONG>(0, m_totalDev.cy - avail.cy)) : 0;
    m_bVertBar = needV;
    ShowScrollBar(SB_VERT, needV);
    SetScrollInfo(SB_VERT, &si, TRUE);

    // A smaller range can pull the position back without any pixels being moved, so the whole view
    // is repainted in that case.
    CPoint now = GetScrollPosition();
    if (now.x != pos.x || now.y != pos.y)
        Invalidate(TRUE);
}

void CScrollView::OnSize(UINT nType, int cx, int cy) {
    CView::OnSize(nType, cx, cy);
    // Until SetScrollSizes has stored a nonzero mapping mode, a size change leaves the bars alone.
    if (m_nMapMode != 0)
        UpdateBars();
}

void CScrollView::OnPrepareDC(CDC* pDC) {
    CPoint pos = GetScrollPosition();
    // The origin moves against the scroll position: at position 40, something drawn at y = 50
    // appears at 10 when units are pixels.
    pDC->SetViewportOrg(-pos.x, -pos.y);
    CView::OnPrepareDC(pDC);
}

void CScrollView::ScrollToPosition(POINT pt) {
    CSize limit = ScrollLimit();
    pt.x = std::clamp<LONG>(pt.x, 0, limit.cx);
    pt.y = std::clamp<LONG>(pt.y, 0, limit.cy);
    CPoint old = GetScrollPosition();
    if (pt.x == old.x && pt.y == old.y)
        return;
    // The new position is stored before the pixels move, because painting the uncovered strip
    // reads it in OnPrepareDC. Going from 0 to 40 shifts the content by -40, that is, upwards.
    SetScrollPos(SB_HORZ, pt.x);
    SetScrollPos(SB_VERT, pt.y);
    ScrollWindow(old.x - pt.x, old.y - pt.y);
}

// Returns whether the position would change after clamping, so a call with bDoScroll FALSE only
// tests whether there is room to scroll. A direction without a bar is ignored.
BOOL CScrollView::OnScrollBy(CSize sizeScroll, BOOL bDoScroll) {
    if (!m_bVertBar)
        sizeScroll.cy = 0;
    if (!m_bHorzBar)
        sizeScroll.cx = 0;
    CPoint old = GetScrollPosition();
    CSize limit = ScrollLimit();
    CPoint pt(std::clamp<LONG>(old.x + sizeScroll.cx, 0, limit.cx),
              std::clamp<LONG>(old.y + sizeScroll.cy, 0, limit.cy));
    if (pt == old)
        return FALSE;
    if (bDoScroll)
        ScrollToPosition(pt);
    return TRUE;
}

BOOL CScrollView::OnScroll(UINT nScrollCode, UINT nPos, BOOL bDoScroll) {
    // nScrollCode: LOBYTE for the horizontal bar, HIBYTE for the vertical one (0xFF: none).
    CPoint pos = GetScrollPosition();
    // One function serves both directions because the horizontal codes have the same values as
    // their vertical counterparts. Results may lie outside the range, as SB_BOTTOM's does on
    // purpose; OnScrollBy clamps them.
    auto step = [&](int code, int bar, LONG current, LONG line, LONG page) -> LONG {
        switch (code) {
        case SB_TOP:
            return 0;
        case SB_BOTTOM:
            return 0x7FFFFFFF;
        case SB_LINEUP:
            return current - line;
        case SB_LINEDOWN:
            return current + line;
        case SB_PAGEUP:
            return current - page;
        case SB_PAGEDOWN:
            return current + page;
        case SB_THUMBTRACK:
        case SB_THUMBPOSITION: {
            // The position in a scroll message has only 16 bits, so the full 32-bit track position
            // is asked for first and nPos is the fallback.
            SCROLLINFO si{};
            if (GetScrollInfo(bar, &si, SIF_TRACKPOS))
                return si.nTrackPos;
            return static_cast<LONG>(nPos);
        }
        default:
            return current;
        }
    };
    CPoint target = pos;
    int hCode = LOBYTE(nScrollCode), vCode = HIBYTE(nScrollCode);
    if (hCode != 0xFF)
        target.x = step(hCode, SB_HORZ, pos.x, m_lineDev.cx, m_pageDev.cx);
    if (vCode != 0xFF)
        target.y = step(vCode, SB_VERT, pos.y, m_lineDev.cy, m_pageDev.cy);
    return OnScrollBy(CSize(target.x - pos.x, target.y - pos.y), bDoScroll);
}

void CScrollView::OnHScroll(UINT nSBCode, UINT nPos, CWnd*) {
    OnScroll(ScrollCodes(nSBCode, 0xFF), nPos);
}

void CScrollView::OnVScroll(UINT nSBCode, UINT nPos, CWnd*) {
    OnScroll(ScrollCodes(0xFF, nSBCode), nPos);
}

BOOL CScrollView::OnMouseWheel(UINT nFlags, short zDelta, CPoint) {
    if (nFlags & (MK_SHIFT | MK_CONTROL))
        return FALSE;
    // Notches round toward zero; the step never exceeds a page.
    int lines = -zDelta * kWheelScrollLines / WHEEL_DELTA;
    // The vertical bar takes precedence, and the wheel moves sideways only when there is none.
    // With a line of 10, a full notch of 120 gives -3 lines and a distance of -30; a delta of 30
    // gives 0 lines and nothing moves.
    if (m_bVertBar) {
        int distance = lines * m_lineDev.cy;
        distance = std::clamp<int>(distance, -m_pageDev.cy, m_pageDev.cy);
        return OnScrollBy(CSize(0, distance));
    }
    if (m_bHorzBar) {
        int distance = lines * m_lineDev.cx;
        distance = std::clamp<int>(distance, -m_pageDev.cx, m_pageDev.cx);
        return OnScrollBy(CSize(distance, 0));
    }
    return FALSE;
}

/*
 * Stacks child windows in rows of bands, each with a gripper at its left, and paints the grippers
 * and separators. AddBar, ShowBand and a size change all end in LayoutBands, which has
 * ComputeLayout assign the band rectangles and then moves the child windows into them.
 * CalcFixedLayout runs the same computation to report the height needed for a width. Those
 * rectangles are the shared state: an empty one marks a band that is not shown, and both the
 * moving and the painting code skip it.
 */
#include "ReBar.h"

#include "MessageMapEntries.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CReBar, CControlBar)

MESSAGE_MAP(CReBar, CControlBar){
    On::Size<&CReBar::OnSize>(),
};

namespace {

constexpr int kGripperWidth = 10; // gripper and the gap after it
constexpr int kBandGap = 2;       // band border between bands and rows

} // namespace

CReBar::CReBar() {
    SetBorders(0, 0, 0, 0);
}

BOOL CReBar::Create(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, UINT nID) {
    // Stored before the window is created, because a size message during creation already leads to
    // ComputeLayout, which reads this style.
    m_dwCtrlStyle = dwCtrlStyle;
    return CreateBar(pParentWnd, dwStyle, nID, 100, 10);
}

BOOL CReBar::AddBar(CWnd* pBar, LPCTSTR, CBitmap*, DWORD dwStyle) {
    if (pBar == nullptr || pBar->m_hWnd == nullptr)
        return FALSE;
    // The owner is read before the parent changes and set again afterwards, so that moving the bar
    // into this window leaves its owner as it was.
    CWnd* pOwner = pBar->GetOwner();
    pBar->SetParent(this);
    pBar->SetOwner(pOwner);
    Band band;
    band.pBar = pBar;
    band.style = dwStyle;
    m_bands.push_back(band);
    LayoutBands();
    return TRUE;
}

CWnd* CReBar::GetBandChild(int nBand) const {
    return nBand >= 0 && nBand < GetBandCount() ? m_bands[static_cast<size_t>(nBand)].pBar
                                                : nullptr;
}

BOOL CReBar::IsBandVisible(int nBand) const {
    // GetBandChild also checks the index, so a null result keeps the m_bands access below in
    // range. The test reads the child's own WS_VISIBLE bit, so a band counts as visible even while
    // a parent window is hidden.
    CWnd* pBar = GetBandChild(nBand);
    return pBar != nullptr && (pBar->GetStyle() & WS_VISIBLE) &&
           !(m_bands[static_cast<size_t>(nBand)].style & RBBS_HIDDEN);
}

void CReBar::ShowBand(int nBand, BOOL bShow) {
    CWnd* pBar = GetBandChild(nBand);
    if (pBar == nullptr)
        return;
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    LayoutBands();
}

CRect CReBar::GetBandRect(int nBand) const {
    return nBand >= 0 && nBand < GetBandCount() ? m_bands[static_cast<size_t>(nBand)].rect
                                                : CRect();
}

// A control bar is asked for its horizontal, unstretched size. Any other window is taken at its
// present size, so it should have a sensible size before AddBar lays it out.
CSize CReBar::BarSize(CWnd* pBar) const {
    if (pBar->IsKindOf(RUNTIME_CLASS(CControlBar)))
        return static_cast<CControlBar*>(pBar)->CalcFixedLayout(FALSE, TRUE);
    CRect r;
    pBar->GetWindowRect(&r);
    return r.Size();
}

// Places the visible bands from left to right and returns the total height. With width 300 and two
// bars of 100x22 and 250x22, the first band takes 0 to 110; the second would end at 110 + 2 + 260
// = 372, so it starts a new row at y = 24. Both are widened to 300 and the height is 46, before
// any borders. The first band of a row is never wrapped, however wide it is.
int CReBar::ComputeLayout(int width) {
    int top = (m_dwStyle & CBRS_BORDER_TOP) ? 2 : 0;
    int x = 0, rowHeight = 0;
    Band* rowLast = nullptr;
    for (size_t i = 0; i < m_bands.size(); ++i) {
        Band& band = m_bands[i];
        if (!IsBandVisible(static_cast<int>(i))) {
            band.rect.SetRectEmpty();
            continue;
        }
        CSize size = BarSize(band.pBar);
        int bandWidth = kGripperWidth + size.cx;
        // A band that does not fit starts a new row.
        if (rowLast != nullptr && (x + kBandGap + bandWidth > width || (band.style & RBBS_BREAK))) {
            rowLast->rect.right = std::max<LONG>(rowLast->rect.right, width);
            top += rowHeight + kBandGap;
            x = 0;
            rowHeight = 0;
            rowLast = nullptr;
        }
        if (rowLast != nullptr)
            x += kBandGap;
        band.rect = CRect(x, top, x + bandWidth, top + size.cy);
        x += bandWidth;
        rowHeight = std::max<int>(rowHeight, size.cy);
        rowLast = &band;
    }
    // The last band of each row reaches the right edge; bands share their row's height.
    if (rowLast != nullptr)
        rowLast->rect.right = std::max<LONG>(rowLast->rect.right, width);
    // Bands of one row are recognised by their equal top, so a row's top must not be changed
    // before this loop. The tallest band sets the bottom for all of them.
    for (Band& band : m_bands) {
        if (band.rect.IsRectEmpty())
            continue;
        int rowBottom = band.rect.top;
        for (const Band& other : m_bands)
            if (!other.rect.IsRectEmpty() && other.rect.top == band.rect.top)
                rowBottom = std::max<int>(rowBottom, other.rect.bottom);
        band.rect.bottom = rowBottom;
    }
    int height = top + rowHeight;
    // The rows above have the gap between rows for their etched line; the last row needs this
    // extra space for its own.
    if ((m_dwCtrlStyle & RBS_BANDBORDERS) && rowHeight > 0)
        height += kBandGap;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        height += 2;
    return height;
}

// The call to ComputeLayout also rewrites the band rectangles for the width asked about.
// LayoutBands computes them again from the real client width before it moves a window.
CSize CReBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    int width = 0;
    if (bStretch && bHorz) {
        if (CWnd* pParent = GetParent()) {
            CRect client;
            pParent->GetClientRect(&client);
            width = client.Width();
        }
    } else {
        CRect client;
        GetClientRect(&client);
        width = client.Width();
    }
    return {width, ComputeLayout(width)};
}

void CReBar::LayoutBands() {
    if (m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    ComputeLayout(client.Width());
    for (const Band& band : m_bands) {
        if (band.rect.IsRectEmpty())
            continue;
        CSize size = BarSize(band.pBar);
        int barWidth = band.rect.Width() - kGripperWidth;
        if (band.pBar->IsKindOf(RUNTIME_CLASS(CControlBar)) && barWidth < size.cx)
            barWidth = size.cx;
        // Bars are centred in the row: a bar 22 high in a row of 30 starts 4 pixels down.
        band.pBar->MoveWindow(band.rect.left + kGripperWidth,
                              band.rect.top + (band.rect.Height() - size.cy) / 2,
                              std::max<int>(barWidth, size.cx), size.cy);
    }
    Invalidate();
}

void CReBar::OnSize(UINT nType, int cx, int cy) {
    CControlBar::OnSize(nType, cx, cy);
    LayoutBands();
}

void CReBar::DoPaint(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    CControlBar::DoPaint(pDC);
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    for (const Band& band : m_bands) {
        if (band.rect.IsRectEmpty())
            continue;
        // The gripper: two raised lines at the band's left edge.
        if (!(band.style & RBBS_NOGRIPPER)) {
            for (int dx : {2, 5}) {
                CRect grip(band.rect.left + dx, band.rect.top + 2, band.rect.left + dx + 3,
                           band.rect.bottom - 2);
                pDC->Draw3dRect(&grip, light, shadow);
            }
        }
        if (m_dwCtrlStyle & RBS_BANDBORDERS) {
            // Etched borders after the band and below its row.
            if (band.rect.right < client.right) {
                // The two one-pixel columns fill the kBandGap to the next band. The last band of a
                // row reaches the right edge, so it gets none.
                pDC->FillSolidRect(band.rect.right, band.rect.top, 1, band.rect.Height(), shadow);
                pDC->FillSolidRect(band.rect.right + 1, band.rect.top, 1, band.rect.Height(),
                                   light);
            }
            pDC->FillSolidRect(band.rect.left, band.rect.bottom, band.rect.Width(), 1, shadow);
            pDC->FillSolidRect(band.rect.left, band.rect.bottom + 1, band.rect.Width(), 1, light);
        }
    }
}

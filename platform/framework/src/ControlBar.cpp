/*
 * Implements the bars along a frame's edges and the layout that places them. The CBRS bits in
 * m_dwStyle tie the parts together: they reserve border space in CalcFixedLayout, draw the edges
 * in DrawBorders and choose the side in RepositionBars. Notifications from a bar's children go to
 * its own table first and then to its owner, while idle-time updates go to a frame window.
 */
#include "ControlBar.h"

#include "FrameWnd.h"
#include "MessageMapEntries.h"

IMPLEMENT_DYNAMIC(CControlBar, CWnd)

MESSAGE_MAP(CControlBar, CWnd){
    On::EraseBkgnd<&CControlBar::OnEraseBkgnd>(),
    On::Paint<&CControlBar::OnPaint>(),
    On::Message<&CControlBar::OnIdleUpdateCmdUI>(WM_IDLEUPDATECMDUI),
};

BOOL CControlBar::CreateBar(CWnd* pParentWnd, DWORD dwStyle, UINT nID, int cx, int cy) {
    // The style word carries two sets of bits: the CBRS ones are kept here for layout and drawing,
    // and a few window bits are picked out below for CreateEx.
    m_dwStyle = dwStyle & CBRS_ALL;
    LPCTSTR cls =
        AfxRegisterWndClass(CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
                            reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)));
    DWORD style =
        (dwStyle & (WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | WS_DISABLED)) | WS_CHILD;
    if (!CWnd::CreateEx(0, cls, nullptr, style, CRect(0, 0, cx, cy), pParentWnd, nID))
        return FALSE;
    SetOwner(pParentWnd);
    return TRUE;
}

void CControlBar::SetBarStyle(DWORD dwStyle) {
    if (m_dwStyle != dwStyle) {
        m_dwStyle = dwStyle;
        if (m_hWnd != nullptr)
            Invalidate();
    }
}

void CControlBar::SetBorders(int left, int top, int right, int bottom) {
    m_cxLeftBorder = left;
    m_cyTopBorder = top;
    m_cxRightBorder = right;
    m_cyBottomBorder = bottom;
}

// Returns only the space for borders and margins. With both border bits and vertical margins of 3
// and 3, cy is 2 + 2 + 6 = 10. The width becomes the parent's client width only when both flags
// are set.
CSize CControlBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CSize size;
    CRect border;
    if (m_dwStyle & CBRS_BORDER_TOP)
        size.cy += 2;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        size.cy += 2;
    size.cy += m_cyTopBorder + m_cyBottomBorder;
    size.cx += m_cxLeftBorder + m_cxRightBorder;
    if (bStretch && bHorz) {
        CWnd* pParent = GetParent();
        if (pParent != nullptr) {
            CRect client;
            pParent->GetClientRect(&client);
            size.cx = client.Width();
        }
    }
    return size;
}

LRESULT CControlBar::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // The children's notifications belong to the owner unless the bar handles them.
    if (message == WM_COMMAND || message == WM_NOTIFY) {
        LRESULT result = 0;
        if (OnWndMsg(message, wParam, lParam, &result))
            return result;
        CWnd* pOwner = GetOwner();
        // A bar that is its own owner must not forward to itself, or the message would come back
        // here without end.
        if (pOwner != nullptr && pOwner->m_hWnd != m_hWnd)
            return pOwner->SendMessage(message, wParam, lParam);
        return DefWindowProc(message, wParam, lParam);
    }
    return CWnd::WindowProc(message, wParam, lParam);
}

LRESULT CControlBar::OnIdleUpdateCmdUI(WPARAM wParam, LPARAM) {
    if (!IsVisible())
        return 0;
    CWnd* pOwner = GetOwner();
    CFrameWnd* pTarget = nullptr;
    // The update needs a frame as its target, so an owner of another class is passed over for the
    // parent frame.
    if (pOwner != nullptr && pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
        pTarget = static_cast<CFrameWnd*>(pOwner);
    else
        pTarget = GetParentFrame();
    if (pTarget != nullptr)
        OnUpdateCmdUI(pTarget, static_cast<BOOL>(wParam));
    return 0;
}

BOOL CControlBar::OnEraseBkgnd(CDC* pDC) {
    CRect rect;
    GetClientRect(&rect);
    pDC->FillSolidRect(&rect, ::GetSysColor(COLOR_BTNFACE));
    // TRUE tells the system that the background is already erased.
    return TRUE;
}

void CControlBar::OnPaint() {
    CPaintDC dc(this);
    DoPaint(&dc);
}

void CControlBar::DoPaint(CDC* pDC) {
    CRect rect;
    GetClientRect(&rect);
    DrawBorders(pDC, rect);
}

// Shrinks rect by the two pixels each drawn border takes, so the caller is left with the inner
// area. With a bottom of 30, the shadow line goes at 28, the light line at 29, and bottom becomes
// 28.
void CControlBar::DrawBorders(CDC* pDC, CRect& rect) {
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW), light = ::GetSysColor(COLOR_BTNHIGHLIGHT);
    if (m_dwStyle & CBRS_BORDER_TOP) {
        pDC->FillSolidRect(rect.left, rect.top, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.top + 1, rect.Width(), 1, light);
        rect.top += 2;
    }
    if (m_dwStyle & CBRS_BORDER_BOTTOM) {
        pDC->FillSolidRect(rect.left, rect.bottom - 2, rect.Width(), 1, shadow);
        pDC->FillSolidRect(rect.left, rect.bottom - 1, rect.Width(), 1, light);
        rect.bottom -= 2;
    }
}

// Lays the frame's bars along the client edges (top bars downwards, bottom
// bars upwards, in child order) and gives what is left to nIDLeftOver.
void CWnd::RepositionBars(UINT nIDFirst, UINT nIDLast, UINT nIDLeftOver, LPCRECT lpRectClient) {
    // rest shrinks as each bar is placed, so bars earlier in child order lie nearer the edge. In a
    // client area 400 high, a top bar of 30 and a bottom bar of 20 leave 30 to 380 for
    // nIDLeftOver.
    CRect rest;
    if (lpRectClient != nullptr)
        rest = *lpRectClient;
    else
        GetClientRect(&rest);
    HWND hLeftOver = nullptr;
    for (HWND h = ::GetWindow(m_hWnd, GW_CHILD); h != nullptr; h = ::GetWindow(h, GW_HWNDNEXT)) {
        UINT id = static_cast<UINT>(::GetDlgCtrlID(h));
        if (id == nIDLeftOver) {
            // Only remembered here, since bars may still follow it in child order and its size
            // depends on them.
            hLeftOver = h;
            continue;
        }
        if (id < nIDFirst || id > nIDLast)
            continue;
        // The cast below needs an attached object whose class is known to be a bar; other windows
        // in the id range are skipped.
        CWnd* p = FromHandlePermanent(h);
        if (p == nullptr || !p->IsKindOf(RUNTIME_CLASS(CControlBar)))
            continue;
        auto* pBar = static_cast<CControlBar*>(p);
        if (!pBar->IsVisible())
            continue;
        DWORD style = pBar->GetBarStyle();
        CSize size = pBar->CalcFixedLayout(TRUE, TRUE);
        size.cx = rest.Width();
        if (style & CBRS_ALIGN_BOTTOM) {
            pBar->MoveWindow(rest.left, rest.bottom - size.cy, size.cx, size.cy);
            rest.bottom -= size.cy;
        } else if (style & CBRS_ALIGN_TOP) {
            pBar->MoveWindow(rest.left, rest.top, size.cx, size.cy);
            rest.top += size.cy;
        }
    }
    if (hLeftOver != nullptr) {
        // Bars taller than the client area would give a negative height: with 40 high and bars of
        // 30 and 20, bottom is raised from 20 to 30 and the height is 0.
        if (rest.bottom < rest.top)
            rest.bottom = rest.top;
        ::MoveWindow(hLeftOver, rest.left, rest.top, rest.Width(), rest.Height(), TRUE);
    }
}

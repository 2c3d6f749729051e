/*
 * Ties the table logic to a real window: messages come in through the map and go on to the Handle
 * and scroll functions, and the hooks at the end carry that logic's requests back out to the
 * window, its scroll bars, the mouse and the timer. Painting goes through a bitmap kept between
 * paints, which lets a drag repaint without drawing the table again. Most hooks check m_hWnd first
 * and, without a window, fall back to CWyvTableInteraction or do nothing. InitTable makes the
 * default font and the grid pen, then builds the table; fonts added later are numbered from 1.
 */
#include "table/WyvTableCtrl.h"

#include "table/WyvTableDragWnd.h"
#include "table/WyvTablePainter.h"

#include <cstring>

MESSAGE_MAP(CWyvTableCtrl, CWnd){
    On::Paint<&CWyvTableCtrl::OnPaint>(),
    On::EraseBkgnd<&CWyvTableCtrl::OnEraseBkgnd>(),
    On::Size<&CWyvTableCtrl::OnSize>(),
    On::HScroll<&CWyvTableCtrl::OnHScroll>(),
    On::VScroll<&CWyvTableCtrl::OnVScroll>(),
    On::MouseWheel<&CWyvTableCtrl::OnMouseWheel>(),
    On::SetCursor<&CWyvTableCtrl::OnSetCursor>(),
    On::Timer<&CWyvTableCtrl::OnTimer>(),
    On::LButtonDown<&CWyvTableCtrl::OnLButtonDown>(),
    On::MouseMove<&CWyvTableCtrl::OnMouseMove>(),
    On::LButtonUp<&CWyvTableCtrl::OnLButtonUp>(),
    On::RButtonDown<&CWyvTableCtrl::OnRButtonDown>(),
    On::RButtonUp<&CWyvTableCtrl::OnRButtonUp>(),
    On::LButtonDblClk<&CWyvTableCtrl::OnLButtonDblClk>(),
    On::Char<&CWyvTableCtrl::OnChar>(),
};

namespace {

// Setting and killing the timer must use this same id; setting it again while it runs replaces it
// instead of adding a second one.
constexpr UINT_PTR kHoverTimer = 1;

} // namespace

// The class is registered here because it must exist before a window can be created from it.
CWyvTableCtrl::CWyvTableCtrl() {
    RegisterWindowClass();
    m_clrHeaderText = ::GetSysColor(COLOR_BTNTEXT);
    m_clrHeaderBk = ::GetSysColor(COLOR_BTNFACE);
    m_clrSelText = ::GetSysColor(COLOR_HIGHLIGHTTEXT);
    m_clrSelBk = ::GetSysColor(COLOR_HIGHLIGHT);
}

// The drag window goes first, while the rest of the control is still intact. The fonts, the pen
// and the bitmap are owned here; OnPaint selects the bitmap out again after use, so it can be
// deleted.
CWyvTableCtrl::~CWyvTableCtrl() {
    DestroyDragWindow();
    for (CFont* font : m_fonts)
        delete font;
    delete m_pFont;
    delete m_pGridPen;
    delete m_pBackBuffer;
}

// A class already registered for this module is kept, so any number of controls can be
// constructed; only a failed registration throws.
void CWyvTableCtrl::RegisterWindowClass() {
    HINSTANCE instance = ::GetModuleHandle(nullptr);
    WNDCLASS wc{};
    if (::GetClassInfo(instance, WYVTABLE_CLASSNAME, &wc))
        return;
    // CS_DBLCLKS is needed for double-click messages to arrive at all; the two redraw styles
    // invalidate the whole client area when its size changes.
    wc.style = CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = ::DefWindowProc;
    wc.hInstance = instance;
    wc.hCursor = ::LoadCursor(nullptr, IDC_ARROW);
    // No brush, since painting covers the client area from the bitmap and an erase beforehand
    // would flicker.
    wc.hbrBackground = nullptr;
    wc.lpszClassName = WYVTABLE_CLASSNAME;
    if (!::RegisterClass(&wc))
        AfxThrowResourceException();
}

// Works with or without a window. The icon title font becomes font 0, and its height is passed on
// to BuildTable; the window is shown only after the table is built.
void CWyvTableCtrl::InitTable(int nRows, int nCols) {
    LOGFONT lf{};
    ::SystemParametersInfo(SPI_GETICONTITLELOGFONT, sizeof(lf), &lf, 0);
    m_pFont = new CFont;
    m_pFont->CreateFontIndirect(&lf);
    m_pGridPen = new CPen(PS_SOLID, 1, m_clrGrid);
    BuildTable(nRows, nCols, lf.lfHeight);
    if (m_hWnd)
        ShowWindow(SW_SHOW);
}

// Returns the new count, which serves as the font's number: the first font added is 1, the second
// 2. The control keeps ownership until it is destroyed.
int CWyvTableCtrl::AddFont(const LOGFONT& lf) {
    auto* font = new CFont;
    font->CreateFontIndirect(&lf);
    m_fonts.push_back(font);
    return static_cast<int>(m_fonts.size());
}

// Number n is found at index n - 1. Zero and numbers out of range give the default font, or null
// before InitTable has made it.
HFONT CWyvTableCtrl::FontHandle(int nFont) const {
    if (nFont >= 1 && static_cast<size_t>(nFont) <= m_fonts.size())
        return *m_fonts[static_cast<size_t>(nFont - 1)];
    return m_pFont ? static_cast<HFONT>(*m_pFont) : nullptr;
}

// Without a window, GetDC(nullptr) supplies the screen's context, so the width can still be
// measured. The old font must be selected back before the context is released.
int CWyvTableCtrl::GetAverageCharWidth() {
    HDC dc = ::GetDC(m_hWnd);
    HGDIOBJ old = ::SelectObject(dc, FontHandle(0));
    TEXTMETRIC tm{};
    ::GetTextMetrics(dc, &tm);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return tm.tmAveCharWidth;
}

// Takes keys before they are dispatched, so a parent's dialog handling does not get the ones the
// table uses. The window comparison leaves keys meant for child windows alone.
BOOL CWyvTableCtrl::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message == WM_KEYDOWN && pMsg->hwnd == m_hWnd &&
        HandleKeyDown(static_cast<UINT>(pMsg->wParam)))
        return TRUE;
    return CWnd::PreTranslateMessage(pMsg);
}

// ---------------------------------------------------------------------------
// Painting and scrolling
// ---------------------------------------------------------------------------
void CWyvTableCtrl::OnPaint() {
    PAINTSTRUCT ps{};
    HDC screen = ::BeginPaint(m_hWnd, &ps);
    SIZE client = GetClientSize();
    // GDI does not fill in a bitmap's dimensions, so the size is stored with SetBitmapDimensionEx
    // below and compared here. If creating the bitmap failed, the stored size stays 0 x 0, and the
    // next paint of a non-empty client area tries again.
    if (m_pBackBuffer) {
        SIZE stored{};
        ::GetBitmapDimensionEx(*m_pBackBuffer, &stored);
        if (stored.cx != client.cx || stored.cy != client.cy) {
            delete m_pBackBuffer;
            m_pBackBuffer = nullptr;
        }
    }
    bool fresh = false;
    if (!m_pBackBuffer && client.cx > 0 && client.cy > 0) {
        m_pBackBuffer = new CBitmap;
        m_pBackBuffer->Attach(::CreateCompatibleBitmap(screen, client.cx, client.cy));
        ::SetBitmapDimensionEx(*m_pBackBuffer, client.cx, client.cy, nullptr);
        fresh = true;
    }
    if (m_pBackBuffer && m_pBackBuffer->GetSafeHandle()) {
        WYVTABLE_PAINTRESOURCES res;
        res.hFont = FontHandle(0);
        res.pFonts = nullptr;
        // Holds the added fonts in their order, font 1 at index 0. It must outlive the painters,
        // because res only points to it.
        std::vector<HFONT> extra;
        for (CFont* font : m_fonts)
            extra.push_back(*font);
        res.pFonts = &extra;
        res.hGridPen = m_pGridPen ? static_cast<HPEN>(*m_pGridPen) : nullptr;
        res.bEnabled = IsWindowEnabled();
        res.client = client;

        HDC memory = ::CreateCompatibleDC(screen);
        HGDIOBJ old = ::SelectObject(memory, *m_pBackBuffer);
        // During a drag the bitmap already holds the table, so it is just copied again, which also
        // wipes the previous drop indicator. A new bitmap has no picture yet and must be drawn
        // even then, for instance when the client grows from 400 x 300 to 500 x 300 in mid-drag.
        if (fresh || !m_bDragging) {
            CWyvTablePainter painter(*this, memory, res);
            painter.DrawPicture();
        }
        ::BitBlt(screen, 0, 0, client.cx, client.cy, memory, 0, 0, SRCCOPY);
        ::SelectObject(memory, old);
        ::DeleteDC(memory);
        // Drawn straight on the screen after the copy, so that the indicator never gets into the
        // kept bitmap.
        if (m_bDragging) {
            CWyvTablePainter painter(*this, screen, res);
            painter.DrawDropIndicator();
        }
    }
    ::EndPaint(m_hWnd, &ps);
}

// Every pixel comes from WM_PAINT; there is nothing to erase.
BOOL CWyvTableCtrl::OnEraseBkgnd(CDC*) {
    return TRUE;
}

void CWyvTableCtrl::OnSize(UINT, int, int) {
    Default();
    RecalcLayout();
}

void CWyvTableCtrl::OnHScroll(UINT nSBCode, UINT, CWnd*) {
    Scroll(SB_HORZ, static_cast<int>(nSBCode));
}

void CWyvTableCtrl::OnVScroll(UINT nSBCode, UINT, CWnd*) {
    Scroll(SB_VERT, static_cast<int>(nSBCode));
}

// TRUE marks the wheel as handled; the default processing would pass it on to the parent.
BOOL CWyvTableCtrl::OnMouseWheel(UINT, short zDelta, CPoint) {
    WheelScroll(zDelta);
    return TRUE;
}

// ---------------------------------------------------------------------------
// Mouse and keys
// ---------------------------------------------------------------------------
BOOL CWyvTableCtrl::OnSetCursor(CWnd* pWnd, UINT nHitTest, UINT) {
    // The message also arrives for child windows, so the handler is told whether the cursor is
    // over this window itself. TRUE stops further processing; otherwise Default may put the class
    // arrow back.
    BOOL mine = pWnd && pWnd->m_hWnd == m_hWnd;
    if (HandleSetCursor(mine, nHitTest))
        return TRUE;
    return static_cast<BOOL>(Default());
}

void CWyvTableCtrl::OnTimer(UINT_PTR nIDEvent) {
    HandleTimer(nIDEvent);
    Default();
}

void CWyvTableCtrl::OnLButtonDown(UINT, CPoint point) {
    HandleLButtonDown(point);
    Default();
}

void CWyvTableCtrl::OnMouseMove(UINT, CPoint point) {
    HandleMouseMove(point);
    Default();
}

void CWyvTableCtrl::OnLButtonUp(UINT, CPoint point) {
    HandleLButtonUp(point);
    Default();
}

void CWyvTableCtrl::OnRButtonDown(UINT, CPoint point) {
    HandleRButtonDown(point);
    Default();
}

void CWyvTableCtrl::OnRButtonUp(UINT, CPoint point) {
    HandleRButtonUp(point);
    Default();
}

void CWyvTableCtrl::OnLButtonDblClk(UINT, CPoint point) {
    HandleLButtonDblClk(point);
    Default();
}

void CWyvTableCtrl::OnChar(UINT, UINT, UINT) {
    Default();
}

// ---------------------------------------------------------------------------
// Hooks
// ---------------------------------------------------------------------------
LRESULT CWyvTableCtrl::DeliverNotify(WYVTABLE_NOTIFY* pNotify) {
    // Sent, not posted: the record may live on the caller's stack, and the receiver's answer is
    // returned. The explicit owner comes before the parent; with no window or no receiver the
    // answer is 0.
    if (!m_hWnd)
        return 0;
    pNotify->hwndFrom = m_hWnd;
    pNotify->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID());
    HWND owner = m_hWndOwner ? m_hWndOwner : ::GetParent(m_hWnd);
    if (!owner)
        return 0;
    return ::SendMessage(owner, WM_WYVTABLE_NOTIFY, pNotify->idFrom,
                         reinterpret_cast<LPARAM>(pNotify));
}

void CWyvTableCtrl::InvalidateClient(const RECT* pRect, BOOL bErase) {
    if (m_hWnd)
        ::InvalidateRect(m_hWnd, pRect, bErase);
}

void CWyvTableCtrl::UpdateClient() {
    if (m_hWnd)
        ::UpdateWindow(m_hWnd);
}

SIZE CWyvTableCtrl::GetClientSize() const {
    if (!m_hWnd)
        return CWyvTableInteraction::GetClientSize();
    RECT rc{};
    ::GetClientRect(m_hWnd, &rc);
    return SIZE{rc.right - rc.left, rc.bottom - rc.top};
}

BOOL CWyvTableCtrl::HasScrollBar(int nBar) const {
    if (!m_hWnd)
        return CWyvTableInteraction::HasScrollBar(nBar);
    DWORD style = GetStyle();
    return (style & (nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL)) != 0;
}

void CWyvTableCtrl::SetScrollBar(int nBar, BOOL bShow, int nMax, int nPage) {
    if (!m_hWnd) {
        CWyvTableInteraction::SetScrollBar(nBar, bShow, nMax, nPage);
        return;
    }
    // Showing a bar gives the window its scroll style, hiding it takes the
    // style away, so that the style tells which bars the client has lost.
    const DWORD style = nBar == SB_VERT ? WS_VSCROLL : WS_HSCROLL;
    if (bShow && !(GetStyle() & style))
        ModifyStyle(0, style, SWP_FRAMECHANGED);
    // SIF_POS is left out, so the current position stays as long as the new range allows it. The
    // range includes nMax: with nMax 99 and nPage 20 the last position is 80. A negative page
    // becomes 0, as the cast would turn it into a huge number.
    if (bShow) {
        SCROLLINFO info{};
        info.cbSize = sizeof(info);
        info.fMask = SIF_RANGE | SIF_PAGE;
        info.nMin = 0;
        info.nMax = nMax;
        info.nPage = static_cast<UINT>(nPage < 0 ? 0 : nPage);
        ::SetScrollInfo(m_hWnd, nBar, &info, TRUE);
        ::ShowScrollBar(m_hWnd, nBar, TRUE);
    } else {
        ::SetScrollPos(m_hWnd, nBar, 0, TRUE);
        ::ShowScrollBar(m_hWnd, nBar, FALSE);
        // ShowScrollBar may have removed the style already; the frame is recalculated only if it
        // is still there.
        if (GetStyle() & style)
            ModifyStyle(style, 0, SWP_FRAMECHANGED);
    }
}

// Reads the position back because Windows limits it to the bar's range; callers get the value
// actually in force.
int CWyvTableCtrl::SetScrollPosition(int nBar, int nPos) {
    if (!m_hWnd)
        return CWyvTableInteraction::SetScrollPosition(nBar, nPos);
    ::SetScrollPos(m_hWnd, nBar, nPos, TRUE);
    return ::GetScrollPos(m_hWnd, nBar);
}

void CWyvTableCtrl::GetScrollBarInfo(int nBar, SCROLLINFO* pInfo) const {
    if (!m_hWnd) {
        CWyvTableInteraction::GetScrollBarInfo(nBar, pInfo);
        return;
    }
    pInfo->cbSize = sizeof(SCROLLINFO);
    // SIF_ALL includes the tracking position, in full 32 bits, while the messages carry only 16
    // bits of it.
    pInfo->fMask = SIF_ALL;
    ::GetScrollInfo(m_hWnd, nBar, pInfo);
}

// The room a bar takes from the client: the width of a vertical bar, the height of a horizontal
// one.
int CWyvTableCtrl::ScrollBarSize(int nBar) const {
    if (!m_hWnd)
        return CWyvTableInteraction::ScrollBarSize(nBar);
    return ::GetSystemMetrics(nBar == SB_VERT ? SM_CXVSCROLL : SM_CYHSCROLL);
}

void CWyvTableCtrl::TakeFocus() {
    if (m_hWnd)
        ::SetFocus(m_hWnd);
}

void CWyvTableCtrl::SetMouseCapture(BOOL bCapture) {
    if (!m_hWnd)
        return;
    // Capture is released only if this window holds it, so that another window's capture is not
    // broken off.
    if (bCapture)
        ::SetCapture(m_hWnd);
    else if (::GetCapture() == m_hWnd)
        ::ReleaseCapture();
}

BOOL CWyvTableCtrl::HasMouseCapture() const {
    return m_hWnd && ::GetCapture() == m_hWnd;
}

POINT CWyvTableCtrl::GetCursorClientPos() const {
    if (!m_hWnd)
        return CWyvTableInteraction::GetCursorClientPos();
    POINT pt{};
    ::GetCursorPos(&pt);
    ::ScreenToClient(m_hWnd, &pt);
    return pt;
}

POINT CWyvTableCtrl::ClientToScreenPoint(POINT pt) const {
    if (m_hWnd)
        ::ClientToScreen(m_hWnd, &pt);
    return pt;
}

// The rectangle is in screen coordinates; null sets the cursor free again.
void CWyvTableCtrl::ConfineCursor(const RECT* pScreenRect) {
    ::ClipCursor(pScreenRect);
}

BOOL CWyvTableCtrl::IsKeyDown(int nVirtKey) const {
    // The high bit tells whether the key is down at this moment, regardless of messages still in
    // the queue.
    return (::GetAsyncKeyState(nVirtKey) & 0x8000) != 0;
}

// Windows raises the interval of 0 to its minimum, 10 ms. Without a callback the ticks arrive as
// WM_TIMER in OnTimer, until StopHoverTimer.
void CWyvTableCtrl::StartHoverTimer() {
    if (m_hWnd)
        ::SetTimer(m_hWnd, kHoverTimer, 0, nullptr);
}

void CWyvTableCtrl::StopHoverTimer() {
    if (m_hWnd)
        ::KillTimer(m_hWnd, kHoverTimer);
}

void CWyvTableCtrl::SetCursorShape(LPCSTR pszCursor) {
    ::SetCursor(::LoadCursor(nullptr, pszCursor));
}

// The length is counted in bytes and the text must not be null. Without a window the screen's
// context is used; the base class measures only when no context can be had.
SIZE CWyvTableCtrl::MeasureText(int nFont, LPCSTR pszText) const {
    SIZE size{0, 0};
    HDC dc = ::GetDC(m_hWnd);
    if (!dc)
        return CWyvTableInteraction::MeasureText(nFont, pszText);
    HGDIOBJ old = ::SelectObject(dc, FontHandle(nFont));
    ::GetTextExtentPoint32(dc, pszText, static_cast<int>(std::strlen(pszText)), &size);
    ::SelectObject(dc, old);
    ::ReleaseDC(m_hWnd, dc);
    return size;
}

BOOL CWyvTableCtrl::CreateDragWindow(const CWyvTableCell* pCell, const RECT& rcScreen,
                                     BOOL bColumn) {
    // At most one drag window exists, so one left from an earlier drag goes first.
    DestroyDragWindow();
    m_pDragWnd = new CWyvTableDragWnd;
    if (!m_pDragWnd->Create(this, pCell, rcScreen, bColumn)) {
        // The drag goes on with the drop indicator alone.
        delete m_pDragWnd;
        m_pDragWnd = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CWyvTableCtrl::HasDragWindow() const {
    return m_pDragWnd != nullptr;
}

void CWyvTableCtrl::DragWindowFollowCursor() {
    if (m_pDragWnd)
        m_pDragWnd->FollowCursor();
}

void CWyvTableCtrl::DragWindowSlideTo(POINT ptScreen) {
    if (m_pDragWnd)
        m_pDragWnd->SlideTo(ptScreen);
}

// May be called repeatedly: the pointer is cleared, and later calls return at once. The window is
// destroyed before its object, unless it is already gone or was never created.
void CWyvTableCtrl::DestroyDragWindow() {
    if (!m_pDragWnd)
        return;
    if (m_pDragWnd->m_hWnd)
        m_pDragWnd->DestroyWindow();
    delete m_pDragWnd;
    m_pDragWnd = nullptr;
}

/*
 * Draws and runs a row of image buttons inside a control bar. The buttons live in one vector, and
 * their index in it serves hit testing, the hot and pressed state, tool tip ids and command
 * updates alike. SetButtons fills the vector, Layout gives each button its rectangle, and the
 * mouse handlers turn a point into an index through HitTest. A press and a release on the same
 * enabled button send WM_COMMAND to the owner window. Update handlers answer through
 * OnUpdateCmdUI, which stores their answers as style bits for DrawButton.
 */
#include "ToolBar.h"

#include "CmdUI.h"
#include "FrameWnd.h"
#include "MessageMapEntries.h"

#include <algorithm>
#include <vector>

IMPLEMENT_DYNAMIC(CToolBar, CControlBar)

MESSAGE_MAP(CToolBar, CControlBar){
    // A double click is handled as a press, so the second of two quick clicks on a button is not
    // lost.
    On::MouseMove<&CToolBar::OnMouseMove>(), On::LButtonDown<&CToolBar::OnLButtonDown>(),
    On::LButtonUp<&CToolBar::OnLButtonUp>(), On::LButtonDblClk<&CToolBar::OnLButtonDown>(),
    On::Timer<&CToolBar::OnTimer>(),         On::Size<&CToolBar::OnSize>(),
    On::Destroy<&CToolBar::OnDestroy>(),     On::Message<&CToolBar::OnMouseLeave>(WM_MOUSELEAVE),
};

namespace {

// The colour of a tool bar image strip that stands for "no pixel".
constexpr COLORREF kTransparent = RGB(192, 192, 192);
// Width in pixels of a separator, whatever the button size is.
constexpr int kSeparatorWidth = 8;
// Runs while a button is hot and notices that the cursor has left the bar.
constexpr UINT_PTR kLeaveTimer = 0xE001;

// Enables and checks one button for its update handler.
class CToolCmdUI : public CCmdUI {
public:
    // Must be set before an update runs: Enable and SetCheck use it without a null test.
    CToolBar* m_pBar = nullptr;
    void Enable(BOOL bOn) override {
        // Records that a handler has decided, even when the style bit already has the wanted
        // value.
        m_bEnableChanged = TRUE;
        UINT style = m_pBar->GetButtonStyle(static_cast<int>(m_nIndex));
        UINT next = bOn ? (style & ~TBBS_DISABLED) : (style | TBBS_DISABLED);
        if (next != style)
            m_pBar->SetButtonStyle(static_cast<int>(m_nIndex), next);
    }
    // Every nonzero value counts as checked, so an indeterminate state looks the same as a checked
    // one.
    void SetCheck(int nCheck) override {
        UINT style = m_pBar->GetButtonStyle(static_cast<int>(m_nIndex));
        UINT next = nCheck ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED);
        if (next != style)
            m_pBar->SetButtonStyle(static_cast<int>(m_nIndex), next);
    }
    // Text from an update handler is dropped, so it cannot change a button's caption.
    void SetText(LPCTSTR) override {}
};

// The part of a command string after "\n" (the tool tip).
CString TipOf(UINT id) {
    CString s = AfxLoadString(id);
    int nl = s.Find('\n');
    // "Open a file\nOpen" gives "Open". Without a newline the tip is empty, and UpdateToolTips
    // adds no tool for the button.
    return nl >= 0 ? s.Mid(nl + 1) : CString();
}

// A grey, embossed copy of an image strip for disabled buttons.
HBITMAP MakeDisabledStrip(HBITMAP hStrip, int width, int height) {
    HDC dc = ::GetDC(nullptr);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = width;
    // A negative height asks for the top row first, the order in which CreateBitmap reads the
    // pixels below.
    bi.bmiHeader.biHeight = -height;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    bi.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(width) * static_cast<size_t>(height));
    int got =
        ::GetDIBits(dc, hStrip, 0, static_cast<UINT>(height), pixels.data(), &bi, DIB_RGB_COLORS);
    ::ReleaseDC(nullptr, dc);
    // LoadBitmap then leaves the list of disabled images unfilled.
    if (got <= 0)
        return nullptr;
    // A 32-bit pixel here is 0x00RRGGBB while a COLORREF is 0x00BBGGRR, so the shadow colour has
    // its red and blue swapped by hand. Equal parts of 192 give 0xC0C0C0 either way.
    const DWORD transparent = (192u << 16) | (192u << 8) | 192u;
    COLORREF shadow = ::GetSysColor(COLOR_BTNSHADOW);
    DWORD shadowPixel = (static_cast<DWORD>(GetRValue(shadow)) << 16) |
                        (static_cast<DWORD>(GetGValue(shadow)) << 8) | GetBValue(shadow);
    for (DWORD& p : pixels) {
        // The top byte is not part of the colour and would spoil the comparison.
        DWORD rgb = p & 0xFFFFFF;
        if (rgb == transparent)
            continue;
        int r = (rgb >> 16) & 0xFF, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
        // Pure red gives 255 * 30 / 100 = 76 and turns into shadow; pure yellow gives 255 * 89 /
        // 100 = 226 and disappears.
        int luminance = (r * 30 + g * 59 + b * 11) / 100;
        p = luminance < 160 ? shadowPixel : transparent;
    }
    // The caller owns the new bitmap and must delete it.
    return ::CreateBitmap(width, height, 1, 32, pixels.data());
}

} // namespace

CToolBar::CToolBar() {
    SetBorders(0, 2, 0, 2);
}

// The object owns both image lists. The tool tip window is not freed here but in OnDestroy,
// together with the bar's window.
CToolBar::~CToolBar() {
    if (m_hImages != nullptr)
        ::ImageList_Destroy(m_hImages);
    if (m_hDisabledImages != nullptr)
        ::ImageList_Destroy(m_hDisabledImages);
}

// The control style is 0, without TBSTYLE_FLAT, so DrawButton gives a raised edge to each button
// that is not sunken.
BOOL CToolBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateEx(pParentWnd, 0, dwStyle, CRect(0, 2, 0, 2), nID);
}

BOOL CToolBar::CreateEx(CWnd* pParentWnd, DWORD dwCtrlStyle, DWORD dwStyle, CRect rcBorders,
                        UINT nID) {
    m_dwCtrlStyle = dwCtrlStyle;
    SetBorders(rcBorders.left, rcBorders.top, rcBorders.right, rcBorders.bottom);
    return CreateBar(pParentWnd, dwStyle, nID, 100, m_sizeButton.cy);
}

// The sizes must be set first: SetButtons lays the row out with them, and LoadBitmap cuts the
// strip by the image width. If the bitmap fails to load the result is FALSE, but the buttons have
// already been replaced.
BOOL CToolBar::LoadToolBar(UINT nIDResource) {
    const TOOLBARRESOURCE* res = ::FindToolBarResource(nIDResource);
    if (res == nullptr)
        return FALSE;
    std::vector<UINT> ids(res->items, res->items + res->itemCount);
    m_sizeImage = CSize(res->width, res->height);
    // A 16 by 15 image gives a 23 by 22 button, which leaves room for the edge and for the shift
    // of a sunken image.
    m_sizeButton = CSize(res->width + 7, res->height + 7);
    if (!SetButtons(ids.data(), static_cast<int>(ids.size())))
        return FALSE;
    return LoadBitmap(res->bitmapId ? res->bitmapId : nIDResource);
}

// Replaces the whole row. Separators use up no image: for the ids A, ID_SEPARATOR, B the images
// are 0 for A and 1 for B. A null array counts as nIDCount ids of 0.
BOOL CToolBar::SetButtons(const UINT* lpIDArray, int nIDCount) {
    m_buttons.clear();
    int image = 0;
    for (int i = 0; i < nIDCount; ++i) {
        Button b;
        b.id = lpIDArray ? lpIDArray[i] : 0;
        if (b.id == ID_SEPARATOR) {
            b.style = TBBS_SEPARATOR;
        } else {
            b.image = image++;
            b.tip = TipOf(b.id);
        }
        m_buttons.push_back(b);
    }
    // Layout comes first because each tip is registered with its button's rectangle.
    Layout();
    UpdateToolTips();
    return TRUE;
}

// The image size must be set before this call. When the strip cannot be loaded, the old image
// lists stay in use.
BOOL CToolBar::LoadBitmap(UINT nIDBitmap) {
    HBITMAP hStrip = ::LoadBitmap(::GetModuleHandle(nullptr), MAKEINTRESOURCE(nIDBitmap));
    if (hStrip == nullptr)
        return FALSE;
    BITMAP bm{};
    ::GetObject(hStrip, sizeof bm, &bm);
    if (m_hImages != nullptr)
        ::ImageList_Destroy(m_hImages);
    if (m_hDisabledImages != nullptr)
        ::ImageList_Destroy(m_hDisabledImages);
    // A strip 160 pixels wide with 16 pixel images holds 10. The test keeps an unset image width
    // from dividing by zero.
    int count = m_sizeImage.cx > 0 ? bm.bmWidth / m_sizeImage.cx : 0;
    m_hImages =
        ::ImageList_Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR32 | ILC_MASK, count, 0);
    ::ImageList_AddMasked(m_hImages, hStrip, kTransparent);
    m_hDisabledImages =
        ::ImageList_Create(m_sizeImage.cx, m_sizeImage.cy, ILC_COLOR32 | ILC_MASK, count, 0);
    if (HBITMAP hDisabled = MakeDisabledStrip(hStrip, bm.bmWidth, bm.bmHeight)) {
        ::ImageList_AddMasked(m_hDisabledImages, hDisabled, kTransparent);
        ::DeleteObject(hDisabled);
    }
    ::DeleteObject(hStrip);
    if (m_hWnd != nullptr)
        Invalidate();
    return TRUE;
}

// Moves the buttons at once but does not rebuild the image lists, which keep the image size they
// were loaded with.
void CToolBar::SetSizes(SIZE sizeButton, SIZE sizeImage) {
    m_sizeButton = sizeButton;
    m_sizeImage = sizeImage;
    m_bExplicitSize = true;
    Layout();
    if (m_hWnd != nullptr)
        Invalidate();
}

// Gives the first match, so a later button with the same id can only be reached by its index. The
// result is -1 when no button has the id.
int CToolBar::CommandToIndex(UINT nIDFind) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].id == nIDFind)
            return static_cast<int>(i);
    return -1;
}

// An index outside the row is allowed here and in the getters below: they give id 0, an empty
// rectangle, style 0 or an empty caption.
UINT CToolBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].id : 0;
}

void CToolBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    if (nIndex >= 0 && nIndex < GetCount())
        *lpRect = m_buttons[static_cast<size_t>(nIndex)].rect;
    else
        *lpRect = RECT{0, 0, 0, 0};
}

UINT CToolBar::GetButtonStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].style : 0;
}

// Replaces all style bits, so a caller that wants to change one starts from GetButtonStyle, as
// CToolCmdUI does. Only a real change repaints, which keeps repeated command updates from
// redrawing the bar.
void CToolBar::SetButtonStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Button& b = m_buttons[static_cast<size_t>(nIndex)];
    if (b.style == nStyle)
        return;
    b.style = nStyle;
    if (m_hWnd != nullptr)
        InvalidateRect(&b.rect);
}

BOOL CToolBar::SetButtonText(int nIndex, LPCTSTR lpszText) {
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    // A null text removes the caption.
    m_buttons[static_cast<size_t>(nIndex)].text = lpszText ? lpszText : "";
    // Captions make every button as large as the widest caption needs.
    AutoSizeButtons();
    Layout();
    if (m_hWnd != nullptr)
        Invalidate();
    return TRUE;
}

CString CToolBar::GetButtonText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_buttons[static_cast<size_t>(nIndex)].text
                                              : CString();
}

CFont* CToolBar::CaptionFont() const {
    return CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

void CToolBar::AutoSizeButtons() {
    // Measuring text needs the window, so captions set before it exists do not change the button
    // size.
    if (m_hWnd == nullptr)
        return;
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(CaptionFont());
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    int textWidth = 0;
    bool anyText = false;
    for (const Button& b : m_buttons) {
        if (b.text.IsEmpty())
            continue;
        anyText = true;
        textWidth = std::max<int>(textWidth, dc.GetTextExtent(b.text).cx);
    }
    dc.SelectObject(pOld);
    // With no caption on the bar the present size is kept.
    if (!anyText)
        return;
    // With 16 pixel images, a widest caption of 40 pixels gives max(23, 48) = 48, and one of 10
    // gives max(23, 18) = 23.
    m_sizeButton.cx = std::max<int>(m_sizeImage.cx + 7, textWidth + 8);
    m_sizeButton.cy = m_sizeImage.cy + 7 + tm.tmHeight + 1;
}

// Places the buttons in a single row without wrapping. It must run after a change to the buttons,
// their size or the borders, since painting and hit testing use the stored rectangles.
void CToolBar::Layout() {
    int x = m_cxLeftBorder;
    int y = m_cyTopBorder + ((m_dwStyle & CBRS_BORDER_TOP) ? 2 : 0);
    for (Button& b : m_buttons) {
        // With 23 pixel buttons and no left border, a button, a separator and a button start at 0,
        // 23 and 31.
        int w = (b.style & TBBS_SEPARATOR) ? kSeparatorWidth : m_sizeButton.cx;
        b.rect = CRect(x, y, x + w, y + m_sizeButton.cy);
        x += w;
    }
    // The tool tip control holds its own rectangles and must be told when buttons move.
    if (m_hToolTip != nullptr) {
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            TOOLINFO ti{};
            ti.cbSize = sizeof ti;
            ti.hwnd = m_hWnd;
            ti.uId = i + 1;
            ti.rect = m_buttons[i].rect;
            ::SendMessage(m_hToolTip, TTM_NEWTOOLRECT, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
}

CSize CToolBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    // The widths summed below come from the stored rectangles, so these have to be current.
    Layout();
    CSize size(m_cxLeftBorder + m_cxRightBorder,
               m_cyTopBorder + m_cyBottomBorder + m_sizeButton.cy);
    for (const Button& b : m_buttons)
        size.cx += b.rect.Width();
    if (m_dwStyle & CBRS_BORDER_TOP)
        size.cy += 2;
    if (m_dwStyle & CBRS_BORDER_BOTTOM)
        size.cy += 2;
    // The bar fills the parent's width but does not get narrower than its buttons: a 300 pixel row
    // in a 200 pixel parent stays 300.
    if (bStretch && bHorz) {
        if (CWnd* pParent = GetParent()) {
            CRect client;
            pParent->GetClientRect(&client);
            size.cx = std::max<int>(size.cx, client.Width());
        }
    }
    return size;
}

// A separator gives -1 like empty space, so it cannot become hot or pressed. A disabled button
// does give its index, and the callers check for that themselves.
int CToolBar::HitTest(POINT point) const {
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].rect.PtInRect(point))
            return (m_buttons[i].style & TBBS_SEPARATOR) ? -1 : static_cast<int>(i);
    return -1;
}

void CToolBar::UpdateToolTips() {
    if (m_hWnd == nullptr || !(m_dwStyle & CBRS_TOOLTIPS))
        return;
    if (m_hToolTip == nullptr) {
        m_hToolTip =
            ::CreateWindowEx(0, TOOLTIPS_CLASS, nullptr, TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                             m_hWnd, nullptr, ::GetModuleHandle(nullptr), nullptr);
        if (m_hToolTip == nullptr)
            return;
    } else {
        for (size_t i = 0; i < m_buttons.size(); ++i) {
            TOOLINFO ti{};
            ti.cbSize = sizeof ti;
            ti.hwnd = m_hWnd;
            ti.uId = i + 1;
            ::SendMessage(m_hToolTip, TTM_DELTOOL, 0, reinterpret_cast<LPARAM>(&ti));
        }
    }
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        Button& b = m_buttons[i];
        if ((b.style & TBBS_SEPARATOR) || b.tip.IsEmpty())
            continue;
        TOOLINFO ti{};
        ti.cbSize = sizeof ti;
        ti.hwnd = m_hWnd;
        // The id is the index plus one; Layout and the removal loop above must use the same rule
        // to find the tool again.
        ti.uId = i + 1;
        ti.rect = b.rect;
        ti.lpszText = const_cast<LPSTR>(b.tip.GetString());
        ::SendMessage(m_hToolTip, TTM_ADDTOOL, 0, reinterpret_cast<LPARAM>(&ti));
    }
}

// The tools are added without TTF_SUBCLASS, so the tip control learns of the mouse only through
// the messages passed on here.
void CToolBar::RelayToolTip(UINT message, CPoint point) {
    if (!(m_dwStyle & CBRS_TOOLTIPS))
        return;
    // SetButtons may have run before the window existed, when UpdateToolTips does nothing; the
    // tips are then made at the first mouse message.
    if (m_hToolTip == nullptr)
        UpdateToolTips();
    if (m_hToolTip == nullptr)
        return;
    MSG msg{};
    msg.hwnd = m_hWnd;
    msg.message = message;
    msg.lParam = MAKELPARAM(static_cast<WORD>(point.x), static_cast<WORD>(point.y));
    ::SendMessage(m_hToolTip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&msg));
}

void CToolBar::SetHot(int nIndex) {
    // Moves within one button end here, without a repaint or a new prompt.
    if (nIndex == m_nHot)
        return;
    // The old index may lie beyond the end if SetButtons has shortened the row meanwhile.
    if (m_nHot >= 0 && m_nHot < GetCount())
        InvalidateRect(&m_buttons[static_cast<size_t>(m_nHot)].rect);
    m_nHot = nIndex;
    if (m_nHot >= 0) {
        InvalidateRect(&m_buttons[static_cast<size_t>(m_nHot)].rect);
        SetTimer(kLeaveTimer, 100);
    }
    // The frame shows the button's prompt while the mouse is over it.
    if (m_dwStyle & CBRS_FLYBY) {
        CWnd* pOwner = GetOwner();
        if (pOwner != nullptr && pOwner->IsKindOf(RUNTIME_CLASS(CFrameWnd)))
            static_cast<CFrameWnd*>(pOwner)->SetMessageText(m_nHot >= 0 ? GetItemID(m_nHot)
                                                                        : AFX_IDS_IDLEMESSAGE);
    }
}

void CToolBar::OnMouseMove(UINT, CPoint point) {
    RelayToolTip(WM_MOUSEMOVE, point);
    // This also runs during a press: dragging off the held button raises it, and dragging back
    // sinks it again.
    SetHot(HitTest(point));
}

LRESULT CToolBar::OnMouseLeave(WPARAM, LPARAM) {
    // During a press the bar has the mouse capture, so the hot button follows the mouse moves
    // instead.
    if (m_nPressed < 0)
        SetHot(-1);
    return 0;
}

void CToolBar::OnTimer(UINT_PTR nIDEvent) {
    if (nIDEvent != kLeaveTimer) {
        Default();
        return;
    }
    CPoint cursor;
    ::GetCursorPos(&cursor);
    ScreenToClient(&cursor);
    CRect client;
    GetClientRect(&client);
    // Covers a cursor that has left without a leave message, and a bar that was hidden under it.
    if (m_nPressed < 0 && (!client.PtInRect(cursor) || !IsWindowVisible())) {
        KillTimer(kLeaveTimer);
        SetHot(-1);
    }
}

void CToolBar::OnLButtonDown(UINT, CPoint point) {
    RelayToolTip(WM_LBUTTONDOWN, point);
    int i = HitTest(point);
    if (i < 0 || (m_buttons[static_cast<size_t>(i)].style & TBBS_DISABLED))
        return;
    m_nPressed = i;
    // With the capture the release arrives here even outside the bar, so OnLButtonUp can end the
    // press.
    SetCapture();
    InvalidateRect(&m_buttons[static_cast<size_t>(i)].rect);
    // Shows the press at once rather than when the message queue is next empty.
    UpdateWindow();
}

void CToolBar::OnLButtonUp(UINT, CPoint point) {
    RelayToolTip(WM_LBUTTONUP, point);
    if (m_nPressed < 0)
        return;
    // The press is over before the command is sent, because its handler may open a dialog and run
    // other messages first.
    int pressed = m_nPressed;
    m_nPressed = -1;
    ::ReleaseCapture();
    InvalidateRect(&m_buttons[static_cast<size_t>(pressed)].rect);
    const Button& b = m_buttons[static_cast<size_t>(pressed)];
    // Releasing elsewhere cancels the click. The style is checked again because an update may have
    // disabled the button during the press.
    if (HitTest(point) == pressed && !(b.style & TBBS_DISABLED)) {
        // The bar's handle in lParam marks this as a control's notification, so CWnd::OnCommand
        // does not repeat the enabled test it makes for menus.
        CWnd* pOwner = GetOwner();
        if (pOwner != nullptr)
            pOwner->SendMessage(WM_COMMAND, MAKEWPARAM(static_cast<WORD>(b.id), BN_CLICKED),
                                reinterpret_cast<LPARAM>(m_hWnd));
    }
}

void CToolBar::OnSize(UINT nType, int cx, int cy) {
    CControlBar::OnSize(nType, cx, cy);
    Layout();
}

void CToolBar::OnDestroy() {
    if (m_hToolTip != nullptr) {
        ::DestroyWindow(m_hToolTip);
        // Lets UpdateToolTips make a new tip window if the bar is created again.
        m_hToolTip = nullptr;
    }
    CControlBar::OnDestroy();
}

void CToolBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHandler) {
    CToolCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        const Button& b = m_buttons[static_cast<size_t>(i)];
        if (b.style & TBBS_SEPARATOR)
            continue;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = b.id;
        state.DoUpdate(pTarget, bDisableIfNoHandler);
    }
}

void CToolBar::DoPaint(CDC* pDC) {
    // The base class paints first, so the buttons end up on top.
    CControlBar::DoPaint(pDC);
    CFont* pOld = pDC->SelectObject(CaptionFont());
    pDC->SetBkMode(TRANSPARENT);
    for (size_t i = 0; i < m_buttons.size(); ++i)
        DrawButton(pDC, m_buttons[i], static_cast<int>(i));
    pDC->SelectObject(pOld);
}

void CToolBar::DrawButton(CDC* pDC, const Button& b, int nIndex) {
    CRect r = b.rect;
    if (b.style & TBBS_SEPARATOR) {
        // A shadow line beside a highlight line looks like a groove. For a separator from 23 to 31
        // they lie at 26 and 27.
        int x = r.left + r.Width() / 2 - 1;
        pDC->FillSolidRect(x, r.top + 2, 1, r.Height() - 4, ::GetSysColor(COLOR_BTNSHADOW));
        pDC->FillSolidRect(x + 1, r.top + 2, 1, r.Height() - 4, ::GetSysColor(COLOR_BTNHIGHLIGHT));
        return;
    }
    bool disabled = (b.style & TBBS_DISABLED) != 0;
    // A held button is sunken only while the cursor is on it, a checked one all the time, and a
    // disabled one not even when checked.
    bool pressed =
        !disabled && ((nIndex == m_nPressed && nIndex == m_nHot) || (b.style & TBBS_CHECKED));
    bool hot = !disabled && nIndex == m_nHot;
    if (pressed) {
        CRect edge = r;
        pDC->DrawEdge(&edge, BDR_SUNKENOUTER, BF_RECT);
    } else if (hot || !(m_dwCtrlStyle & TBSTYLE_FLAT)) {
        CRect edge = r;
        pDC->DrawEdge(&edge, BDR_RAISEDINNER, BF_RECT);
    }
    int offset = pressed ? 1 : 0;
    // A 16 pixel image in a 23 pixel button starts 3 pixels from the left edge, or 4 when sunken.
    int x = r.left + (r.Width() - m_sizeImage.cx) / 2 + offset;
    int y = r.top + 3 + offset;
    HIMAGELIST list = disabled ? m_hDisabledImages : m_hImages;
    if (list != nullptr && b.image >= 0)
        ::ImageList_Draw(list, b.image, pDC->m_hDC, x, y, ILD_TRANSPARENT);
    if (!b.text.IsEmpty()) {
        CRect text(r.left + 1 + offset, y + m_sizeImage.cy + 1, r.right - 1 + offset, r.bottom);
        pDC->SetTextColor(::GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
        pDC->DrawText(b.text, b.text.GetLength(), &text,
                      DT_CENTER | DT_TOP | DT_SINGLELINE | DT_NOPREFIX);
    }
}

/*
 * Shows a row of text panes, one of which can stretch while the others keep a fixed width.
 * SetIndicators builds the panes from a list of IDs and needs an existing window, as it measures
 * sample texts with the window's device context. Layout then turns widths and styles into
 * rectangles, which DoPaint and the partial repaints use. OnUpdateCmdUI offers each indicator to
 * the command target through CStatusCmdUI, which writes the answers back as pane styles and text.
 */
#include "StatusBar.h"

#include "CmdUI.h"
#include "FrameWnd.h"
#include "MessageMapEntries.h"

#include <algorithm>

IMPLEMENT_DYNAMIC(CStatusBar, CControlBar)

MESSAGE_MAP(CStatusBar, CControlBar){
    On::Size<&CStatusBar::OnSize>(),
};

namespace {

constexpr int kPaneGap = 2;    // between panes
constexpr int kTextMargin = 3; // inside a pane's border, each side

// Sets an indicator's text and state for its update handler.
class CStatusCmdUI : public CCmdUI {
public:
    CStatusBar* m_pBar = nullptr;
    // A disabled pane keeps its border but DoPaint leaves out its text, so this is how an
    // indicator is switched on and off. The style is written only if it differs, which spares a
    // repaint on every update round.
    void Enable(BOOL bOn) override {
        m_bEnableChanged = TRUE;
        UINT style = m_pBar->GetPaneStyle(static_cast<int>(m_nIndex));
        UINT next = bOn ? (style & ~SBPS_DISABLED) : (style | SBPS_DISABLED);
        if (next != style)
            m_pBar->SetPaneStyle(static_cast<int>(m_nIndex), next);
    }
    // A checked pane is drawn with a raised edge instead of a sunken one.
    void SetCheck(int nCheck) override {
        UINT style = m_pBar->GetPaneStyle(static_cast<int>(m_nIndex));
        UINT next = nCheck ? (style | SBPS_POPOUT) : (style & ~SBPS_POPOUT);
        if (next != style)
            m_pBar->SetPaneStyle(static_cast<int>(m_nIndex), next);
    }
    void SetText(LPCTSTR lpszText) override {
        m_pBar->SetPaneText(static_cast<int>(m_nIndex), lpszText);
    }
};

// The text as shown, without its alignment tabs.
CString VisibleText(const CString& text) {
    CString out;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != '\t')
            out += text[i];
    return out;
}

} // namespace

CStatusBar::CStatusBar() {
    SetBorders(0, 2, 0, 0);
}

BOOL CStatusBar::Create(CWnd* pParentWnd, DWORD dwStyle, UINT nID) {
    return CreateEx(pParentWnd, 0, dwStyle, nID);
}

BOOL CStatusBar::CreateEx(CWnd* pParentWnd, DWORD, DWORD dwStyle, UINT nID) {
    return CreateBar(pParentWnd, dwStyle, nID, 100, 20);
}

CFont* CStatusBar::PaneFont() const {
    // Measuring and painting both take the font from here, so that the computed widths fit the
    // drawn text. It is a stock object and need not be deleted.
    return CFont::FromHandle(static_cast<HFONT>(::GetStockObject(DEFAULT_GUI_FONT)));
}

int CStatusBar::TextHeight() {
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(PaneFont());
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // The previous font goes back in before the device context is released at the end of the
    // method.
    dc.SelectObject(pOld);
    return tm.tmHeight;
}

// Replaces all panes, so texts and styles set earlier are lost. The array must hold at least
// nIDCount entries.
BOOL CStatusBar::SetIndicators(const UINT* lpIDArray, int nIDCount) {
    m_panes.clear();
    CClientDC dc(this);
    CFont* pOld = dc.SelectObject(PaneFont());
    for (int i = 0; i < nIDCount; ++i) {
        Pane pane;
        pane.id = lpIDArray[i];
        if (pane.id == ID_SEPARATOR) {
            pane.style = SBPS_NOBORDERS | SBPS_STRETCH;
            // The message pane starts with the idle text.
            pane.text = AfxLoadString(AFX_IDS_IDLEMESSAGE);
        } else {
            // The string is a sample that gives the pane its width.
            pane.text = AfxLoadString(pane.id);
            // Tabs only steer alignment and are left out of the measurement: "\tCAP" gets the
            // width of "CAP".
            pane.width = dc.GetTextExtent(VisibleText(pane.text)).cx;
        }
        m_panes.push_back(pane);
    }
    dc.SelectObject(pOld);
    Layout();
    Invalidate();
    return TRUE;
}

// Returns the first match, so with several separators only the first can be found this way, and -1
// if there is none.
int CStatusBar::CommandToIndex(UINT nIDFind) const {
    for (size_t i = 0; i < m_panes.size(); ++i)
        if (m_panes[i].id == nIDFind)
            return static_cast<int>(i);
    return -1;
}

UINT CStatusBar::GetItemID(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].id : 0;
}

void CStatusBar::GetItemRect(int nIndex, LPRECT lpRect) const {
    *lpRect = nIndex >= 0 && nIndex < GetCount()
                  ? static_cast<RECT>(m_panes[static_cast<size_t>(nIndex)].rect)
                  : RECT{0, 0, 0, 0};
}

CString CStatusBar::GetPaneText(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].text
                                              : CString();
}

BOOL CStatusBar::SetPaneText(int nIndex, LPCTSTR lpszNewText, BOOL bUpdate) {
    if (nIndex < 0 || nIndex >= GetCount())
        return FALSE;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    CString text = lpszNewText ? lpszNewText : "";
    // Setting the same text again succeeds without a repaint, which matters for callers that
    // update repeatedly. The pane's width is not measured again for a new text.
    if (pane.text == text)
        return TRUE;
    pane.text = text;
    if (bUpdate && m_hWnd != nullptr)
        InvalidateRect(&pane.rect);
    return TRUE;
}

void CStatusBar::GetPaneInfo(int nIndex, UINT& nID, UINT& nStyle, int& cxWidth) const {
    // Unlike the other accessors, which tolerate a bad index, at() throws here.
    const Pane& pane = m_panes.at(static_cast<size_t>(nIndex));
    nID = pane.id;
    nStyle = pane.style;
    cxWidth = pane.width;
}

void CStatusBar::SetPaneInfo(int nIndex, UINT nID, UINT nStyle, int cxWidth) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    pane.id = nID;
    pane.style = nStyle;
    pane.width = cxWidth;
    Layout();
    Invalidate();
}

UINT CStatusBar::GetPaneStyle(int nIndex) const {
    return nIndex >= 0 && nIndex < GetCount() ? m_panes[static_cast<size_t>(nIndex)].style : 0;
}

// Repaints the pane but does not lay out the bar, which is enough for the bits that only affect
// drawing. SetPaneInfo is the call that also recomputes the rectangles.
void CStatusBar::SetPaneStyle(int nIndex, UINT nStyle) {
    if (nIndex < 0 || nIndex >= GetCount())
        return;
    Pane& pane = m_panes[static_cast<size_t>(nIndex)];
    if (pane.style == nStyle)
        return;
    pane.style = nStyle;
    if (m_hWnd != nullptr)
        InvalidateRect(&pane.rect);
}

void CStatusBar::Layout() {
    if (m_hWnd == nullptr)
        return;
    CRect client;
    GetClientRect(&client);
    int top = client.top + m_cyTopBorder + ((m_dwStyle & CBRS_BORDER_TOP) ? 2 : 0);
    int bottom = client.bottom - m_cyBottomBorder;
    // Fixed panes from the right (leaving room for the size grip), the stretching one takes the
    // rest.
    int right = client.right - ::GetSystemMetrics(SM_CXVSCROLL);
    // With a client width of 400, no left border, a scroll bar width of 17 and two fixed panes
    // with text 30 wide, each of these takes 30 + 6 + 2 = 38 plus a gap of 2, so fixed is 80. The
    // stretching pane gets 383 - 80 = 303, and the rectangles run 0 to 303, 305 to 343 and 345 to
    // 383.
    int fixed = 0, stretch = -1;
    for (size_t i = 0; i < m_panes.size(); ++i) {
        if (m_panes[i].style & SBPS_STRETCH)
            stretch = static_cast<int>(i);
        else
            fixed += m_panes[i].width + 2 * kTextMargin + 2 + kPaneGap;
    }
    int x = client.left + m_cxLeftBorder;
    // In a narrow window the stretching pane shrinks to nothing first; after that the fixed panes
    // run past the right limit, as their widths are never reduced.
    int stretchWidth = std::max(0, right - x - fixed);
    for (size_t i = 0; i < m_panes.size(); ++i) {
        Pane& pane = m_panes[i];
        int w = static_cast<int>(i) == stretch ? stretchWidth : pane.width + 2 * kTextMargin + 2;
        pane.rect = CRect(x, top, x + w, bottom);
        x += w + kPaneGap;
    }
}

CSize CStatusBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CSize size = CControlBar::CalcFixedLayout(bStretch, bHorz);
    // The height follows the font: text 13 pixels high adds 13 + 4 + 2 = 19 to the base class's
    // size.
    size.cy += TextHeight() + 2 * 2 + 2;
    return size;
}

void CStatusBar::OnSize(UINT nType, int cx, int cy) {
    CControlBar::OnSize(nType, cx, cy);
    // The rectangles depend on both client width and height, so all panes are placed again and the
    // whole bar is repainted.
    Layout();
    Invalidate();
}

void CStatusBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL) {
    CStatusCmdUI state;
    state.m_pBar = this;
    state.m_pOther = this;
    state.m_nIndexMax = static_cast<UINT>(GetCount());
    for (int i = 0; i < GetCount(); ++i) {
        UINT id = m_panes[static_cast<size_t>(i)].id;
        // Separators have no command behind them, so the message pane's text is not touched by
        // command updates.
        if (id == ID_SEPARATOR)
            continue;
        // The index tells the CStatusCmdUI overrides which pane to change, so it must be set
        // before DoUpdate runs the handler.
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nID = id;
        // Panes keep their state when no handler answers.
        state.DoUpdate(pTarget, FALSE);
    }
}

void CStatusBar::DoPaint(CDC* pDC) {
    CControlBar::DoPaint(pDC);
    CFont* pOld = pDC->SelectObject(PaneFont());
    pDC->SetBkMode(TRANSPARENT);
    pDC->SetTextColor(::GetSysColor(COLOR_BTNTEXT));
    for (const Pane& pane : m_panes) {
        CRect r = pane.rect;
        if (!(pane.style & SBPS_NOBORDERS))
            pDC->DrawEdge(&r, (pane.style & SBPS_POPOUT) ? BDR_RAISEDINNER : BDR_SUNKENOUTER,
                          BF_RECT);
        if (pane.style & SBPS_DISABLED)
            continue;
        CRect text = pane.rect;
        // Removes 4 pixels at each side, which matches the 8 that Layout adds to a pane's text
        // width: a pane of 38 leaves exactly 30 for its sample text.
        text.DeflateRect(kTextMargin + 1, 1);
        // "left\tcentre\tright", as the pane's tabs ask.
        const std::string& s = pane.text.Str();
        // Splits at the first two tabs; any further tab stays in the right part. Without a tab the
        // whole text is the left part, while "\tCAP" leaves that empty and centres "CAP".
        size_t tab1 = s.find('\t');
        size_t tab2 = tab1 == std::string::npos ? std::string::npos : s.find('\t', tab1 + 1);
        std::string parts[3];
        parts[0] = s.substr(0, tab1);
        if (tab1 != std::string::npos)
            parts[1] =
                s.substr(tab1 + 1, tab2 == std::string::npos ? std::string::npos : tab2 - tab1 - 1);
        if (tab2 != std::string::npos)
            parts[2] = s.substr(tab2 + 1);
        const UINT align[3] = {DT_LEFT, DT_CENTER, DT_RIGHT};
        for (int k = 0; k < 3; ++k) {
            if (parts[k].empty())
                continue;
            // Each part gets its own copy of the full text area, so long parts can overlap.
            // DT_NOPREFIX shows an ampersand as it is, and DT_VCENTER works only together with
            // DT_SINGLELINE.
            CRect t = text;
            pDC->DrawText(parts[k].c_str(), static_cast<int>(parts[k].size()), &t,
                          align[k] | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
        }
    }
    pDC->SelectObject(pOld);
}

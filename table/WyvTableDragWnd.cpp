/*
 * Shows a dragged header cell's text in a small pop-up and animates it. Create opens the window
 * over the cell and slides it out, FollowCursor moves it along one axis, and SlideTo brings it
 * back by the distance Create moved it, so Create must come first. The slides are loops with Sleep
 * that repaint directly, so the calling thread is busy until they end.
 */
#include "table/WyvTableDragWnd.h"

#include "table/WyvTableCtrl.h"
#include "table/WyvTableGeometry.h"

#include <cstdlib>
#include <cstring>

MESSAGE_MAP(CWyvTableDragWnd, CWnd){
    On::Paint<&CWyvTableDragWnd::OnPaint>(),
};

namespace {

// The loops include both ends, so sliding out takes 21 moves and about 210 ms.
constexpr int kSlideOutSteps = 20;
constexpr int kSlideBackSteps = 10;
constexpr DWORD kStepMs = 10;

} // namespace

BOOL CWyvTableDragWnd::Create(CWyvTableCtrl* pTable, const CWyvTableCell* pCell, const RECT& rect,
                              BOOL bColumn) {
    m_pTable = pTable;
    // Only the pointer is kept and OnPaint reads the text through it, so the cell must outlive the
    // window.
    m_pCell = pCell;
    m_bColumn = bColumn;
    LPCTSTR cls = AfxRegisterWndClass(CS_HREDRAW | CS_VREDRAW, ::LoadCursor(nullptr, IDC_ARROW),
                                      static_cast<HBRUSH>(::GetStockObject(WHITE_BRUSH)));
    if (!cls || !CreateEx(WS_EX_TOOLWINDOW, cls, "", WS_POPUP | WS_BORDER, rect.left, rect.top,
                          rect.right - rect.left, rect.bottom - rect.top,
                          pTable ? pTable->m_hWnd : nullptr, nullptr))
        return FALSE;
    SetOwner(pTable);
    ShowWindow(SW_SHOWNOACTIVATE);
    m_nWidth = rect.right - rect.left;
    m_nHeight = rect.bottom - rect.top;
    UpdateWindow();
    int x = rect.left;
    int y = rect.top;
    for (int i = 0; i <= kSlideOutSteps; ++i) {
        if (m_bColumn)
            y = rect.top - (m_nHeight * i) / kSlideOutSteps;
        else
            x = rect.left - (m_nWidth * i) / kSlideOutSteps;
        MoveAndShow(x, y);
        ::Sleep(kStepMs);
    }
    // The end of the slide fixes the coordinate across the drag axis; FollowCursor and SlideTo
    // start from it.
    m_ptPos = POINT{x, y};
    if (CWnd* top = pTable ? pTable->GetTopLevelParent() : nullptr)
        top->UpdateWindow();
    return TRUE;
}

void CWyvTableDragWnd::MoveAndShow(int x, int y) {
    SetWindowPos(nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    // The top-level window repaints the strip just uncovered before the pop-up draws itself, as no
    // message loop runs during a slide.
    if (CWnd* top = m_pTable ? m_pTable->GetTopLevelParent() : nullptr)
        top->UpdateWindow();
    UpdateWindow();
}

void CWyvTableDragWnd::FollowCursor() {
    POINT cursor{};
    ::GetCursorPos(&cursor);
    if (m_bColumn)
        MoveAndShow(cursor.x - m_nWidth / 2, m_ptPos.y);
    else
        MoveAndShow(m_ptPos.x, cursor.y - m_nHeight / 2);
}

void CWyvTableDragWnd::SlideTo(POINT ptScreen) {
    RECT rc{};
    GetWindowRect(&rc);
    for (int i = 0; i <= kSlideBackSteps; ++i) {
        int x, y;
        if (m_bColumn) {
            // Multiplying before dividing makes the last step land exactly on the target: from 100
            // to 150, step 5 gives 125 and step 10 gives 150.
            x = rc.left + (ptScreen.x - rc.left) * i / kSlideBackSteps;
            // Create raised the window by its full height, so adding the height brings it back
            // level with the header; ptScreen.y is not used here.
            y = m_ptPos.y + (m_nHeight * i) / kSlideBackSteps;
        } else {
            x = m_ptPos.x + (m_nWidth * i) / kSlideBackSteps;
            y = rc.top + (ptScreen.y - rc.top) * i / kSlideBackSteps;
        }
        MoveAndShow(x, y);
        ::Sleep(kStepMs);
    }
    if (CWnd* top = m_pTable ? m_pTable->GetTopLevelParent() : nullptr)
        top->UpdateWindow();
}

void CWyvTableDragWnd::OnPaint() {
    PAINTSTRUCT ps{};
    HDC dc = ::BeginPaint(m_hWnd, &ps);
    if (m_pCell && m_pTable) {
        HFONT font =
            m_pTable->GetControlFont() ? static_cast<HFONT>(*m_pTable->GetControlFont()) : nullptr;
        HGDIOBJ old = font ? ::SelectObject(dc, font) : nullptr;
        LOGFONT lf{};
        // lfHeight is negative when it gives the character height, hence the absolute value;
        // without a font the height counts as 0.
        int fh = font && ::GetObject(font, sizeof(lf), &lf) ? std::abs(lf.lfHeight) : 0;
        RECT client{};
        GetClientRect(&client);
        WYVTABLE_TEXTORIGIN o = TextOrigin(m_pCell->m_format, client, fh, m_pTable->GetCellMargin(),
                                           WYVTA_LEFT, WYVTA_VCENTER, nullptr);
        ::SetTextAlign(dc, o.align | TA_TOP);
        ::SetTextColor(dc, RGB(0, 0, 0));
        ::SetBkMode(dc, TRANSPARENT);
        LPCSTR text = m_pCell->text;
        ::TextOut(dc, o.pt.x, o.pt.y, text, static_cast<int>(std::strlen(text)));
        if (old)
            ::SelectObject(dc, old);
    }
    ::EndPaint(m_hWnd, &ps);
}

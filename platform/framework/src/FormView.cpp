/*
 * Implements a scrolling view whose contents come from a dialog template and which exchanges data
 * with its controls as a dialog does.
 */
#include "FormView.h"

#include "DataExchange.h"
#include "Dialog.h"
#include "DocTemplate.h"
#include "Document.h"
#include "MessageMapEntries.h"

IMPLEMENT_DYNAMIC(CFormView, CScrollView)

MESSAGE_MAP(CFormView, CScrollView){};

BOOL CFormView::Create(LPCTSTR, LPCTSTR, DWORD dwStyle, const RECT& rect, CWnd* pParentWnd,
                       UINT nID, CCreateContext* pContext) {
    if (!AfxCreateDialogWindow(this, m_nIDTemplate, pParentWnd))
        return FALSE;
    // The template's size in pixels is the form's design size.
    CRect design;
    GetWindowRect(&design);
    // Has to be measured before the SetWindowPos below, which shrinks or stretches the window to
    // its pane and would lose the design size. MM_TEXT makes one logical unit one pixel.
    SetScrollSizes(MM_TEXT, design.Size());
    SetDlgCtrlID(static_cast<int>(nID));
    if (pContext != nullptr && pContext->m_pCurrentDoc != nullptr)
        pContext->m_pCurrentDoc->AddView(this);
    ::SetWindowPos(m_hWnd, nullptr, rect.left, rect.top, rect.right - rect.left,
                   rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | ((dwStyle & WS_VISIBLE) ? SWP_SHOWWINDOW : 0));
    return TRUE;
}

// AfxDlgProc calls OnInitDialog for CDialog objects only, so a form's controls get their first
// values here.
void CFormView::OnInitialUpdate() {
    UpdateData(FALSE);
    CScrollView::OnInitialUpdate();
}

// FALSE means that a DDX check failed; fields copied before it keep their new values.
BOOL CFormView::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

BOOL CFormView::PreTranslateMessage(MSG* pMsg) {
    if (CScrollView::PreTranslateMessage(pMsg))
        return TRUE;
    return PreTranslateDialogInput(pMsg);
}

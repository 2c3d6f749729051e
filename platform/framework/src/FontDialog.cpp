/*
 * Shows the system font dialog behind the CDialog interface, with m_lf as both the starting font
 * and the place where the choice is written.
 */
#include "FontDialog.h"

#include "Dc.h"
#include "WinApp.h"

IMPLEMENT_DYNAMIC(CFontDialog, CDialog)

CFontDialog::CFontDialog(const LOGFONT* lplfInitial, DWORD dwFlags, CDC* pdcPrinter,
                         CWnd* pParentWnd)
    : CDialog(0, pParentWnd) {
    m_cf.lStructSize = sizeof m_cf;
    m_cf.lpLogFont = &m_lf;
    m_cf.Flags = dwFlags;
    if (lplfInitial) {
        m_lf = *lplfInitial;
        // Without this flag the dialog would ignore the font copied into m_lf.
        m_cf.Flags |= CF_INITTOLOGFONTSTRUCT;
    }
    if (pdcPrinter) {
        m_cf.hDC = pdcPrinter->m_hDC;
        m_cf.Flags |= CF_PRINTERFONTS;
    }
}

INT_PTR CFontDialog::DoModal() {
    CWnd* pParent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    m_cf.hwndOwner = pParent ? pParent->m_hWnd : nullptr;
    m_cf.lpLogFont = &m_lf; // the object may have been copied or moved since construction
    m_bModal = true;
    const BOOL chosen = ::ChooseFont(&m_cf);
    m_bModal = false;
    return chosen ? IDOK : IDCANCEL;
}

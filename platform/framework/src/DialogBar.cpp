/*
 * Implements a control bar whose contents come from a dialog template, keeping the template's size
 * as its layout size and treating keyboard input as a dialog does.
 */
#include "DialogBar.h"

#include "Dialog.h"
#include "FrameWnd.h"
#include "MessageMapEntries.h"

IMPLEMENT_DYNAMIC(CDialogBar, CControlBar)

MESSAGE_MAP(CDialogBar, CControlBar){};

CDialogBar::CDialogBar() {
    SetBorders(0, 0, 0, 0);
}

BOOL CDialogBar::Create(CWnd* pParentWnd, UINT nIDTemplate, UINT nStyle, UINT nID) {
    // Keeps just the bar style bits; the window's own styles come from the template.
    m_dwStyle = nStyle & CBRS_ALL;
    if (!AfxCreateDialogWindow(this, nIDTemplate, pParentWnd))
        return FALSE;
    SetDlgCtrlID(static_cast<int>(nID));
    SetOwner(pParentWnd);
    CRect rect;
    GetWindowRect(&rect);
    // Measured before any layout resizes the bar, because CalcFixedLayout returns this as the
    // natural size.
    m_sizeDefault = rect.Size();
    ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0,
                   SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    return TRUE;
}

CSize CDialogBar::CalcFixedLayout(BOOL bStretch, BOOL bHorz) {
    CSize size = m_sizeDefault;
    // Only a horizontal, stretched bar takes the parent's width: a 300 by 40 template in an 800
    // wide client area gives 800 by 40.
    if (bStretch && bHorz) {
        if (CWnd* pParent = GetParent()) {
            CRect client;
            pParent->GetClientRect(&client);
            size.cx = client.Width();
        }
    }
    return size;
}

void CDialogBar::OnUpdateCmdUI(CFrameWnd* pTarget, BOOL bDisableIfNoHandler) {
    UpdateDialogControls(pTarget, bDisableIfNoHandler);
}

BOOL CDialogBar::PreTranslateMessage(MSG* pMsg) {
    if (CControlBar::PreTranslateMessage(pMsg))
        return TRUE;
    // Dialog keys are handled last, so the base class has first claim on the message.
    return PreTranslateDialogInput(pMsg);
}

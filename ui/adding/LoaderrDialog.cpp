/*
 * Puts each path the caller collected into a list box; the array is held by reference, so it must
 * outlive the dialog.
 */
#include "ui/adding/LoaderrDialog.h"

#include "CommCtrl.h"
#include "DataExchange.h"
#include "res/DialogsProgress.h"

CLoaderrDialog::CLoaderrDialog(CWnd* pParent, const CStringArray& failedPaths)
    : CDialog(IDD_LOADERR, pParent), m_failedPaths(failedPaths) {}

void CLoaderrDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LOADERR_LIST, m_fileList);
}

BOOL CLoaderrDialog::OnInitDialog() {
    // The base call attaches m_fileList through DoDataExchange, so it comes first.
    CDialog::OnInitDialog();
    for (const CString& path : m_failedPaths)
        m_fileList.SendMessage(LB_ADDSTRING, 0,
                               reinterpret_cast<LPARAM>(static_cast<const char*>(path)));
    return TRUE;
}

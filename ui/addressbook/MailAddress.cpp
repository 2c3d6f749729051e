/*
 * Data exchange copies the three strings into the controls at the start and back on OK. Name and
 * address are also copied at every change, because UpdateOkButton judges the strings, not the
 * controls.
 */
#include "ui/addressbook/MailAddress.h"

#include "CommCtrl.h"
#include "DataExchange.h"
#include "res/Resource.h"

MESSAGE_MAP(CMailAddress, CDialog){
    On::Control<&CMailAddress::OnNameChanged>(EN_CHANGE, IDC_MAILADDRESS_NAME),
    On::Control<&CMailAddress::OnAddressChanged>(EN_CHANGE, IDC_MAILADDRESS_ADDRESS),
};

CMailAddress::CMailAddress(CWnd* pParent) : CDialog(IDD_MAILADDRESS, pParent) {}

void CMailAddress::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_MAILADDRESS_NAME, m_name);
    DDX_Text(pDX, IDC_MAILADDRESS_ADDRESS, m_address);
    DDX_Text(pDX, IDC_MAILADDRESS_GROUP, m_group);
}

BOOL CMailAddress::OnInitDialog() {
    CDialog::OnInitDialog();
    // Sets the first state: disabled for a new entry, enabled when the caller filled in name and
    // address beforehand.
    UpdateOkButton();
    return TRUE;
}

void CMailAddress::OnNameChanged() {
    GetDlgItemText(IDC_MAILADDRESS_NAME, m_name);
    UpdateOkButton();
}

void CMailAddress::OnAddressChanged() {
    GetDlgItemText(IDC_MAILADDRESS_ADDRESS, m_address);
    UpdateOkButton();
}

// Text of spaces only counts: the address's form is not checked.
void CMailAddress::UpdateOkButton() {
    if (CWnd* ok = GetDlgItem(IDOK))
        ok->EnableWindow(!m_name.IsEmpty() && !m_address.IsEmpty());
}

// CMailAddress: the small dialog in which one address book entry is typed or
// edited (name, mail address, group). OK is enabled only while both the name
// and the address hold something.
#pragma once

#include "Dialog.h"
#include "MessageMapEntries.h"

class CMailAddress : public CDialog {
    DECLARE_MESSAGE_MAP()
public:
    explicit CMailAddress(CWnd* pParent = nullptr);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_name;
    CString m_address;
    CString m_group;

protected:
    void OnNameChanged();
    void OnAddressChanged();
    void UpdateOkButton();
};

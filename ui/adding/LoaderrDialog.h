// CLoaderrDialog: the modal list of the files that could not be turned into
// attachments, sorted by the list box.
#pragma once

#include "Collections.h"
#include "Dialog.h"

class CLoaderrDialog : public CDialog {
public:
    CLoaderrDialog(CWnd* pParent, const CStringArray& failedPaths);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;

    CWnd m_fileList;
    const CStringArray& m_failedPaths;
};

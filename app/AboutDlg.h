// CAboutDlg: the about box (dialog 100) with the program file's version.
#pragma once

#include "Dialog.h"

class CAboutDlg : public CDialog {
public:
    CAboutDlg();
    BOOL OnInitDialog() override;
};

// "Version %d.%d.%d.%d" from the two version words; empty when unreadable.
CString FormatProgramVersion(bool readable, DWORD versionMS, DWORD versionLS);

/*
 * Fills the about box with the version read from the running program's own file.
 */
#include "app/AboutDlg.h"

#include "res/Resource.h"
#include "settings/PathUtil.h"

CString FormatProgramVersion(bool readable, DWORD versionMS, DWORD versionLS) {
    CString text;
    if (readable)
        text.Format("Version %d.%d.%d.%d", static_cast<int>(HIWORD(versionMS)),
                    static_cast<int>(LOWORD(versionMS)), static_cast<int>(HIWORD(versionLS)),
                    static_cast<int>(LOWORD(versionLS)));
    return text;
}

CAboutDlg::CAboutDlg() : CDialog(IDD_ABOUTBOX) {}

BOOL CAboutDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    char program[MAX_PATH * 4] = {};
    DWORD ms = 0;
    DWORD ls = 0;
    // The path must be had before the version can be read from it; if either fails, the label
    // keeps its text.
    const bool readable =
        GetModuleFileName(nullptr, program, sizeof program) > 0 && GetFileVersion(program, ms, ls);
    if (readable)
        SetDlgItemText(IDC_ABOUT_VERSION, FormatProgramVersion(true, ms, ls));
    return TRUE;
}

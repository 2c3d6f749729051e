// CFileDialog: the open and save file dialogs of the GUI layer with the
// framework's way of giving filters: "Text files (*.txt)|*.txt|All|*.*||",
// pairs separated by "|" and ended by "||", so that callers never build the
// NUL-separated filter list by hand.
#pragma once

#include "CommDlg.h"
#include "Wnd.h"

#include <string>
#include <vector>

class CFileDialog {
public:
    explicit CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt = nullptr,
                         LPCTSTR lpszFileName = nullptr,
                         DWORD dwFlags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                         LPCTSTR lpszFilter = nullptr, CWnd* pParentWnd = nullptr);
    virtual ~CFileDialog() = default;
    CFileDialog(const CFileDialog&) = delete;
    CFileDialog& operator=(const CFileDialog&) = delete;

    // IDOK when the user chose a file, IDCANCEL otherwise.
    virtual INT_PTR DoModal();
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;

    // "a|b|c|d||" as the layer's "a\0b\0c\0d\0\0".
    static std::string FilterFromBars(const char* filter);

    // Filled from the constructor's arguments; callers may adjust it (the
    // initial folder, the title) before DoModal.
    OPENFILENAME m_ofn{};

private:
    BOOL m_bOpenFileDialog;
    std::string m_filter;
    std::string m_defExt;
    std::vector<char> m_file;
};

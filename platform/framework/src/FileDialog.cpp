/*
 * Wraps the system's open and save dialogs: the constructor fills the OPENFILENAME structure,
 * DoModal shows the dialog, and the getters read the path from the shared buffer.
 */
#include "FileDialog.h"

#include <cstring>

namespace {
constexpr size_t kFileBuffer = 4096;
} // namespace

// Turns "Text|*.txt" into "Text", NUL, "*.txt", NUL, NUL, the form the system expects. The result
// contains embedded NULs, so its length must come from the string and not from strlen.
std::string CFileDialog::FilterFromBars(const char* filter) {
    std::string out = filter ? filter : "";
    for (char& c : out)
        if (c == '|')
            c = '\0';
    // The list ends with two NULs whether or not the text ended with "||".
    if (out.empty() || out.back() != '\0')
        out.push_back('\0');
    out.push_back('\0');
    return out;
}

CFileDialog::CFileDialog(BOOL bOpenFileDialog, LPCTSTR lpszDefExt, LPCTSTR lpszFileName,
                         DWORD dwFlags, LPCTSTR lpszFilter, CWnd* pParentWnd)
    : m_bOpenFileDialog(bOpenFileDialog), m_file(kFileBuffer, '\0') {
    if (lpszFilter)
        m_filter = FilterFromBars(lpszFilter);
    if (lpszDefExt)
        m_defExt = lpszDefExt;
    // The buffer starts zeroed and one byte is held back, so a longer name is cut but still
    // terminated.
    if (lpszFileName)
        std::strncpy(m_file.data(), lpszFileName, m_file.size() - 1);
    m_ofn.lStructSize = sizeof m_ofn;
    m_ofn.hwndOwner = pParentWnd ? pParentWnd->GetSafeHwnd() : nullptr;
    m_ofn.lpstrFilter = lpszFilter ? m_filter.c_str() : nullptr;
    m_ofn.nFilterIndex = 1;
    // The structure holds raw pointers into m_file, m_filter and m_defExt, so those members must
    // not be reallocated while it is in use.
    m_ofn.lpstrFile = m_file.data();
    m_ofn.nMaxFile = static_cast<DWORD>(m_file.size());
    m_ofn.lpstrDefExt = lpszDefExt ? m_defExt.c_str() : nullptr;
    m_ofn.Flags = dwFlags | OFN_EXPLORER;
}

INT_PTR CFileDialog::DoModal() {
    const BOOL ok = m_bOpenFileDialog ? ::GetOpenFileName(&m_ofn) : ::GetSaveFileName(&m_ofn);
    // Cancelling and failing to open the dialog both come back as IDCANCEL.
    return ok ? IDOK : IDCANCEL;
}

CString CFileDialog::GetPathName() const {
    return CString(m_file.data());
}

CString CFileDialog::GetFileName() const {
    const CString path = GetPathName();
    const int slash = path.ReverseFind('/');
    return slash < 0 ? path : path.Mid(slash + 1);
}

// The dot is looked for in the file name alone, so "/a.b/readme" has no extension. "x.tar.gz"
// gives "gz".
CString CFileDialog::GetFileExt() const {
    const CString name = GetFileName();
    const int dot = name.ReverseFind('.');
    return dot < 0 ? CString() : name.Mid(dot + 1);
}

// CFontDialog: the font dialog as an object. It holds the CHOOSEFONT record
// and the LOGFONT it fills, runs the dialog modally over its parent (or the
// main window) and answers the chosen font's description.
#pragma once

#include "CommDlg.h"
#include "Dialog.h"

#include <CString.h>

class CFontDialog : public CDialog {
    DECLARE_DYNAMIC(CFontDialog)
public:
    // lplfInitial (copied) preselects a font; without it the dialog starts
    // from its own choice. dwFlags are CHOOSEFONT flags (CF_*).
    explicit CFontDialog(const LOGFONT* lplfInitial = nullptr,
                         DWORD dwFlags = CF_EFFECTS | CF_SCREENFONTS, CDC* pdcPrinter = nullptr,
                         CWnd* pParentWnd = nullptr);

    // IDOK with m_lf holding the chosen font, or IDCANCEL.
    INT_PTR DoModal() override;

    void GetCurrentFont(LPLOGFONT lplf) const { *lplf = m_lf; }
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    // The chosen size in tenths of a point.
    int GetSize() const { return m_cf.iPointSize; }
    int GetWeight() const { return static_cast<int>(m_lf.lfWeight); }
    BOOL IsItalic() const { return m_lf.lfItalic ? TRUE : FALSE; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD ? TRUE : FALSE; }
    BOOL IsUnderline() const { return m_lf.lfUnderline ? TRUE : FALSE; }
    BOOL IsStrikeOut() const { return m_lf.lfStrikeOut ? TRUE : FALSE; }

    CHOOSEFONT m_cf{};
    LOGFONT m_lf{};
};

// CDialog: a dialog from a template, run modally (DoModal) or modeless
// (Create). OK and Cancel end it; data exchange moves values between members
// and controls.
#pragma once

#include "Wnd.h"

class CDataExchange;

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
    DECLARE_MESSAGE_MAP()
public:
    explicit CDialog(UINT nIDTemplate = 0, CWnd* pParentWnd = nullptr);

    // Runs the dialog with its owner disabled; returns the result given to EndDialog.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless.
    virtual BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    void EndDialog(int nResult);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    BOOL UpdateData(BOOL bSaveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* pDX) { (void)pDX; }

    void GotoDlgCtrl(CWnd* pWndCtrl);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT nID) { SendMessage(DM_SETDEFID, nID); }
    DWORD GetDefID() const { return static_cast<DWORD>(SendMessage(DM_GETDEFID)); }
    void MapDialogRect(LPRECT lpRect) const { ::MapDialogRect(m_hWnd, lpRect); }
    UINT GetTemplateId() const { return m_nIDTemplate; }

    void OnIdOK() { OnOK(); }
    void OnIdCancel() { OnCancel(); }

protected:
    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_bModal = false;
};

// The dialog procedure of the framework's dialogs, dialog bars and form
// views: it runs OnInitDialog; everything else goes through the window's
// message table.
INT_PTR AfxDlgProc(HWND hWnd, UINT message, WPARAM wParam, LPARAM lParam);
// Creates a child or pop-up window from dialog template nIDTemplate with pWnd attached.
BOOL AfxCreateDialogWindow(CWnd* pWnd, UINT nIDTemplate, CWnd* pParentWnd);

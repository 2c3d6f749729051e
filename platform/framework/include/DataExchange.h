// Dialog data exchange: moves values between a dialog's members and its
// controls in one direction (m_bSaveAndValidate: controls to members).
#pragma once

#include "Wnd.h"

#include <CString.h>

class CDataExchange {
public:
    CDataExchange(CWnd* pDlgWnd, BOOL bSaveAndValidate)
        : m_bSaveAndValidate(bSaveAndValidate), m_pDlgWnd(pDlgWnd) {}
    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    // The control a failed validation returns to.
    HWND PrepareCtrl(int nIDC);
    UINT m_idLastControl = 0;
    // Raised by a failed validation; UpdateData answers FALSE.
    void Fail();
};

struct CDataExchangeFailure {};

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value);
// Integers as atoi reads them: leading digits, 0 when there are none.
void DDX_Text(CDataExchange* pDX, int nIDC, int& value);
void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value);
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);
// The index of the checked button of the group starting at nIDC, -1 for none.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value);
// Binds a control object to the control (subclassing it) the first time.
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl);

/*
 * Runs dialog windows built from resource templates, modal or modeless, and moves values between
 * their controls and variables. Creation arms a hook so the object is attached to its window
 * early; AfxDlgProc is the fallback and starts initialisation. UpdateData builds a CDataExchange
 * and calls DoDataExchange, whose DDX functions copy in the direction given by m_bSaveAndValidate.
 * A failed check travels as an exception from Fail back to UpdateData, which turns it into FALSE.
 */
#include "Dialog.h"

#include "DataExchange.h"
#include "MessageMapEntries.h"
#include "WinApp.h"

#include <cstdlib>

IMPLEMENT_DYNAMIC(CDialog, CWnd)

MESSAGE_MAP(CDialog, CWnd){
    On::Command<&CDialog::OnIdOK>(IDOK),
    On::Command<&CDialog::OnIdCancel>(IDCANCEL),
};

// Returning FALSE leaves a message to the system's default dialog handling. Windows that are not a
// CDialog, such as dialog bars and form views, also come through here but get no OnInitDialog
// call.
INT_PTR AfxDlgProc(HWND hWnd, UINT message, WPARAM, LPARAM lParam) {
    if (message != WM_INITDIALOG)
        return FALSE;
    CWnd* pWnd = CWnd::FromHandlePermanent(hWnd);
    if (pWnd == nullptr && lParam != 0) {
        // The creation hook missed the window: attach the object now.
        pWnd = reinterpret_cast<CWnd*>(lParam);
        pWnd->SubclassWindow(hWnd);
    }
    if (pWnd != nullptr && pWnd->IsKindOf(RUNTIME_CLASS(CDialog)))
        return static_cast<CDialog*>(pWnd)->OnInitDialog();
    return TRUE;
}

// On FALSE the object has been through PostNcDestroy and may have deleted itself, so callers must
// return without touching it.
BOOL AfxCreateDialogWindow(CWnd* pWnd, UINT nIDTemplate, CWnd* pParentWnd) {
    AfxHookWindowCreate(pWnd);
    HWND hWnd = ::CreateDialogParam(::GetModuleHandle(nullptr), MAKEINTRESOURCE(nIDTemplate),
                                    pParentWnd ? pParentWnd->m_hWnd : nullptr, &AfxDlgProc,
                                    reinterpret_cast<LPARAM>(pWnd));
    // The hook has to be taken down right after the call, before another window is created, and
    // its result must be read before failure is handled.
    bool attached = AfxUnhookWindowCreate();
    if (hWnd == nullptr) {
        // As for CreateEx: an object whose window existed has had its PostNcDestroy.
        if (!attached)
            pWnd->PostNcDestroy();
        return FALSE;
    }
    if (pWnd->m_hWnd == nullptr)
        pWnd->SubclassWindow(hWnd);
    return TRUE;
}

CDialog::CDialog(UINT nIDTemplate, CWnd* pParentWnd)
    : m_nIDTemplate(nIDTemplate), m_pParentWnd(pParentWnd) {}

// The system runs its own message loop inside DialogBoxParam, so this returns only once the dialog
// has ended. The result is the value given to EndDialog, or -1 if the dialog could not be made.
INT_PTR CDialog::DoModal() {
    CWnd* pParent = m_pParentWnd ? m_pParentWnd : AfxGetMainWnd();
    HWND hParent = pParent ? pParent->m_hWnd : nullptr;
    m_bModal = true;
    AfxInstallMessageFilter();
    AfxHookWindowCreate(this);
    INT_PTR result = ::DialogBoxParam(::GetModuleHandle(nullptr), MAKEINTRESOURCE(m_nIDTemplate),
                                      hParent, &AfxDlgProc, reinterpret_cast<LPARAM>(this));
    AfxUnhookWindowCreate();
    m_bModal = false;
    // The window is gone; the object may be used again.
    if (m_hWnd != nullptr && !::IsWindow(m_hWnd))
        Detach();
    return result;
}

BOOL CDialog::Create(UINT nIDTemplate, CWnd* pParentWnd) {
    m_nIDTemplate = nIDTemplate;
    m_pParentWnd = pParentWnd;
    return AfxCreateDialogWindow(this, nIDTemplate, pParentWnd);
}

void CDialog::EndDialog(int nResult) {
    // Ends a modal run, or hides a modeless dialog.
    ::EndDialog(m_hWnd, nResult);
}

// Loads the controls from the variables before the dialog is shown. TRUE lets the system put the
// focus on the first control.
BOOL CDialog::OnInitDialog() {
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK() {
    // Failed validation leaves the dialog open, so the user can correct the entry.
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() {
    EndDialog(IDCANCEL);
}

// Fields exchanged before a failure keep their new values; nothing is rolled back.
BOOL CDialog::UpdateData(BOOL bSaveAndValidate) {
    CDataExchange dx(this, bSaveAndValidate);
    try {
        DoDataExchange(&dx);
    } catch (const CDataExchangeFailure&) {
        return FALSE;
    }
    return TRUE;
}

void CDialog::GotoDlgCtrl(CWnd* pWndCtrl) {
    if (pWndCtrl != nullptr)
        SendMessage(WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(pWndCtrl->m_hWnd), TRUE);
}

void CDialog::NextDlgCtrl() const {
    SendMessage(WM_NEXTDLGCTL, 0, 0);
}
void CDialog::PrevDlgCtrl() const {
    SendMessage(WM_NEXTDLGCTL, 1, 0);
}

// Remembers the id so that a later Fail can put the focus on the control being checked. DDX
// functions must therefore call this before validating.
HWND CDataExchange::PrepareCtrl(int nIDC) {
    m_idLastControl = static_cast<UINT>(nIDC);
    return ::GetDlgItem(m_pDlgWnd->m_hWnd, nIDC);
}

// Does not return: the exception unwinds DoDataExchange, so the fields after the failing one are
// not processed.
void CDataExchange::Fail() {
    if (HWND h = ::GetDlgItem(m_pDlgWnd->m_hWnd, static_cast<int>(m_idLastControl)))
        ::SetFocus(h);
    throw CDataExchangeFailure{};
}

void DDX_Text(CDataExchange* pDX, int nIDC, CString& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate) {
        int length = ::GetWindowTextLength(h);
        // One extra character makes room for the terminating NUL that GetWindowText writes; the
        // resize below cuts it off again.
        std::string buffer(static_cast<size_t>(length) + 1, '\0');
        int got = ::GetWindowText(h, buffer.data(), length + 1);
        buffer.resize(static_cast<size_t>(got > 0 ? got : 0));
        value = CString(std::move(buffer));
    } else {
        ::SetWindowText(h, value);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, int& value) {
    if (pDX->m_bSaveAndValidate) {
        CString text;
        DDX_Text(pDX, nIDC, text);
        // Text that does not start with a number reads as 0, and "12ab" reads as 12.
        value = std::atoi(text);
    } else {
        CString text;
        text.Format("%d", value);
        DDX_Text(pDX, nIDC, text);
    }
}

void DDX_Text(CDataExchange* pDX, int nIDC, UINT& value) {
    int v = static_cast<int>(value);
    DDX_Text(pDX, nIDC, v);
    // Harmless when loading, since v then still holds the value it started with.
    value = static_cast<UINT>(v);
}

void DDX_Check(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = static_cast<int>(::SendMessage(h, BM_GETCHECK, 0, 0));
    else
        ::SendMessage(h, BM_SETCHECK, static_cast<WPARAM>(value), 0);
}

// Maps a radio group to a zero-based index: with three buttons, value 1 checks the second and
// clears the others. A value of -1 clears them all, and saving with none checked gives -1.
void DDX_Radio(CDataExchange* pDX, int nIDC, int& value) {
    HWND h = pDX->PrepareCtrl(nIDC);
    if (pDX->m_bSaveAndValidate)
        value = -1;
    // The group runs from nIDC to the next control with WS_GROUP.
    int index = 0;
    for (HWND b = h; b != nullptr; b = ::GetWindow(b, GW_HWNDNEXT), ++index) {
        // The first button normally carries WS_GROUP itself, so the test skips it; otherwise the
        // loop would stop at once.
        if (b != h && (::GetWindowLong(b, GWL_STYLE) & WS_GROUP))
            break;
        if (pDX->m_bSaveAndValidate) {
            if (::SendMessage(b, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessage(b, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
}

void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& rControl) {
    // DoDataExchange runs many times, but a control can be attached just once, so later passes
    // skip it.
    if (rControl.m_hWnd == nullptr)
        rControl.SubclassWindow(pDX->PrepareCtrl(nIDC));
}

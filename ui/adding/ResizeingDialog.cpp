#include "ui/adding/ResizeingDialog.h"

#include "CommCtrl.h"
#include "DataExchange.h"
#include "res/DialogsProgress.h"
#include "settings/PathUtil.h"
#include "ui/adding/LoaderrDialog.h"

CResizeingDialog::CResizeingDialog(CWnd* pParent) : CDialog(IDD_RESIZEING, pParent) {
    Create(IDD_RESIZEING, pParent);
    ProgressCancelled = false;
    CurrentProgressDialog = this;
}

CResizeingDialog::~CResizeingDialog() {
    CurrentProgressDialog = nullptr;
    ProgressCancelled = false;
    if (GetSafeHwnd())
        DestroyWindow();
}

void CResizeingDialog::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_RESIZE_PROGRESS, m_progress);
}

BOOL CResizeingDialog::OnInitDialog() {
    CDialog::OnInitDialog();
    m_progress.SendMessage(PBM_SETRANGE, 0, MAKELPARAM(0, 400));
    m_progress.SendMessage(PBM_SETPOS, 0);
    CenterWindow();
    return TRUE;
}

void CResizeingDialog::OnCancel() {
    ProgressCancelled = true;
    // Ending hides the dialog; it stays in existence until its caller destroys it.
    CDialog::OnCancel();
}

bool CResizeingDialog::DispatchOnePendingMessage() {
    // Keys go straight to their windows: no dialog keyboard handling here.
    MSG msg;
    if (!::PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
        return false;
    if (msg.message == WM_QUIT) {
        // Not ours to consume: the main loop must still see it and end.
        ::PostQuitMessage(static_cast<int>(msg.wParam));
        return false;
    }
    ::TranslateMessage(&msg);
    ::DispatchMessage(&msg);
    return true;
}

void CResizeingDialog::ShowCount(int current, int total) {
    if (!GetSafeHwnd())
        return;
    CString text;
    text.Format("%d 枚中 %d 枚目", total, current);
    SetDlgItemText(IDC_RESIZE_COUNT, text);
    UpdateWindow();
}

void CResizeingDialog::SetBar(int value) {
    // The decoders report far more often than the bar moves: redraw only on a change.
    if (value == m_shownBar)
        return;
    m_shownBar = value;
    if (m_progress.GetSafeHwnd())
        m_progress.SendMessage(PBM_SETPOS, static_cast<WPARAM>(value));
    if (GetSafeHwnd())
        UpdateWindow();
}

void CResizeingDialog::StartFile(const char* path) {
    DispatchOnePendingMessage();
    if (GetSafeHwnd())
        SetDlgItemText(IDC_RESIZE_FILENAME, PathFileName(path));
    SetBar(0);
}

bool CResizeingDialog::ReportProgress(int value) {
    DispatchOnePendingMessage();
    SetBar(value);
    return !ProgressCancelled;
}

void CResizeingDialog::CloseWindow() {
    if (GetSafeHwnd())
        DestroyWindow();
}

namespace {

CProgressWindow* CreateResizeingDialog(HWND owner) {
    return new CResizeingDialog(CWnd::FromHandle(owner));
}

void ShowLoadErrorDialog(HWND owner, const CStringArray& paths) {
    CLoaderrDialog dialog(CWnd::FromHandle(owner), paths);
    dialog.DoModal();
}

} // namespace

void RegisterPhotoDialogs() {
    RegisterProgressDialogResources();
    CreateProgressWindowHook = CreateResizeingDialog;
    ShowLoadErrorsHook = ShowLoadErrorDialog;
}

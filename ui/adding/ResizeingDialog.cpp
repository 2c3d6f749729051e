#include "ui/adding/ResizeingDialog.h"

#include "CommCtrl.h"
#include "DataExchange.h"
#include "res/DialogsProgress.h"
#include "settings/PathUtil.h"

CResizeingDialog::CResizeingDialog(CWnd* pParent) : CDialog(IDD_RESIZEING, pParent) {
    Create(IDD_RESIZEING, pParent);
}

CResizeingDialog::~CResizeingDialog() {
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
    m_cancelled = true;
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

void CResizeingDialog::SetCountText(int current, int total) {
    if (!GetSafeHwnd())
        return;
    CString text;
    text.Format("%d 枚中 %d 枚目", total, current);
    SetDlgItemText(IDC_RESIZE_COUNT, text);
}

void CResizeingDialog::ShowCount(int current, int total) {
    SetCountText(current, total);
    if (GetSafeHwnd())
        UpdateWindow();
}

void CResizeingDialog::SetBar(int value) {
    // The decoders report far more often than the bar moves: redraw only on a change.
    if (value == m_shownBar && !m_textsPending)
        return;
    m_shownBar = value;
    m_textsPending = false;
    if (m_progress.GetSafeHwnd())
        m_progress.SendMessage(PBM_SETPOS, static_cast<WPARAM>(value));
    if (GetSafeHwnd())
        UpdateWindow();
}

void CResizeingDialog::ShowPhoto(const char* path, int current, int total) {
    if (GetSafeHwnd())
        SetDlgItemText(IDC_RESIZE_FILENAME, PathFileName(path));
    SetCountText(current, total);
    // Drawn with the bar that goes with them, at the next SetBar.
    m_textsPending = true;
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
    return !m_cancelled;
}

void CResizeingDialog::CloseWindow() {
    if (GetSafeHwnd())
        DestroyWindow();
}

void RegisterPhotoDialogs() {
    RegisterProgressDialogResources();
}

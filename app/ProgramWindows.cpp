/*
 * Forwards each request to the framework or a dialog class, and keeps no window of its own. The
 * main window is looked up again on every call, so requests made before it exists run with a null
 * owner or do nothing. ConnectProgramWindows hands the one shared object to SetDocWindows, after
 * which the documents reach these methods through the base class.
 */
#include "app/ProgramWindows.h"

#include "FrameWnd.h"
#include "ShellApi.h"
#include "WinApp.h"
#include "WinUser.h"
#include "ui/adding/LoaderrDialog.h"
#include "ui/adding/ResizeingDialog.h"
#include "ui/addressbook/AddressBookDialog.h"
#include "ui/setup/BrowseForFolder.h"

HWND CProgramWindows::GetMainWindow() const {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

int CProgramWindows::ShowMessage(const char* text, UINT type) {
    return AfxMessageBox(text, type);
}

bool CProgramWindows::ChooseFolder(CString& folder) {
    return BrowseForFolder(GetMainWindow(), folder);
}

void CProgramWindows::OpenFolderInShell(const char* folder, HWND owner) {
    ShellExecute(owner, "open", folder, nullptr, nullptr, SW_SHOWNORMAL);
}

void CProgramWindows::SetWaitCursor(bool wait) {
    if (CWinApp* app = AfxGetApp()) {
        if (wait)
            app->BeginWaitCursor();
        else
            app->EndWaitCursor();
    }
}

void CProgramWindows::SetStatusText(const char* text) {
    // Null text brings back the idle message. A main window that is not a frame is left alone.
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->SetMessageText(text ? CString(text) : AfxLoadString(AFX_IDS_IDLEMESSAGE));
}

std::unique_ptr<CProgressWindow> CProgramWindows::CreateProgressWindow() {
    return std::make_unique<CResizeingDialog>(AfxGetMainWnd());
}

void CProgramWindows::ShowLoadErrors(const CStringArray& paths) {
    CLoaderrDialog dialog(AfxGetMainWnd(), paths);
    dialog.DoModal();
}

INT_PTR CProgramWindows::RunAddressBook(CMapiMail& mail) {
    // The leading :: picks the free function; without it the name would find this method.
    return ::RunAddressBook(GetMainWindow(), mail);
}

void CProgramWindows::RequestClose() {
    // Posted rather than sent, so the caller returns before the window handles WM_CLOSE.
    if (HWND main = GetMainWindow())
        ::PostMessage(main, WM_CLOSE, 0, 0);
}

void ConnectProgramWindows() {
    // Static, because only the address is handed over and the object must outlive this call.
    static CProgramWindows windows;
    SetDocWindows(&windows);
}

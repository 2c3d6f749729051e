// The program's windows as the document reaches them (CDocWindows): message
// boxes, the folder chooser, the shell, the status bar, the progress and
// load-error dialogs and the address book, over the main window.
#pragma once

#include "doc/DocWindows.h"

class CProgramWindows : public CDocWindows {
public:
    HWND GetMainWindow() const override;
    int ShowMessage(const char* text, UINT type) override;
    bool ChooseFolder(CString& folder) override;
    void OpenFolderInShell(const char* folder, HWND owner) override;
    void SetWaitCursor(bool wait) override;
    void SetStatusText(const char* text) override;
    std::unique_ptr<CProgressWindow> CreateProgressWindow() override;
    void ShowLoadErrors(const CStringArray& paths) override;
    INT_PTR RunAddressBook(CMapiMail& mail) override;
    void RequestClose() override;
};

// Registers the program's windows with the documents made from now on.
void ConnectProgramWindows();

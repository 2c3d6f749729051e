// The windows of the program as the document reaches them: message boxes, the
// folder chooser, the shell, the wait cursor, the status bar, the progress and
// load-error windows and the program's own address book. The program
// implements this port when it starts (SetDocWindows); the tests put a double
// in its place, so that the document's rules run without windows.
#pragma once

#include "Collections.h"
#include "WinTypes.h"
#include "doc/PhotoDialogs.h"

#include <memory>

class CMapiMail;

class CDocWindows {
public:
    virtual ~CDocWindows() = default;

    // The program's main window, null while there is none (at start-up).
    virtual HWND GetMainWindow() const = 0;
    // A message box over the main window; the button pressed.
    virtual int ShowMessage(const char* text, UINT type) = 0;
    // Lets the user choose a folder, starting at folder; false on cancel.
    virtual bool ChooseFolder(CString& folder) = 0;
    virtual void OpenFolderInShell(const char* folder, HWND owner) = 0;
    virtual void SetWaitCursor(bool wait) = 0;
    // The status bar's message pane: text, or the idle text when null.
    virtual void SetStatusText(const char* text) = 0;
    // A modeless progress window over the main window, shown at once; null
    // when none can be made (the work goes on without one).
    virtual std::unique_ptr<CProgressWindow> CreateProgressWindow() = 0;
    // The modal list of files that could not be turned into attachments.
    virtual void ShowLoadErrors(const CStringArray& paths) = 0;
    // Runs the program's own address book modally over the main window,
    // showing and setting the recipients of mail; its result (IDOK, IDCANCEL;
    // 0 when it could not run).
    virtual INT_PTR RunAddressBook(CMapiMail& mail) = 0;
    // Asks the main window to close again (posted): a close that came while
    // photos were being made waits for them to stop.
    virtual void RequestClose() = 0;
};

// The port every new document uses, set once when the program starts (null:
// a document without windows, which shows nothing and asks nobody).
void SetDocWindows(CDocWindows* windows);
CDocWindows* GetDocWindows();

// CQuillsnapApp: the program's application object. It lets only one copy run,
// refuses to start without a Simple MAPI mail client, installs the two input
// hooks that let the main window close the compose view's candidate list,
// loads the imaging library, creates the document with its frame and views,
// and handles the commands that belong to no document.
#pragma once

#include "WinApp.h"

class CQuillsnapApp : public CWinApp {
    DECLARE_MESSAGE_MAP()
public:
    CQuillsnapApp();

    BOOL InitInstance() override;
    int ExitInstance() override;

    // The hook procedures, reachable for tests.
    static LRESULT MouseHookProc(int code, WPARAM wParam, LPARAM lParam);
    static LRESULT KeyboardHookProc(int code, WPARAM wParam, LPARAM lParam);
    static bool HooksInstalled();

    void OnAppAbout();
    void OnOpenMyComputer();
    void OnSetup();
    void OnStartMailer();

private:
    void InstallHooks();
    void RemoveHooks();

    HANDLE m_mutex = nullptr;
    bool m_ownsMutex = false;
};

// Whether a Simple MAPI mail client is there: the profile says so and the
// provider library is found along the search path.
bool IsSimpleMapiAvailable();

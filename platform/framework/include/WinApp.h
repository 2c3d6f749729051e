// CWinApp: the one application object. It starts the program (InitInstance),
// runs the message loop with pre-translation and idle-time command enabling,
// owns the document templates and handles the framework's new, exit and
// about commands; ExitInstance runs at the end, also after a failed start.
#pragma once

#include "CmdTarget.h"

#include <CString.h>

#include <memory>
#include <vector>

class CWnd;
class CDocTemplate;
class CDocument;

// What the command line asks for: no argument is a new document, a path opens it.
class CCommandLineInfo {
public:
    enum ShellCommand { FileNew, FileOpen, FileNothing };
    ShellCommand m_nShellCommand = FileNew;
    CString m_strFileName;
    BOOL m_bShowSplash = TRUE;

    virtual ~CCommandLineInfo() = default;
    // Called for each argument; flags start with '-' or '/'.
    virtual void ParseParam(const char* pszParam, BOOL bFlag, BOOL bLast);
};

class CWinApp : public CCmdTarget {
    DECLARE_DYNAMIC(CWinApp)
    DECLARE_MESSAGE_MAP()
public:
    explicit CWinApp(LPCTSTR lpszAppName = nullptr);
    ~CWinApp() override;

    CWnd* m_pMainWnd = nullptr;
    CString m_pszAppName; // the title of message boxes
    HINSTANCE m_hInstance = nullptr;
    int m_nCmdShow = SW_SHOWNORMAL;
    int m_argc = 0;
    char** m_argv = nullptr;

    virtual BOOL InitApplication() { return TRUE; }
    virtual BOOL InitInstance() { return TRUE; }
    virtual int ExitInstance();
    // The message loop; returns the exit code of WM_QUIT through ExitInstance.
    virtual int Run();
    // Idle-time work: lCount counts the calls since the last message. Returns
    // whether more idle time is wanted.
    virtual BOOL OnIdle(LONG lCount);
    // Pre-translation along the target window's parent chain, then the main window.
    virtual BOOL PreTranslateMessage(MSG* pMsg);
    // One message: retrieve, pre-translate, dispatch. FALSE on WM_QUIT.
    BOOL PumpMessage();

    void AddDocTemplate(CDocTemplate* pTemplate);
    CDocTemplate* GetFirstDocTemplate() const {
        return m_templates.empty() ? nullptr : m_templates.front().get();
    }
    CDocument* OpenDocumentFile(LPCTSTR lpszFileName);
    BOOL SaveAllModified();
    void CloseAllDocuments(BOOL bEndSession);

    void ParseCommandLine(CCommandLineInfo& rCmdInfo);
    BOOL ProcessShellCommand(CCommandLineInfo& rCmdInfo);

    CWnd* GetMainWnd() const { return m_pMainWnd; }
    int DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT nIDPrompt);
    void DoWaitCursor(int nCode);

    // Framework commands.
    void OnFileNew();
    void OnAppExit();

    int m_nExitCode = 0;

protected:
    std::vector<std::unique_ptr<CDocTemplate>> m_templates;
    int m_nWaitCursorCount = 0;
    HCURSOR m_hcurWaitCursorRestore = nullptr;
};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
int AfxMessageBox(LPCTSTR lpszText, UINT nType = MB_OK, UINT nIDHelp = 0);
int AfxMessageBox(UINT nIDPrompt, UINT nType = MB_OK, UINT nIDHelp = (UINT)-1);
// The program's entry: start-up, message loop and exit of the one application object.
int AfxWinMain(int argc, char** argv);
// Lets windows inside the GUI layer's modal loops (dialog boxes) pre-translate
// their messages; installed by the message loop and by modal dialogs.
void AfxInstallMessageFilter();

/*
 * Runs the application from start-up through the message loop to exit. AfxWinMain takes the object
 * that the CWinApp constructor put in g_pApp, initializes it and enters Run. Run calls OnIdle
 * while the queue is empty and otherwise PumpMessage, which offers each message to the
 * PreTranslateMessage of the windows concerned before dispatching it. Quitting and a failed start
 * both end in ExitInstance, which closes the documents before it empties the template list and
 * removes the message hook.
 */
#include "WinApp.h"

#include "DocTemplate.h"
#include "Document.h"
#include "FrameWnd.h"
#include "MessageMapEntries.h"

#include <cstring>

IMPLEMENT_DYNAMIC(CWinApp, CCmdTarget)

MESSAGE_MAP(CWinApp, CCmdTarget){
    On::Command<&CWinApp::OnFileNew>(ID_FILE_NEW),
    On::Command<&CWinApp::OnAppExit>(ID_APP_EXIT),
};

namespace {

// Set by the constructor, so the application object must exist before AfxWinMain runs. A second
// object would take the first one's place.
CWinApp* g_pApp = nullptr;
HHOOK g_hMsgFilter = nullptr;

// The GUI layer's own modal loops (dialog boxes) run pre-translation through
// this filter, so windows inside a modal dialog see PreTranslateMessage too.
LRESULT MessageFilter(int code, WPARAM wParam, LPARAM lParam) {
    if (code == MSGF_DIALOGBOX && g_pApp != nullptr) {
        auto* msg = reinterpret_cast<MSG*>(lParam);
        // The innermost window is asked first, so a control can take a message before its dialog
        // does. The result 1 tells the dialog's loop that the message is used up.
        for (HWND h = msg->hwnd; h != nullptr; h = ::GetParent(h)) {
            CWnd* p = CWnd::FromHandlePermanent(h);
            if (p != nullptr && p->PreTranslateMessage(msg))
                return 1;
            // The dialog ends the walk: its owners are not part of the modal loop.
            if ((::GetWindowLong(h, GWL_STYLE) & WS_CHILD) == 0)
                break;
        }
    }
    return ::CallNextHookEx(g_hMsgFilter, code, wParam, lParam);
}

} // namespace

CWinApp* AfxGetApp() {
    return g_pApp;
}

void AfxInstallMessageFilter() {
    // Repeated calls install one hook. ExitInstance clears the handle, after which a new call
    // would install it again.
    if (g_hMsgFilter == nullptr)
        g_hMsgFilter =
            ::SetWindowsHookEx(WH_MSGFILTER, &MessageFilter, nullptr, ::GetCurrentThreadId());
}
CWnd* AfxGetMainWnd() {
    return g_pApp ? g_pApp->m_pMainWnd : nullptr;
}
HINSTANCE AfxGetInstanceHandle() {
    return ::GetModuleHandle(nullptr);
}

// Flags are ignored, and only the first other argument counts: "-x a.txt b.txt" opens a.txt.
void CCommandLineInfo::ParseParam(const char* pszParam, BOOL bFlag, BOOL) {
    if (bFlag)
        return;
    if (m_strFileName.IsEmpty()) {
        m_strFileName = pszParam;
        m_nShellCommand = FileOpen;
    }
}

CWinApp::CWinApp(LPCTSTR lpszAppName) {
    if (lpszAppName != nullptr)
        m_pszAppName = lpszAppName;
    g_pApp = this;
}

// The GUI layer may be gone when a global application object is destroyed:
// everything that needs it ends in ExitInstance.
CWinApp::~CWinApp() {
    // An object that has been replaced by a newer one must not clear the newer one's entry.
    if (g_pApp == this)
        g_pApp = nullptr;
}

int CWinApp::ExitInstance() {
    // Documents and frames still open go first (a failed start-up may leave some).
    CloseAllDocuments(TRUE);
    // CloseAllDocuments walks this list, so it can be emptied only afterwards.
    m_templates.clear();
    if (g_hMsgFilter != nullptr) {
        ::UnhookWindowsHookEx(g_hMsgFilter);
        g_hMsgFilter = nullptr;
    }
    CWnd::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CDC::DeleteTempMap();
    return m_nExitCode;
}

BOOL CWinApp::PreTranslateMessage(MSG* pMsg) {
    HWND hMain = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    bool mainSeen = false;
    // Asks the target window and then its parents up to the main window. The first one to return
    // TRUE ends the walk, and PumpMessage then does not dispatch the message.
    for (HWND h = pMsg->hwnd; h != nullptr; h = ::GetParent(h)) {
        CWnd* p = CWnd::FromHandlePermanent(h);
        if (p != nullptr && p->PreTranslateMessage(pMsg))
            return TRUE;
        if (h == hMain) {
            // The main window has just been asked in this loop; the flag keeps it from being asked
            // twice.
            mainSeen = true;
            break;
        }
    }
    // A message for a window outside the main window (a modeless dialog) still
    // gets the main window's accelerators.
    if (!mainSeen && m_pMainWnd != nullptr && pMsg->hwnd != nullptr &&
        m_pMainWnd->PreTranslateMessage(pMsg))
        return TRUE;
    return FALSE;
}

BOOL CWinApp::PumpMessage() {
    MSG msg{};
    // Zero means WM_QUIT, whose wParam carries the exit code.
    if (!::GetMessage(&msg, nullptr, 0, 0)) {
        m_nExitCode = static_cast<int>(msg.wParam);
        return FALSE;
    }
    if (!PreTranslateMessage(&msg)) {
        ::TranslateMessage(&msg);
        ::DispatchMessage(&msg);
    }
    return TRUE;
}

// TRUE asks for another call with the next count. Count 0 updates command states; count 1 drops
// the temporary wrappers and ends the idle work. Pointers from CWnd::FromHandle must therefore not
// be kept from one message to the next.
BOOL CWinApp::OnIdle(LONG lCount) {
    if (lCount <= 0) {
        // Command enabling of the main window's bars, panes and title.
        if (m_pMainWnd != nullptr && m_pMainWnd->m_hWnd != nullptr &&
            m_pMainWnd->IsWindowVisible()) {
            // The main window is not among its own descendants and needs a call of its own. The
            // second call reaches just the descendants that have a permanent object.
            AfxCallWndProc(m_pMainWnd, m_pMainWnd->m_hWnd, WM_IDLEUPDATECMDUI, TRUE, 0);
            m_pMainWnd->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
        }
        return TRUE;
    }
    CWnd::DeleteTempMap();
    CGdiObject::DeleteTempMap();
    CDC::DeleteTempMap();
    return FALSE;
}

int CWinApp::Run() {
    AfxInstallMessageFilter();
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        MSG msg{};
        // The message is only looked at and stays in the queue for PumpMessage. Idle calls stop as
        // soon as one arrives.
        while (idle && !::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE)) {
            if (!OnIdle(idleCount++))
                idle = false;
        }
        do {
            // PumpMessage gives FALSE for WM_QUIT, which is the one way out of this loop.
            if (!PumpMessage())
                return ExitInstance();
            // Mouse moves and timers do not restart the idle work, as on Windows.
            const MSG* last = &msg;
            if (last->message != WM_MOUSEMOVE && last->message != WM_TIMER &&
                last->message != WM_PAINT) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessage(&msg, nullptr, 0, 0, PM_NOREMOVE));
    }
}

void CWinApp::AddDocTemplate(CDocTemplate* pTemplate) {
    m_templates.emplace_back(pTemplate);
}

CDocument* CWinApp::OpenDocumentFile(LPCTSTR lpszFileName) {
    CDocTemplate* pTemplate = GetFirstDocTemplate();
    return pTemplate ? pTemplate->OpenDocumentFile(lpszFileName) : nullptr;
}

BOOL CWinApp::SaveAllModified() {
    // The first refusal stops the walk, so later templates are not asked.
    for (auto& t : m_templates)
        if (!t->SaveAllModified())
            return FALSE;
    return TRUE;
}

void CWinApp::CloseAllDocuments(BOOL bEndSession) {
    for (auto& t : m_templates)
        t->CloseAllDocuments(bEndSession);
}

void CWinApp::ParseCommandLine(CCommandLineInfo& rCmdInfo) {
    for (int i = 1; i < m_argc; ++i) {
        const char* arg = m_argv[i];
        // A path may also begin with a slash, so "/" marks a flag only in a short argument without
        // a second slash: "/p" is a flag, "/home/a.txt" is a file. A leading "-" is enough by
        // itself.
        bool flag =
            arg[0] == '-' || (arg[0] == '/' && arg[1] != '\0' &&
                              std::strchr(arg + 1, '/') == nullptr && std::strlen(arg) <= 3);
        rCmdInfo.ParseParam(flag ? arg + 1 : arg, flag, i + 1 == m_argc);
    }
}

// New and open both use the first template and fail without one. FileNothing counts as success.
BOOL CWinApp::ProcessShellCommand(CCommandLineInfo& rCmdInfo) {
    switch (rCmdInfo.m_nShellCommand) {
    case CCommandLineInfo::FileNew: {
        CDocTemplate* pTemplate = GetFirstDocTemplate();
        if (pTemplate == nullptr)
            return FALSE;
        // At start-up the frame is created hidden; the program shows it when ready.
        return pTemplate->OpenDocumentFile(nullptr, m_pMainWnd != nullptr) != nullptr;
    }
    case CCommandLineInfo::FileOpen: {
        CDocTemplate* pTemplate = GetFirstDocTemplate();
        return pTemplate != nullptr &&
               pTemplate->OpenDocumentFile(rCmdInfo.m_strFileName, m_pMainWnd != nullptr) !=
                   nullptr;
    }
    case CCommandLineInfo::FileNothing:
        break;
    }
    return TRUE;
}

void CWinApp::OnFileNew() {
    if (CDocTemplate* pTemplate = GetFirstDocTemplate())
        pTemplate->OpenDocumentFile(nullptr);
}

void CWinApp::OnAppExit() {
    // Closing goes through the main window's own WM_CLOSE handling, which can still refuse.
    if (m_pMainWnd != nullptr)
        m_pMainWnd->SendMessage(WM_CLOSE);
}

int CWinApp::DoMessageBox(LPCTSTR lpszPrompt, UINT nType, UINT) {
    HWND hOwner = m_pMainWnd ? m_pMainWnd->m_hWnd : nullptr;
    // The active window is preferred as owner, so a box raised from a dialog blocks that dialog.
    if (HWND active = ::GetActiveWindow())
        hOwner = active;
    return ::MessageBox(hOwner, lpszPrompt, m_pszAppName, nType);
}

// Counts nested requests: a positive code begins one, a negative code ends one, and 0 shows the
// wait cursor again if a request is open. After the codes 1, 1, -1 the wait cursor stays; one more
// -1 restores the saved cursor.
void CWinApp::DoWaitCursor(int nCode) {
    if (nCode == 0) {
        if (m_nWaitCursorCount > 0)
            ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        return;
    }
    if (nCode > 0) {
        HCURSOR previous = ::SetCursor(::LoadCursor(nullptr, IDC_WAIT));
        // Only the outermost request saves the cursor, since an inner one would save the wait
        // cursor itself.
        if (m_nWaitCursorCount++ == 0)
            m_hcurWaitCursorRestore = previous;
        return;
    }
    // A surplus end is ignored, so the count does not go below zero.
    if (m_nWaitCursorCount > 0 && --m_nWaitCursorCount == 0)
        ::SetCursor(m_hcurWaitCursorRestore ? m_hcurWaitCursorRestore
                                            : ::LoadCursor(nullptr, IDC_ARROW));
}

int AfxMessageBox(LPCTSTR lpszText, UINT nType, UINT nIDHelp) {
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr)
        return pApp->DoMessageBox(lpszText, nType, nIDHelp);
    return ::MessageBox(nullptr, lpszText, "", nType);
}

int AfxMessageBox(UINT nIDPrompt, UINT nType, UINT nIDHelp) {
    // A help id of -1 stands for the prompt's own id.
    return AfxMessageBox(AfxLoadString(nIDPrompt), nType,
                         nIDHelp == (UINT)-1 ? nIDPrompt : nIDHelp);
}

int AfxWinMain(int argc, char** argv) {
    CWinApp* pApp = AfxGetApp();
    if (pApp == nullptr)
        return -1;
    pApp->m_argc = argc;
    pApp->m_argv = argv;
    pApp->m_hInstance = ::GetModuleHandle(nullptr);
    // A name given to the constructor wins, then the title string, then the program's file name:
    // "/usr/bin/edit" gives "edit".
    if (pApp->m_pszAppName.IsEmpty()) {
        CString title = AfxLoadString(AFX_IDS_APP_TITLE);
        if (title.IsEmpty() && argc > 0) {
            const char* slash = std::strrchr(argv[0], '/');
            title = slash ? slash + 1 : argv[0];
        }
        pApp->m_pszAppName = title;
    }
    if (pApp->InitApplication() && pApp->InitInstance())
        return pApp->Run();
    // A failed start-up still runs the exit processing, which undoes what was set up.
    return pApp->ExitInstance();
}

/*
 * Implements the frame window that holds a view, control bars, a menu and a title. LoadFrame
 * creates the window, OnCreate builds the view from the creation context, and InitialUpdateFrame
 * later picks the active view and shows the frame. Commands go to the active view first, then the
 * frame, then the application. m_pViewActive steers commands, focus and the title, while
 * m_nIDTracking and m_nIDLastMessage record which prompt the status bar shows.
 */
#include "FrameWnd.h"

#include "CmdUI.h"
#include "ControlBar.h"
#include "DocTemplate.h"
#include "Document.h"
#include "MessageMapEntries.h"
#include "ReBar.h"
#include "StatusBar.h"
#include "View.h"
#include "WinApp.h"

IMPLEMENT_DYNCREATE(CFrameWnd, CWnd)

MESSAGE_MAP(CFrameWnd, CWnd){
    On::Create<&CFrameWnd::OnCreate>(),
    On::Size<&CFrameWnd::OnSize>(),
    On::Close<&CFrameWnd::OnClose>(),
    On::Destroy<&CFrameWnd::OnDestroy>(),
    On::EraseBkgnd<&CFrameWnd::OnEraseBkgnd>(),
    On::SetFocus<&CFrameWnd::OnSetFocus>(),
    On::InitMenuPopup<&CFrameWnd::OnInitMenuPopup>(),
    On::MenuSelect<&CFrameWnd::OnMenuSelect>(),
    On::Message<&CFrameWnd::OnSetMessageString>(WM_SETMESSAGESTRING),
    On::Message<&CFrameWnd::OnIdleUpdateCmdUI>(WM_IDLEUPDATECMDUI),
    On::Message<&CFrameWnd::OnExitMenuLoop>(WM_EXITMENULOOP),
};

// CW_USEDEFAULT in the left and top fields asks the system to choose position and size; Create
// tests for it.
const RECT CFrameWnd::rectDefault = {CW_USEDEFAULT, CW_USEDEFAULT, 0, 0};

BOOL CFrameWnd::PreCreateWindow(CREATESTRUCT& cs) {
    if (cs.lpszClass == nullptr) {
        // m_nIDHelp doubles as the icon id, so LoadFrame must set it before the window is created.
        HICON icon = m_nIDHelp ? ::LoadIcon(::GetModuleHandle(nullptr), MAKEINTRESOURCE(m_nIDHelp))
                               : nullptr;
        cs.lpszClass = AfxRegisterWndClass(
            CS_DBLCLKS, ::LoadCursor(nullptr, IDC_ARROW),
            reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_BTNFACE + 1)), icon);
    }
    return TRUE;
}

// One id names the title string, the menu, the accelerators and the icon. The title is the
// string's first line, or all of it if there is no newline.
BOOL CFrameWnd::LoadFrame(UINT nIDResource, DWORD dwDefaultStyle, CWnd* pParentWnd,
                          CCreateContext* pContext) {
    m_nIDHelp = nIDResource;
    CString strings = AfxLoadString(nIDResource);
    const std::string& s = strings.Str();
    m_strTitle = CString(s.substr(0, s.find('\n')));
    HINSTANCE hInst = ::GetModuleHandle(nullptr);
    m_hMenuDefault = ::LoadMenu(hInst, MAKEINTRESOURCE(nIDResource));
    m_hAccelTable = ::LoadAccelerators(hInst, MAKEINTRESOURCE(nIDResource));
    // A frame that fails is destroyed, and with it this object.
    return CreateEx(0, nullptr, m_strTitle, dwDefaultStyle, CW_USEDEFAULT, CW_USEDEFAULT,
                    CW_USEDEFAULT, CW_USEDEFAULT, pParentWnd ? pParentWnd->m_hWnd : nullptr,
                    m_hMenuDefault, pContext);
}

BOOL CFrameWnd::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, LPCTSTR lpszMenuName, DWORD dwExStyle,
                       CCreateContext* pContext) {
    m_strTitle = lpszWindowName ? lpszWindowName : "";
    HMENU hMenu = lpszMenuName ? ::LoadMenu(::GetModuleHandle(nullptr), lpszMenuName) : nullptr;
    m_hMenuDefault = hMenu;
    // With rectDefault the plain subtraction would be 0 minus CW_USEDEFAULT, which overflows an
    // int, so the default marker is passed on unchanged.
    int cx = rect.left == CW_USEDEFAULT ? CW_USEDEFAULT : rect.right - rect.left;
    int cy = rect.top == CW_USEDEFAULT ? CW_USEDEFAULT : rect.bottom - rect.top;
    return CreateEx(dwExStyle, lpszClassName, lpszWindowName, dwStyle, rect.left, rect.top, cx, cy,
                    pParentWnd ? pParentWnd->m_hWnd : nullptr, hMenu, pContext);
}

// Returning -1 makes the system abandon the window, and CreateEx then fails. The view has to exist
// before RecalcLayout, which gives it its place.
int CFrameWnd::OnCreate(LPCREATESTRUCT lpcs) {
    if (CWnd::OnCreate(lpcs) == -1)
        return -1;
    auto* pContext = static_cast<CCreateContext*>(lpcs->lpCreateParams);
    if (!OnCreateClient(lpcs, pContext))
        return -1;
    // The window title is exactly the frame's title until a document adds to it.
    OnUpdateFrameTitle(FALSE);
    RecalcLayout();
    return 0;
}

BOOL CFrameWnd::OnCreateClient(LPCREATESTRUCT, CCreateContext* pContext) {
    // A frame made without a context, or without a view class, succeeds with an empty client area.
    if (pContext != nullptr && pContext->m_pNewViewClass != nullptr)
        return CreateView(pContext, AFX_IDW_PANE_FIRST) != nullptr;
    return TRUE;
}

// The view starts with an empty rectangle; its real size comes from the frame's layout.
CWnd* CFrameWnd::CreateView(CCreateContext* pContext, UINT nID) {
    auto* pView = static_cast<CWnd*>(pContext->m_pNewViewClass->CreateObject());
    if (pView == nullptr)
        return nullptr;
    // A view that fails to be created has deleted itself (PostNcDestroy).
    if (!pView->Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE, CRect(0, 0, 0, 0), this, nID,
                       pContext))
        return nullptr;
    return pView;
}

void CFrameWnd::RecalcLayout(BOOL) {
    // Moving the bars can send size messages that lead back here, and the flag stops that
    // recursion.
    if (m_bInRecalcLayout || m_hWnd == nullptr)
        return;
    m_bInRecalcLayout = true;
    // The bars take their space along the edges first, and the pane with id AFX_IDW_PANE_FIRST
    // gets what remains.
    RepositionBars(0, 0xFFFF, AFX_IDW_PANE_FIRST);
    m_bInRecalcLayout = false;
}

void CFrameWnd::OnSize(UINT nType, int cx, int cy) {
    CWnd::OnSize(nType, cx, cy);
    // A minimised window has no useful client area, so the layout is left as it was.
    if (nType != SIZE_MINIMIZED)
        RecalcLayout();
}

void CFrameWnd::ActivateFrame(int nCmdShow) {
    // With -1, a visible frame is just shown again. A hidden one uses the show command the
    // application was started with, or SW_SHOWNORMAL if there is no application object.
    if (nCmdShow == -1)
        nCmdShow = IsWindowVisible() ? SW_SHOW
                   : AfxGetApp()     ? AfxGetApp()->m_nCmdShow
                                     : SW_SHOWNORMAL;
    ShowWindow(nCmdShow);
    BringWindowToTop();
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, BOOL bMakeVisible) {
    if (m_pViewActive == nullptr) {
        CWnd* pPane = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
        // No activation notice is sent, because the views have not had their initial update yet.
        if (pPane != nullptr && pPane->IsKindOf(RUNTIME_CLASS(CView)))
            SetActiveView(static_cast<CView*>(pPane), FALSE);
    }
    // Every view of the frame, in a splitter too, gets its initial update.
    SendMessageToDescendants(WM_INITIALUPDATE, 0, 0, TRUE, TRUE);
    (void)pDoc;
    if (bMakeVisible)
        ActivateFrame();
    // Comes last, when the active view and its document are known.
    OnUpdateFrameTitle(TRUE);
}

// The pointer changes before the notices go out, so a handler that asks for the active document
// gets the new one. The old view is told first. A null view leaves the frame with none active.
void CFrameWnd::SetActiveView(CView* pViewNew, BOOL bNotify) {
    CView* pViewOld = m_pViewActive;
    if (pViewOld == pViewNew)
        return;
    m_pViewActive = pViewNew;
    if (bNotify && pViewOld != nullptr)
        pViewOld->OnActivateView(FALSE, pViewNew, pViewOld);
    if (bNotify && pViewNew != nullptr)
        pViewNew->OnActivateView(TRUE, pViewNew, pViewOld);
}

CDocument* CFrameWnd::GetActiveDocument() {
    if (m_pViewActive != nullptr)
        return m_pViewActive->GetDocument();
    // Before any view has been activated, the first pane stands in for the active view.
    CWnd* pPane = GetDescendantWindow(AFX_IDW_PANE_FIRST, TRUE);
    if (pPane != nullptr && pPane->IsKindOf(RUNTIME_CLASS(CView)))
        return static_cast<CView*>(pPane)->GetDocument();
    return nullptr;
}

BOOL CFrameWnd::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo) {
    // The active view (and through it the document), the frame, the application.
    if (m_pViewActive != nullptr && m_pViewActive->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    if (CWnd::OnCmdMsg(nID, nCode, pExtra, pHandlerInfo))
        return TRUE;
    CWinApp* pApp = AfxGetApp();
    return pApp != nullptr && pApp->OnCmdMsg(nID, nCode, pExtra, pHandlerInfo);
}

BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam) {
    // A command chosen from the menu or a bar ends any prompt being shown.
    if (lParam == 0)
        m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    return CWnd::OnCommand(wParam, lParam);
}

BOOL CFrameWnd::PreTranslateMessage(MSG* pMsg) {
    // Only keyboard messages can match an accelerator, so others skip the lookup.
    if (pMsg->message >= WM_KEYFIRST && pMsg->message <= WM_KEYLAST && m_hAccelTable != nullptr)
        return ::TranslateAccelerator(m_hWnd, m_hAccelTable, pMsg);
    return FALSE;
}

void CFrameWnd::OnClose() {
    CDocument* pDoc = GetActiveDocument();
    // The document can veto closing, for instance when SaveModified returns FALSE.
    if (pDoc != nullptr && !pDoc->CanCloseFrame(this))
        return;
    CWinApp* pApp = AfxGetApp();
    if (pApp != nullptr && pApp->m_pMainWnd == this) {
        // Closing the main window ends the application: documents go with it.
        HWND hWnd = m_hWnd;
        pApp->CloseAllDocuments(FALSE);
        // Closing the documents can destroy this frame and delete the object, so the test uses the
        // saved handle and no member. If the window still exists, for example because no document
        // was open, it is destroyed below.
        if (!::IsWindow(hWnd))
            return;
    }
    DestroyWindow();
}

void CFrameWnd::OnDestroy() {
    // Child windows are destroyed after this message, so the pointer is dropped first and no
    // command or focus change reaches a dying view.
    m_pViewActive = nullptr;
    CWnd::OnDestroy();
}

// Hands the focus on to the active view, so that typing goes there and not to the frame.
void CFrameWnd::OnSetFocus(CWnd* pOldWnd) {
    if (m_pViewActive != nullptr && m_pViewActive->m_hWnd != nullptr)
        m_pViewActive->SetFocus();
    else
        CWnd::OnSetFocus(pOldWnd);
}

// Runs just before a menu opens and lets the command handlers set the state of each item. The
// system menu is left alone.
void CFrameWnd::OnInitMenuPopup(HMENU hPopup, UINT, BOOL bSysMenu) {
    if (bSysMenu || hPopup == nullptr)
        return;
    int count = ::GetMenuItemCount(hPopup);
    for (int i = 0; i < count; ++i) {
        UINT id = ::GetMenuItemID(hPopup, i);
        if (id == 0 || id == static_cast<UINT>(-1))
            continue; // separators and pop-ups
        CCmdUI state;
        state.m_nID = id;
        state.m_nIndex = static_cast<UINT>(i);
        state.m_nIndexMax = static_cast<UINT>(count);
        state.m_hMenu = hPopup;
        state.DoUpdate(this, m_bAutoMenuEnable);
    }
}

void CFrameWnd::OnMenuSelect(UINT nItemID, UINT nFlags, HMENU hSysMenu) {
    // This test must come first: 0xFFFF also contains the MF_POPUP and MF_SEPARATOR bits and would
    // otherwise be taken for a separator.
    if (nFlags == 0xFFFF && hSysMenu == nullptr) {
        m_nIDTracking = AFX_IDS_IDLEMESSAGE; // the menu closed
    } else if (nItemID == 0 || (nFlags & (MF_SEPARATOR | MF_POPUP))) {
        m_nIDTracking = 0;
    } else {
        m_nIDTracking = nItemID;
    }
    SetMessageText(m_nIDTracking);
    m_nIDLastMessage = m_nIDTracking;
}

LRESULT CFrameWnd::OnExitMenuLoop(WPARAM, LPARAM) {
    m_nIDTracking = AFX_IDS_IDLEMESSAGE;
    SetMessageText(m_nIDTracking);
    m_nIDLastMessage = m_nIDTracking;
    return 0;
}

// Text in lParam wins over a string id in wParam; with neither, the pane is emptied. Does nothing
// without a status bar.
LRESULT CFrameWnd::OnSetMessageString(WPARAM wParam, LPARAM lParam) {
    CWnd* pBar = GetMessageBar();
    if (pBar == nullptr)
        return 0;
    CString text;
    if (lParam != 0)
        text = reinterpret_cast<LPCTSTR>(lParam);
    else if (wParam != 0)
        GetMessageString(static_cast<UINT>(wParam), text);
    static_cast<CStatusBar*>(pBar)->SetPaneText(0, text);
    m_nIDLastMessage = static_cast<UINT>(wParam);
    return 0;
}

// Checks the title at idle time, so a changed document title shows up without the document having
// to notify the frame.
LRESULT CFrameWnd::OnIdleUpdateCmdUI(WPARAM, LPARAM) {
    OnUpdateFrameTitle(TRUE);
    return 0;
}

// Takes the part before the first newline: "Open a file\nOpen" gives "Open a file".
void CFrameWnd::GetMessageString(UINT nID, CString& rMessage) const {
    CString s = AfxLoadString(nID);
    int nl = s.Find('\n');
    rMessage = nl >= 0 ? s.Left(nl) : s;
}

CWnd* CFrameWnd::GetMessageBar() const {
    CWnd* pBar = GetDescendantWindow(AFX_IDW_STATUS_BAR, TRUE);
    // The class is checked because OnSetMessageString casts the result to CStatusBar.
    return pBar != nullptr && pBar->IsKindOf(RUNTIME_CLASS(CStatusBar)) ? pBar : nullptr;
}

void CFrameWnd::SetMessageText(LPCTSTR lpszText) {
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(lpszText));
}

void CFrameWnd::SetMessageText(UINT nID) {
    // An id without a string empties the pane.
    CString text;
    GetMessageString(nID, text);
    SendMessage(WM_SETMESSAGESTRING, 0, reinterpret_cast<LPARAM>(static_cast<LPCTSTR>(text)));
    // The message above was sent with wParam 0, and its handler stored that 0 in m_nIDLastMessage,
    // so the real id has to be set afterwards.
    m_nIDLastMessage = nID;
}

void CFrameWnd::ShowControlBar(CControlBar* pBar, BOOL bShow, BOOL) {
    pBar->ShowWindow(bShow ? SW_SHOWNOACTIVATE : SW_HIDE);
    // A bar in a rebar shows or hides its band with it.
    CWnd* pParent = CWnd::FromHandlePermanent(::GetParent(pBar->m_hWnd));
    // The rebar arranges its bands before the frame lays out its bars, so the frame works with the
    // rebar's new size.
    if (pParent != nullptr && pParent->IsKindOf(RUNTIME_CLASS(CReBar)))
        static_cast<CReBar*>(pParent)->LayoutBands();
    RecalcLayout();
}

void CFrameWnd::OnUpdateFrameTitle(BOOL bAddToTitle) {
    if (m_hWnd == nullptr)
        return;
    CString title = m_strTitle;
    CDocument* pDoc = GetActiveDocument();
    // A document titled "Report" in a frame titled "Editor" gives "Report - Editor"; with an empty
    // document title it gives "Untitled - Editor".
    if (bAddToTitle && (GetStyle() & FWS_ADDTOTITLE) && pDoc != nullptr) {
        CString docTitle = pDoc->GetTitle();
        if (docTitle.IsEmpty())
            docTitle = "Untitled";
        title = docTitle + " - " + m_strTitle;
    }
    CString current;
    GetWindowText(current);
    // This runs at idle time, so the title is written only when it differs, which avoids needless
    // repainting.
    if (current != title)
        SetWindowText(title);
}

// The test program's application, document, views and frame: a small copy of
// a document/view program with a splitter, a tool bar and a dialog bar in a
// rebar, and a status bar. Every handler writes what ran into a shared log.
#pragma once

#include <Framework.h>

#include <string>
#include <vector>

namespace fwtest {

// Commands, strings and controls of the test resources.
enum : UINT {
    IDR_MAIN = 128,
    IDD_BAR = 128,
    IDD_FORM = 130,
    IDD_TEST = 200,
    IDC_TEST_EDIT = 1001,
    IDC_TEST_CHECK = 1002,
    ID_INDICATOR_FILES = 129,
    ID_INDICATOR_TOTALSIZE = 130,
    ID_SEND = 32784,
    ID_ADDRESS_BOOK = 32787,
    ID_MAILER = 32803,
    ID_MY_COMPUTER = 32794,
    ID_LAST_FOLDER = 32801,
    ID_SETTINGS = 32772,
    // Routing probes: which target handles each.
    ID_VIEW_ONLY = 40001,
    ID_DOC_ONLY = 40002,
    ID_FRAME_ONLY = 40003,
    ID_APP_ONLY = 40004,
    ID_DOC_AND_FRAME = 40005,
    ID_VIEW_AND_APP = 40006,
    ID_NOBODY = 40007,
    ID_RANGE_FIRST = 3000,
    ID_RANGE_LAST = 3100,
    IDC_WIDTH_CHECK = 2005,
    IDC_WIDTH_EDIT = 2006,
    IDC_QUALITY_SPIN = 2046,
    IDC_QUALITY_EDIT = 2047,
    IDC_SEND_BUTTON = 1022,
};

// Messages the test windows take in PreTranslateMessage.
constexpr UINT WM_VIEW_PRETRANSLATE = WM_USER + 50;
constexpr UINT WM_FRAME_PRETRANSLATE = WM_USER + 51;

extern std::vector<std::string> g_log;

// Registers the string table, menu, tool bar and dialog templates (once).
void RegisterTestResources();
// View names restart at view1.
void ResetViewNames();
// Fails the next new document (a start-up that goes wrong).
extern bool g_failNextNew;

class CTestApp : public CWinApp {
    DECLARE_MESSAGE_MAP()
public:
    CTestApp() : CWinApp("Quillsnap") {}
    void OnAppOnly() { g_log.push_back("app:app-only"); }
    void OnViewAndApp() { g_log.push_back("app:view-and-app"); }
    void OnMailer() { g_log.push_back("app:mailer"); }
};

class CTestDoc : public CDocument {
    DECLARE_DYNCREATE(CTestDoc)
    DECLARE_MESSAGE_MAP()
public:
    int m_items = 0;
    BOOL OnNewDocument() override;
    void OnDocOnly() { g_log.push_back("doc:doc-only"); }
    void OnDocAndFrame() { g_log.push_back("doc:doc-and-frame"); }
    void OnSend() { g_log.push_back("doc:send"); }
    void OnUpdateSend(CCmdUI* pCmdUI) { pCmdUI->Enable(m_items > 0); }
    void OnRange(UINT id) { g_log.push_back("doc:range " + std::to_string(id)); }

protected:
    CTestDoc() = default;
};

class CTestView : public CView {
    DECLARE_DYNCREATE(CTestView)
    DECLARE_MESSAGE_MAP()
public:
    std::string m_name;
    void OnUpdate(CView* pSender, LPARAM lHint, CCmdTarget* pHint) override;
    void OnDraw(CDC* pDC) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    void OnViewOnly() { g_log.push_back(m_name + ":view-only"); }
    void OnViewAndApp() { g_log.push_back(m_name + ":view-and-app"); }

protected:
    CTestView();
};

class CTestScrollView : public CScrollView {
    DECLARE_DYNCREATE(CTestScrollView)
public:
    void OnInitialUpdate() override;
    void OnDraw(CDC* pDC) override;

protected:
    CTestScrollView() = default;
};

class CTestFormView : public CFormView {
    DECLARE_DYNCREATE(CTestFormView)
    DECLARE_MESSAGE_MAP()
public:
    void OnSendButton() { g_log.push_back("form:send button"); }

protected:
    CTestFormView() : CFormView(IDD_FORM) {}
};

class CTestFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CTestFrame)
    DECLARE_MESSAGE_MAP()
public:
    CSplitterWnd m_wndSplitter;
    CStatusBar m_wndStatusBar;
    CToolBar m_wndToolBar;
    CReBar m_wndReBar;
    CDialogBar m_wndDialogBar;

    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* pMsg) override;
    BOOL OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) override;
    int OnCreate(LPCREATESTRUCT lpcs);

    void OnFrameOnly() { g_log.push_back("frame:frame-only"); }
    void OnDocAndFrame() { g_log.push_back("frame:doc-and-frame"); }
    void OnWidthClicked() { g_log.push_back("frame:width clicked"); }
    void OnWidthChanged() { g_log.push_back("frame:width changed"); }
    void OnQualityDelta(NMHDR* pNMHDR, LRESULT* pResult);
    void OnUpdateFiles(CCmdUI* pCmdUI);
    LRESULT OnApplySettings(WPARAM wParam, LPARAM lParam);

    CTestDoc* Doc() { return static_cast<CTestDoc*>(GetActiveDocument()); }

protected:
    CTestFrame() = default;
};

} // namespace fwtest

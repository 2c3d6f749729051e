/*
 * Builds the small document/view program that the framework tests drive. Message maps tie each
 * command, control and notification to a handler, and most handlers append a line to g_log, so a
 * test can read which object was reached and in what order. The frame makes its views in
 * OnCreateClient and its bars in OnCreate, taking captions, templates and images by id from the
 * tables at the end. RegisterTestResources therefore has to run before a frame is created.
 */
#include "TestApp.h"

#include <cstdio>

// The leak checker of sanitizer builds ignores Qt's one-time allocations that
// live until exit (fontconfig caches; the desktop bus of a real X session).
extern "C" const char* __lsan_default_suppressions() {
    // Each line is one rule; the text after "leak:" is matched against the names in an
    // allocation's call stack, the library's included.
    return "leak:libfontconfig\nleak:libdbus-1\n";
}

namespace fwtest {

// Defined ahead of theApp, so it is constructed before the application object. Nothing here
// empties it; the fixture clears it around each test.
std::vector<std::string> g_log;

// The one application object of the test program.
CTestApp theApp;

MESSAGE_MAP(CTestApp, CWinApp){
    // ID_VIEW_AND_APP is also in the view's map, as ID_DOC_AND_FRAME is in both the document's and
    // the frame's. The log line then tells which of the two the routing reached.
    On::Command<&CTestApp::OnAppOnly>(ID_APP_ONLY),
    On::Command<&CTestApp::OnViewAndApp>(ID_VIEW_AND_APP),
    On::Command<&CTestApp::OnMailer>(ID_MAILER),
};

// ----- Document ---------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTestDoc, CDocument)

MESSAGE_MAP(CTestDoc, CDocument){
    // ID_SEND has two entries: one runs the command, the other enables its buttons and menu items
    // only while m_items is above 0. The range entry sends every id from 3000 to 3100 to one
    // handler, which is given the id.
    On::Command<&CTestDoc::OnDocOnly>(ID_DOC_ONLY),
    On::Command<&CTestDoc::OnDocAndFrame>(ID_DOC_AND_FRAME),
    On::Command<&CTestDoc::OnSend>(ID_SEND),
    On::UpdateCommandUI<&CTestDoc::OnUpdateSend>(ID_SEND),
    On::CommandRange<&CTestDoc::OnRange>(ID_RANGE_FIRST, ID_RANGE_LAST),
};

// Works once: the next OnNewDocument that gets past the base class clears it and fails.
bool g_failNextNew = false;

BOOL CTestDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument())
        return FALSE;
    // Logged before the flag is looked at, so a document made to fail still leaves its "doc:new"
    // line.
    g_log.push_back("doc:new");
    if (g_failNextNew) {
        g_failNextNew = false;
        return FALSE;
    }
    return TRUE;
}

// ----- Views ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTestView, CView)

MESSAGE_MAP(CTestView, CView){
    On::Command<&CTestView::OnViewOnly>(ID_VIEW_ONLY),
    On::Command<&CTestView::OnViewAndApp>(ID_VIEW_AND_APP),
};

namespace {
// Counts CTestView objects only; the form and scroll views do not take a number.
int g_viewsCreated = 0;
}

// Numbers follow the order of creation. The frame makes the template's view first and the
// splitter's lower pane later, so after a reset they are view1 and view2.
CTestView::CTestView() {
    m_name = "view" + std::to_string(++g_viewsCreated);
}

// Renames no existing view, so it has to be called before the frame is created.
void ResetViewNames() {
    g_viewsCreated = 0;
}

// The line is written before the base class runs, so the log keeps the order in which the views
// were told.
void CTestView::OnUpdate(CView* pSender, LPARAM lHint, CCmdTarget* pHint) {
    g_log.push_back(m_name + ":hint " + std::to_string(lHint));
    CView::OnUpdate(pSender, lHint, pHint);
}

// TRUE marks the message as handled, so it is not dispatched to the window. Everything but the
// probe message must go to the base class, or normal key handling would be lost.
BOOL CTestView::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_VIEW_PRETRANSLATE)
        return CView::PreTranslateMessage(pMsg);
    g_log.push_back(m_name + ":pretranslate");
    return TRUE;
}

void CTestView::OnDraw(CDC* pDC) {
    CRect client;
    GetClientRect(&client);
    pDC->FillSolidRect(&client, RGB(200, 200, 255));
    pDC->SetBkMode(TRANSPARENT);
    pDC->TextOut(8, 8, m_name.c_str());
}

IMPLEMENT_DYNCREATE(CTestScrollView, CScrollView)

void CTestScrollView::OnInitialUpdate() {
    CScrollView::OnInitialUpdate();
    // In MM_TEXT one unit is one pixel. OnDraw fills the same 100 x 1000 area, so the two sizes
    // should change together.
    SetScrollSizes(MM_TEXT, CSize(100, 1000));
}

void CTestScrollView::OnDraw(CDC* pDC) {
    pDC->FillSolidRect(0, 0, 100, 1000, RGB(255, 255, 255));
}

IMPLEMENT_DYNCREATE(CTestFormView, CFormView)

MESSAGE_MAP(CTestFormView, CFormView){
    On::Control<&CTestFormView::OnSendButton>(BN_CLICKED, IDC_SEND_BUTTON),
};

// ----- Frame ------------------------------------------------------------------------------------

IMPLEMENT_DYNCREATE(CTestFrame, CFrameWnd)

MESSAGE_MAP(CTestFrame, CFrameWnd){
    // The width and quality controls sit on the dialog bar, yet their handlers are here: these
    // entries work only if the bar's notifications reach the frame.
    On::Create<&CTestFrame::OnCreate>(),
    On::Command<&CTestFrame::OnFrameOnly>(ID_FRAME_ONLY),
    On::Command<&CTestFrame::OnDocAndFrame>(ID_DOC_AND_FRAME),
    On::Control<&CTestFrame::OnWidthClicked>(BN_CLICKED, IDC_WIDTH_CHECK),
    On::Control<&CTestFrame::OnWidthChanged>(EN_CHANGE, IDC_WIDTH_EDIT),
    On::Notify<&CTestFrame::OnQualityDelta>(UDN_DELTAPOS, IDC_QUALITY_SPIN),
    On::UpdateCommandUI<&CTestFrame::OnUpdateFiles>(ID_INDICATOR_FILES),
    On::Message<&CTestFrame::OnApplySettings>(WM_USER + 3),
};

BOOL CTestFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // Without this style the frame does not add the document's title to its caption.
    cs.style &= ~FWS_ADDTOTITLE;
    cs.x = 10;
    cs.y = 10;
    // A fixed start size gives the layout tests a known frame; some of them return to 760 x 560
    // themselves.
    cs.cx = 760;
    cs.cy = 560;
    return TRUE;
}

BOOL CTestFrame::PreTranslateMessage(MSG* pMsg) {
    if (pMsg->message != WM_FRAME_PRETRANSLATE)
        return CFrameWnd::PreTranslateMessage(pMsg);
    g_log.push_back("frame:pretranslate");
    return TRUE;
}

BOOL CTestFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
    // The template's view fills the client; a hidden two-row splitter waits beside it.
    if (!CFrameWnd::OnCreateClient(lpcs, pContext))
        return FALSE;
    // The template's view already has AFX_IDW_PANE_FIRST, the id whose window gets the client
    // area, so the splitter takes the next one. Without WS_VISIBLE it stays hidden until a caller
    // shows it and swaps the ids.
    if (!m_wndSplitter.CreateStatic(this, 2, 1, WS_CHILD, AFX_IDW_PANE_FIRST + 1))
        return FALSE;
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CTestFormView), CSize(1000, 1000),
                                  pContext) ||
        !m_wndSplitter.CreateView(1, 0, RUNTIME_CLASS(CTestView), CSize(100, 100), pContext)) {
        // Destroying the splitter also destroys a pane already made, for instance the form when
        // only the second view failed.
        m_wndSplitter.DestroyWindow();
        return FALSE;
    }
    auto* pForm = static_cast<CFormView*>(m_wndSplitter.GetPane(0, 0));
    // Replaces the 1000 given at creation with the form's design height. The minimum of 0 lets the
    // row shrink as far as needed without being hidden.
    m_wndSplitter.SetRowInfo(0, pForm->GetTotalSize().cy, 0);
    return TRUE;
}

int CTestFrame::OnCreate(LPCREATESTRUCT lpcs) {
    // The base class calls OnCreateClient, so the views exist before any bar. Answering -1 here or
    // below makes the window's creation fail.
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                               CRect(0, 0, 0, 0)) ||
        !m_wndToolBar.LoadToolBar(IDR_MAIN))
        return -1;
    // Positions count separators, so 1, 5 and 8 are skipped. The arrays are read in pairs:
    // position 4 is ID_MAILER and gets string 10006.
    const int positions[] = {0, 2, 3, 4, 6, 7, 9};
    const UINT captions[] = {10000, 10001, 10002, 10006, 10003, 10005, 10004};
    for (int i = 0; i < 7; ++i)
        m_wndToolBar.SetButtonText(positions[i], AfxLoadString(captions[i]));
    CRect first;
    // Measured only after the captions are set, because this one button's size is then given to
    // all of them.
    m_wndToolBar.GetItemRect(0, &first);
    m_wndToolBar.SetSizes(first.Size(), CSize(16, 20));
    if (!m_wndDialogBar.Create(this, IDD_BAR, CBRS_ALIGN_TOP, AFX_IDW_DIALOGBAR))
        return -1;
    if (!m_wndReBar.Create(this, RBS_BANDBORDERS,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN |
                               CBRS_ALIGN_TOP | CBRS_BORDER_BOTTOM))
        return -1;
    // The order of the calls fixes the band numbers: tool bar 0, dialog bar 1. Tests address the
    // bands by these numbers.
    m_wndReBar.AddBar(&m_wndToolBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    m_wndReBar.AddBar(&m_wndDialogBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP);
    // ID_SEPARATOR makes the stretching message pane; the other two take their width from the
    // sample string with the same id.
    static const UINT indicators[] = {ID_SEPARATOR, ID_INDICATOR_FILES, ID_INDICATOR_TOTALSIZE};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 3))
        return -1;
    // CBRS_FLYBY shows a button's prompt in the status bar while the mouse is over it. The old
    // style is kept by adding to it.
    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    return 0;
}

// A result of 0 lets the spin control go on with the change; any other value would stop it.
void CTestFrame::OnQualityDelta(NMHDR* pNMHDR, LRESULT* pResult) {
    auto* ud = reinterpret_cast<NMUPDOWN*>(pNMHDR);
    g_log.push_back("frame:quality delta " + std::to_string(ud->iDelta));
    *pResult = 0;
}

void CTestFrame::OnUpdateFiles(CCmdUI* pCmdUI) {
    char text[64];
    // The leading tab centres the text in its pane. Without a document the count shows as -1.
    std::snprintf(text, sizeof text, "\t添付ファイル数 %d", Doc() ? Doc()->m_items : -1);
    pCmdUI->SetText(text);
}

LRESULT CTestFrame::OnApplySettings(WPARAM, LPARAM) {
    g_log.push_back("frame:apply settings");
    return 0;
}

// ----- Resources --------------------------------------------------------------------------------

namespace {

// In the command strings the part before the newline is the status bar prompt and the part after
// it the tool tip. The indicator strings are width samples, with as many digits as the pane should
// hold.
const STRINGRESOURCE kStrings[] = {
    {IDR_MAIN, "Quillsnap\n\nQuillsnap\n\n\nQuillsnap.Document\nQuillsnap.Document"},
    {AFX_IDS_APP_TITLE, "Quillsnap"},
    {AFX_IDS_IDLEMESSAGE, "レディ"},
    {ID_FILE_NEW, "新規にメールを作成します。(Ctrl+N)\n新規メール(Ctrl+N)"},
    {ID_SEND, "メールを送信します。(添付ファイルが無いときは有効になりません)\nメール送信(Ctrl+M)"},
    {ID_ADDRESS_BOOK, "アドレス帳を表示します。(Ctrl+B)\nアドレス帳を表示(Ctrl+B)"},
    {ID_MAILER, "メーラーを起動します。\nメーラーの起動(Ctrl+E)"},
    {ID_MY_COMPUTER, "マイコンピュータを開きます。\nマイコンピュータを開く"},
    {ID_LAST_FOLDER, "最後に使用したフォルダを開きます。\n最後に使用したフォルダを開く"},
    {ID_SETTINGS, "動作設定を行います。\n設定"},
    {ID_INDICATOR_FILES, "\t添付ファイル数 9999"},
    {ID_INDICATOR_TOTALSIZE, "\t合計サイズ 99999 KBytes"},
    {10000, "新規作成"},
    {10001, "メール送信"},
    {10002, "アドレス帳"},
    {10003, "ﾏｲｺﾝﾋﾟｭｰﾀ"},
    {10004, "設　定"},
    {10005, "最後のﾌｫﾙﾀﾞ"},
    {10006, "ﾒｰﾗｰ起動"},
};

// The tree is written flat: a popup is followed by its items, and MF_END marks the last entry of a
// level. The mail popup carries it as the last on the top level, ID_APP_EXIT as the last in the
// file menu.
const MENURESOURCEITEM kMenu[] = {
    {MF_POPUP, 0, "ファイル(&F)"},
    {MF_STRING, ID_FILE_NEW, "新規作成(&N)\tCtrl+N"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_STRING, ID_VIEW_ONLY, "ビュー"},
    {MF_STRING, ID_DOC_ONLY, "ドキュメント"},
    {MF_STRING, ID_NOBODY, "どこにもない"},
    {MF_SEPARATOR, 0, nullptr},
    {MF_END, ID_APP_EXIT, "アプリケーションの終了(&X)"},
    {MF_POPUP | MF_END, 0, "メール(&M)"},
    {MF_STRING, ID_SEND, "メール送信(&M)\tCtrl+M"},
    {MF_STRING, ID_ADDRESS_BOOK, "アドレス帳(&B)...\tCtrl+B"},
    {MF_END, ID_MAILER, "メーラーを起動する(&E)...\tCtrl+E"},
};

// 0 stands for a separator. The seven real ids use the strip's images in order, and the caption
// positions in OnCreate depend on these places.
const WORD kToolBarItems[] = {ID_FILE_NEW, 0,          ID_SEND,        ID_ADDRESS_BOOK,
                              ID_MAILER,   0,          ID_MY_COMPUTER, ID_LAST_FOLDER,
                              0,           ID_SETTINGS};
const TOOLBARRESOURCE kToolBar = {16, 20, IDR_MAIN, kToolBarItems, 10};

// UDS_AUTOBUDDY picks the control just before the spin control as its partner, so the quality edit
// has to stay directly ahead of it.
const DLGITEMTEMPLATE kBarItems[] = {
    {BS_AUTOCHECKBOX | WS_TABSTOP, 0, 8, 3, 22, 11, IDC_WIDTH_CHECK, "Button", "幅", nullptr},
    {ES_NUMBER | ES_CENTER | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 30, 2, 35, 13,
     IDC_WIDTH_EDIT, "Edit", "", nullptr},
    {SS_LEFT, 0, 65, 4, 19, 9, 1007, "Static", "ドット", nullptr},
    {ES_READONLY | ES_CENTER | WS_BORDER, 0, 200, 2, 26, 12, IDC_QUALITY_EDIT, "Edit", "", nullptr},
    {UDS_AUTOBUDDY | UDS_ALIGNRIGHT | UDS_SETBUDDYINT | UDS_NOTHOUSANDS | UDS_ARROWKEYS, 0, 229, 1,
     11, 14, IDC_QUALITY_SPIN, UPDOWN_CLASS, "", nullptr},
};
// The 5 is the number of entries in kBarItems and must change with them.
const DLGTEMPLATE kBar = {WS_CHILD | DS_CONTROL | DS_SETFONT,
                          0,
                          5,
                          0,
                          0,
                          330,
                          16,
                          nullptr,
                          nullptr,
                          "",
                          9,
                          0,
                          0,
                          0,
                          "MS UI Gothic",
                          kBarItems};

const DLGITEMTEMPLATE kFormItems[] = {
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 418, 4, 50, 44, IDC_SEND_BUTTON, "Button", "メール送信",
     nullptr},
    {SS_LEFT, 0, 20, 52, 178, 18, 1031, "Static", "宛先、件名、本文をここで入力しない場合は",
     nullptr},
};
// The 469 x 71 dialog units become the form's design size, from which the frame takes the upper
// row's ideal height.
const DLGTEMPLATE kForm = {WS_CHILD | DS_CONTROL | DS_SETFONT,
                           0,
                           2,
                           0,
                           0,
                           469,
                           71,
                           nullptr,
                           nullptr,
                           "",
                           8,
                           0,
                           0,
                           0,
                           "MS Shell Dlg",
                           kFormItems};

const DLGITEMTEMPLATE kTestItems[] = {
    {ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, 0, 7, 7, 120, 12, IDC_TEST_EDIT, "Edit", "", nullptr},
    {BS_AUTOCHECKBOX | WS_TABSTOP, 0, 7, 24, 120, 10, IDC_TEST_CHECK, "Button", "チェック",
     nullptr},
    {BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 30, 40, 50, 14, IDOK, "Button", "OK", nullptr},
    {BS_PUSHBUTTON | WS_TABSTOP, 0, 84, 40, 50, 14, IDCANCEL, "Button", "キャンセル", nullptr},
};
// A captioned popup, unlike the two child templates above, so it can run as a dialog of its own.
const DLGTEMPLATE kTest = {DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU,
                           0,
                           4,
                           0,
                           0,
                           141,
                           60,
                           nullptr,
                           nullptr,
                           "テスト",
                           9,
                           0,
                           0,
                           0,
                           "MS UI Gothic",
                           kTestItems};

// Seven 16 x 20 images on the transparent grey: a framed square in a colour each.
HBITMAP MakeToolBarStrip() {
    const int count = 7, w = 16, h = 20;
    const DWORD colours[count] = {0x3070D0, 0xD04040, 0x40A040, 0xC08020,
                                  0x8040C0, 0x20A0A0, 0x606060};
    // All pixels start grey, so only the squares need drawing; the rest stays as the transparent
    // margin.
    std::vector<DWORD> pixels(static_cast<size_t>(w * count * h), 0xC0C0C0);
    for (int i = 0; i < count; ++i)
        for (int y = 3; y < 17; ++y)
            for (int x = 1; x < 15; ++x) {
                bool edge = y == 3 || y == 16 || x == 1 || x == 14;
                // The images lie side by side, so one row of the strip is 7 * 16 = 112 pixels.
                // Image 2 at x = 1, y = 3 is element 3 * 112 + 32 + 1 = 369.
                pixels[static_cast<size_t>(y * w * count + i * w + x)] =
                    edge ? 0x000000 : colours[i];
            }
    // CreateBitmap copies the pixels, so the vector may go away on return.
    return ::CreateBitmap(w * count, h, 1, 32, pixels.data());
}

} // namespace

void RegisterTestResources() {
    // Each test's SetUp calls this, but the tables need registering only once per process, and a
    // repeat would make another bitmap.
    static bool done = false;
    if (done)
        return;
    done = true;
    ::RegisterStringTable(kStrings, static_cast<UINT>(std::size(kStrings)));
    ::RegisterMenuResource(IDR_MAIN, kMenu, static_cast<UINT>(std::size(kMenu)));
    ::RegisterToolBarResource(IDR_MAIN, &kToolBar);
    ::RegisterBitmapHandle(IDR_MAIN, MakeToolBarStrip());
    ::RegisterDialogResource(IDD_BAR, &kBar);
    ::RegisterDialogResource(IDD_FORM, &kForm);
    ::RegisterDialogResource(IDD_TEST, &kTest);
}

} // namespace fwtest

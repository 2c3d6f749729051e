/*
 * Builds the main window and keeps its controls, the document's settings and the settings file in
 * step. The stored placement is read before the window exists, the base OnCreate then makes the
 * client windows, and the bars come last. Both client windows stay alive; swapping them exchanges
 * their control ids, so the holder of AFX_IDW_PANE_FIRST is the one shown. Control events look up
 * the settings through the document, change a field and save it, while the apply message carries
 * the settings back to the controls.
 */
#include "ui/frame/MainFrame.h"

#include "CmdUI.h"
#include "Document.h"
#include "MessageMapEntries.h"
#include "doc/QuillsnapDoc.h"
#include "res/Resource.h"
#include "settings/ProfileUtil.h"
#include "settings/SetupInfo.h"
#include "ui/common/UiMessages.h"
#include "ui/compose/MailView.h"
#include "ui/frame/FrameRules.h"
#include "ui/thumbnail/ThumbnailView.h"

namespace {

constexpr UINT kIdleMessage = AFX_IDS_IDLEMESSAGE;

// The separator makes the message pane at the left; the other two ids are those of the update
// handlers in the message map, which supply the texts.
const UINT kIndicators[] = {ID_SEPARATOR, ID_INDICATOR_FILES, ID_INDICATOR_TOTALSIZE};

// Tool bar positions and the strings of their captions.
struct ButtonCaption {
    int position;
    UINT stringId;
};
// Positions 1, 5 and 8 are left out and get no caption. The numbers must follow the order of
// buttons in the tool bar resource.
const ButtonCaption kCaptions[] = {
    {0, IDS_CAPTION_NEW},    {2, IDS_CAPTION_SEND},        {3, IDS_CAPTION_ADDRESS_BOOK},
    {4, IDS_CAPTION_MAILER}, {6, IDS_CAPTION_MY_COMPUTER}, {7, IDS_CAPTION_LAST_FOLDER},
    {9, IDS_CAPTION_SETUP},
};

// The high bit tells whether the key is down at this moment; the mask drops the other bits.
bool ControlKeyDown() {
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0;
}

} // namespace

const CRuntimeClass* CMainFrame::ComposeViewClass = RUNTIME_CLASS(CMailView);

IMPLEMENT_DYNCREATE(CMainFrame, CFrameWnd)

MESSAGE_MAP(CMainFrame, CFrameWnd){
    On::Create<&CMainFrame::OnCreate>(),
    On::Sizing<&CMainFrame::OnSizing>(),
    On::Close<&CMainFrame::OnClose>(),
    On::UpdateCommandUI<&CMainFrame::OnUpdateFileCount>(ID_INDICATOR_FILES),
    On::UpdateCommandUI<&CMainFrame::OnUpdateTotalSize>(ID_INDICATOR_TOTALSIZE),
    On::Message<&CMainFrame::OnCloseCandidates>(WM_MAINFRAME_CLOSECANDIDATES),
    On::Message<&CMainFrame::OnApplySettings>(WM_MAINFRAME_APPLYSETTINGS),
    On::Control<&CMainFrame::OnWidthClicked>(BN_CLICKED, IDC_WIDTH_CHECK),
    On::Control<&CMainFrame::OnHeightClicked>(BN_CLICKED, IDC_HEIGHT_CHECK),
    On::Control<&CMainFrame::OnOriginalClicked>(BN_CLICKED, IDC_ORIGINAL_CHECK),
    On::Control<&CMainFrame::OnWidthChanged>(EN_CHANGE, IDC_WIDTH_EDIT),
    On::Control<&CMainFrame::OnHeightChanged>(EN_CHANGE, IDC_HEIGHT_EDIT),
    On::Notify<&CMainFrame::OnQualityDeltaPos>(UDN_DELTAPOS, IDC_QUALITY_SPIN),
};

CMainFrame::~CMainFrame() = default;

BOOL CMainFrame::PreCreateWindow(CREATESTRUCT& cs) {
    if (!CFrameWnd::PreCreateWindow(cs))
        return FALSE;
    // The title is always exactly the program name.
    cs.style &= ~FWS_ADDTOTITLE;
    // Holding Ctrl at start skips the stored placement and keeps what the base class put into cs.
    // Otherwise a missing key falls back to CW_USEDEFAULT.
    if (!ControlKeyDown()) {
        cs.x = ReadProfileNumber(kSetupSection, "WindowX", CW_USEDEFAULT, IniFilePath);
        cs.y = ReadProfileNumber(kSetupSection, "WindowY", CW_USEDEFAULT, IniFilePath);
        cs.cx = ReadProfileNumber(kSetupSection, "WindowCX", CW_USEDEFAULT, IniFilePath);
        cs.cy = ReadProfileNumber(kSetupSection, "WindowCY", CW_USEDEFAULT, IniFilePath);
    }
    return TRUE;
}

BOOL CMainFrame::OnCreateClient(LPCREATESTRUCT lpcs, CCreateContext* pContext) {
    // The template's thumbnail view becomes the visible client, AFX_IDW_PANE_FIRST.
    if (!CFrameWnd::OnCreateClient(lpcs, pContext))
        return FALSE;
    // The splitter starts under the second id, so the single view remains the main client until
    // SwapClientLayout exchanges the two.
    if (!m_wndSplitter.CreateStatic(this, 2, 1, WS_CHILD | WS_VISIBLE, AFX_IDW_PANE_FIRST + 1))
        return FALSE;
    if (!m_wndSplitter.CreateView(0, 0, ComposeViewClass, CSize(1000, 1000), pContext) ||
        !m_wndSplitter.CreateView(1, 0, RUNTIME_CLASS(CThumbnailView), CSize(100, 100), pContext)) {
        // Destroying the splitter also takes down a pane that was already created in it.
        m_wndSplitter.DestroyWindow();
        return FALSE;
    }
    int height = 0;
    // The compose form's design height is the lower limit for the top row: with a design height of
    // 300, a stored 250 gives 300 and a stored 400 gives 400.
    if (IComposePane* pane = GetComposePane())
        height = pane->GetDesignSize().cy;
    if (!ControlKeyDown()) {
        const int stored = ReadProfileNumber(kSetupSection, "SplitterHeight", 0, IniFilePath);
        if (stored > height)
            height = stored;
    }
    m_wndSplitter.SetRowInfo(0, height, 0);
    // Either flag is enough to start in the splitter layout, the same test that SyncClientLayout
    // later makes on the settings object.
    if (ReadProfileNumber(kSetupSection, "ShowAddress", 0, IniFilePath) != 0 ||
        ReadProfileNumber(kSetupSection, "ShowTitle", 0, IniFilePath) != 0)
        SwapClientLayout();
    return TRUE;
}

int CMainFrame::OnCreate(LPCREATESTRUCT lpcs) {
    if (CFrameWnd::OnCreate(lpcs) == -1)
        return -1;
    // Returning -1 makes window creation fail, so the frame does not open with a bar missing.
    return CreateBars() ? 0 : -1;
}

bool CMainFrame::CreateBars() {
    if (!m_wndToolBar.CreateEx(this, TBSTYLE_FLAT, WS_CHILD | WS_VISIBLE | CBRS_ALIGN_TOP,
                               CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
        !m_wndToolBar.LoadToolBar(IDR_MAINFRAME))
        return false;
    // Captions must be set before the first button is measured below, or its size would leave no
    // room for the text.
    for (const ButtonCaption& caption : kCaptions)
        m_wndToolBar.SetButtonText(caption.position, AfxLoadString(caption.stringId));
    // The first button, with its caption, sets the size of every button.
    CRect first;
    m_wndToolBar.GetItemRect(0, &first);
    m_wndToolBar.SetSizes(first.Size(), CSize(16, 20));

    if (!m_wndResizeBar.Create(this, IDD_RESIZEBAR, CBRS_ALIGN_TOP, AFX_IDW_DIALOGBAR))
        return false;
    m_wndResizeBar.CheckDlgButton(IDC_ORIGINAL_CHECK, BST_UNCHECKED);
    // The low word is the upper limit and the high word the lower one, so this is 1 to 10, the
    // range QualityAfterDelta clamps to.
    m_wndResizeBar.SendDlgItemMessage(IDC_QUALITY_SPIN, UDM_SETRANGE, 0, MAKELONG(10, 1));

    // AddBar takes existing windows, so the tool bar and the resize bar are created before the
    // rebar that holds them.
    if (!m_wndReBar.Create(this, RBS_BANDBORDERS,
                           WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN | CBRS_TOP,
                           AFX_IDW_REBAR) ||
        !m_wndReBar.AddBar(&m_wndToolBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP) ||
        !m_wndReBar.AddBar(&m_wndResizeBar, nullptr, nullptr, RBBS_GRIPPERALWAYS | RBBS_FIXEDBMP))
        return false;

    // The count must match the number of ids in kIndicators.
    if (!m_wndStatusBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
        !m_wndStatusBar.SetIndicators(kIndicators, 3))
        return false;

    m_wndToolBar.SetBarStyle(m_wndToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY);
    return true;
}

IComposePane* CMainFrame::GetComposePane() const {
    // GetPane needs a live splitter window. Callers must expect null, here or when the pane does
    // not implement IComposePane.
    if (!m_wndSplitter.GetSafeHwnd())
        return nullptr;
    return dynamic_cast<IComposePane*>(m_wndSplitter.GetPane(0, 0));
}

bool CMainFrame::IsSplitLayoutShown() const {
    const CWnd* shown = GetDlgItem(AFX_IDW_PANE_FIRST);
    return shown != nullptr && shown->GetSafeHwnd() == m_wndSplitter.GetSafeHwnd();
}

void CMainFrame::SwapClientLayout() {
    CWnd* shown = GetDlgItem(AFX_IDW_PANE_FIRST);
    CWnd* hidden = GetDlgItem(AFX_IDW_PANE_FIRST + 1);
    if (!shown || !hidden)
        return;
    shown->ShowWindow(SW_HIDE);
    hidden->ShowWindow(SW_SHOW);
    // For a moment both windows have the same id. The pointers fetched above keep them apart; a
    // lookup by id between these two calls could find either one.
    hidden->SetDlgCtrlID(AFX_IDW_PANE_FIRST);
    shown->SetDlgCtrlID(AFX_IDW_PANE_FIRST + 1);
    // The layout has to follow the exchange, since it gives the remaining client area to the
    // window with the first pane id.
    RecalcLayout(TRUE);
    // Commands reach the document through the active view: keep one that the
    // user can see, so the document's commands stay available in either layout.
    CView* active = GetActiveView();
    // IsWindowVisible is also false when a parent is hidden, so a view inside the hidden splitter
    // counts as not visible.
    if (!active || !active->IsWindowVisible()) {
        // After the swap, "hidden" points to the window now shown: either the splitter, whose
        // lower row holds the thumbnails, or the single view itself.
        CWnd* thumbnails = IsSplitLayoutShown() ? m_wndSplitter.GetPane(1, 0) : hidden;
        if (auto* view = dynamic_cast<CView*>(thumbnails))
            SetActiveView(view, FALSE);
    }
}

void CMainFrame::SyncClientLayout() {
    CSetupInfo* settings = Settings();
    if (!settings)
        return;
    const bool wanted = settings->ShowAddress || settings->ShowTitle;
    // Swapping only on a difference makes repeated calls with the same settings harmless.
    if (wanted != IsSplitLayoutShown())
        SwapClientLayout();
}

int CMainFrame::MinimumTrackingWidth() const {
    int formWidth = 0;
    if (IComposePane* pane = GetComposePane())
        formWidth = pane->GetDesignSize().cx;
    // A form 600 wide with an edge of 2 and a border of 1 gives 600 + 4 * 3 = 612. Without a
    // compose pane only the border part remains.
    return formWidth + 4 * (GetSystemMetrics(SM_CXEDGE) + GetSystemMetrics(SM_CXBORDER));
}

void CMainFrame::OnSizing(UINT side, LPRECT rect) {
    CFrameWnd::OnSizing(side, rect);
    // The correction is written into the message's own rectangle, which the system then uses for
    // the drag.
    FrameRules::ApplyMinimumTrackingSize(side, *rect, MinimumTrackingWidth(),
                                         FrameRules::kMinimumHeight);
}

void CMainFrame::OnClose() {
    int current = 0;
    int minimum = 0;
    m_wndSplitter.GetRowInfo(0, current, minimum);
    WriteProfileNumber(kSetupSection, "SplitterHeight", current, IniFilePath);

    WINDOWPLACEMENT placement{};
    if (GetWindowPlacement(&placement)) {
        // This is the restored position even while the window is maximized or minimized, so the
        // next start gets the normal size. Left 100 and right 900 are stored as a width of 800.
        const RECT& r = placement.rcNormalPosition;
        WriteProfileNumber(kSetupSection, "WindowX", r.left, IniFilePath);
        WriteProfileNumber(kSetupSection, "WindowY", r.top, IniFilePath);
        WriteProfileNumber(kSetupSection, "WindowCX", r.right - r.left, IniFilePath);
        WriteProfileNumber(kSetupSection, "WindowCY", r.bottom - r.top, IniFilePath);
    }
    // The base call comes last because it can destroy the window, and the row height and placement
    // must be read while it exists.
    CFrameWnd::OnClose();
}

CQuillsnapDoc* CMainFrame::Document() {
    // With an active document the cast decides alone: a document of another class gives null, and
    // the fallbacks below are not tried.
    if (CDocument* doc = GetActiveDocument())
        return dynamic_cast<CQuillsnapDoc*>(doc);
    // Before a view was activated: the document of the visible thumbnail view.
    if (auto* view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST)))
        return dynamic_cast<CQuillsnapDoc*>(view->GetDocument());
    // When the splitter has the first id, the cast above fails because it is no view; the hidden
    // single view under the second id then supplies the document.
    if (auto* view = dynamic_cast<CView*>(GetDlgItem(AFX_IDW_PANE_FIRST + 1)))
        return dynamic_cast<CQuillsnapDoc*>(view->GetDocument());
    return nullptr;
}

CSetupInfo* CMainFrame::Settings() {
    CQuillsnapDoc* doc = Document();
    // The pointer leads into the document and lives no longer than it does, so handlers fetch it
    // anew for each event.
    return doc ? &doc->Settings : nullptr;
}

void CMainFrame::OnUpdateFileCount(CCmdUI* pCmdUI) {
    CQuillsnapDoc* doc = Document();
    // A disabled status bar pane draws no text, so it is enabled on every update, also when there
    // is no document and the count is 0.
    pCmdUI->Enable(TRUE);
    pCmdUI->SetText(FrameRules::FileCountText(doc ? doc->Items.GetSize() : 0));
}

void CMainFrame::OnUpdateTotalSize(CCmdUI* pCmdUI) {
    CQuillsnapDoc* doc = Document();
    pCmdUI->Enable(TRUE);
    pCmdUI->SetText(FrameRules::TotalSizeText(doc ? doc->TotalSize : 0));
}

LRESULT CMainFrame::OnCloseCandidates(WPARAM wParam, LPARAM) {
    IComposePane* pane = GetComposePane();
    // The message carries a window handle in wParam; the answer is 1 only if the compose pane
    // reports true for it.
    return pane && pane->CloseCandidateList(reinterpret_cast<HWND>(wParam)) ? 1 : 0;
}

LRESULT CMainFrame::OnApplySettings(WPARAM, LPARAM) {
    CSetupInfo* s = Settings();
    if (!s)
        return 0;
    CDialogBar& bar = m_wndResizeBar;
    // The rebar shows the band exactly while its bar is visible.
    ShowControlBar(&bar, s->ShowResizeBar ? TRUE : FALSE, FALSE);
    RecalcLayout(TRUE);

    bar.CheckDlgButton(IDC_WIDTH_CHECK, s->Width ? BST_CHECKED : BST_UNCHECKED);
    bar.CheckDlgButton(IDC_HEIGHT_CHECK, s->Height ? BST_CHECKED : BST_UNCHECKED);
    bar.CheckDlgButton(IDC_ORIGINAL_CHECK, s->OriginalImage ? BST_CHECKED : BST_UNCHECKED);
    // A chosen width or height beats a stored OriginalImage, which is cleared and saved at once
    // rather than only hidden in the box.
    if (s->Width || s->Height) {
        bar.CheckDlgButton(IDC_ORIGINAL_CHECK, BST_UNCHECKED);
        s->OriginalImage = FALSE;
        s->SaveField(&CSetupInfo::OriginalImage);
    }
    // Setting the texts raises the edits' change notifications, so the
    // smallest-value rule runs at once on the stored values.
    CString text;
    text.Format("%d", s->WidthValue);
    // Copied first because setting the width text runs OnWidthChanged, which writes to the
    // settings; the height text then shows the value from before that call.
    const int heightValue = s->HeightValue;
    bar.SetDlgItemText(IDC_WIDTH_EDIT, text);
    ::EnableWindow(::GetDlgItem(bar, IDC_WIDTH_EDIT), s->Width ? TRUE : FALSE);
    text.Format("%d", heightValue);
    bar.SetDlgItemText(IDC_HEIGHT_EDIT, text);
    ::EnableWindow(::GetDlgItem(bar, IDC_HEIGHT_EDIT), s->Height ? TRUE : FALSE);

    bar.SendDlgItemMessage(IDC_QUALITY_SPIN, UDM_SETPOS, 0, MAKELONG(s->Quality, 0));
    return 0;
}

void CMainFrame::ApplyDimensionCheck(int checkId, int editId, int otherCheckId,
                                     BOOL CSetupInfo::*field) {
    CSetupInfo* s = Settings();
    if (!s)
        return;
    CDialogBar& bar = m_wndResizeBar;
    // The member pointer selects Width or Height, so one body serves both boxes.
    s->*field = bar.IsDlgButtonChecked(checkId) == BST_CHECKED ? TRUE : FALSE;
    s->SaveField(field);
    ::EnableWindow(::GetDlgItem(bar, editId), s->*field);
    // Original is cleared while at least one box is checked. Unchecking both does not turn it on
    // again.
    if (s->*field || bar.IsDlgButtonChecked(otherCheckId) == BST_CHECKED) {
        bar.CheckDlgButton(IDC_ORIGINAL_CHECK, BST_UNCHECKED);
        s->OriginalImage = FALSE;
        s->SaveField(&CSetupInfo::OriginalImage);
    }
}

void CMainFrame::OnWidthClicked() {
    ApplyDimensionCheck(IDC_WIDTH_CHECK, IDC_WIDTH_EDIT, IDC_HEIGHT_CHECK, &CSetupInfo::Width);
}

void CMainFrame::OnHeightClicked() {
    ApplyDimensionCheck(IDC_HEIGHT_CHECK, IDC_HEIGHT_EDIT, IDC_WIDTH_CHECK, &CSetupInfo::Height);
}

void CMainFrame::OnOriginalClicked() {
    CSetupInfo* s = Settings();
    if (!s)
        return;
    CDialogBar& bar = m_wndResizeBar;
    s->OriginalImage = bar.IsDlgButtonChecked(IDC_ORIGINAL_CHECK) == BST_CHECKED ? TRUE : FALSE;
    s->SaveField(&CSetupInfo::OriginalImage);
    if (s->OriginalImage) {
        // Both boxes are cleared before either handler runs; otherwise the first handler would
        // find the other box checked and switch Original off again.
        bar.CheckDlgButton(IDC_WIDTH_CHECK, BST_UNCHECKED);
        bar.CheckDlgButton(IDC_HEIGHT_CHECK, BST_UNCHECKED);
        ::EnableWindow(::GetDlgItem(bar, IDC_WIDTH_EDIT), FALSE);
        ::EnableWindow(::GetDlgItem(bar, IDC_HEIGHT_EDIT), FALSE);
        // Changing a check box from code raises no BN_CLICKED, so the handlers are called directly
        // to save both fields as FALSE.
        OnWidthClicked();
        OnHeightClicked();
        // Both boxes are unchecked now, so the box rule leaves Original alone.
    }
}

void CMainFrame::ApplyDimensionText(int editId, int CSetupInfo::*field) {
    CSetupInfo* s = Settings();
    if (!s)
        return;
    CString text;
    m_wndResizeBar.GetDlgItemText(editId, text);
    // The edit's text is left alone while the setting is raised: typing 8, 80, 800 saves 160, 160
    // and 800.
    s->*field = FrameRules::DimensionFromText(text);
    s->SaveField(field);
}

void CMainFrame::OnWidthChanged() {
    ApplyDimensionText(IDC_WIDTH_EDIT, &CSetupInfo::WidthValue);
}

void CMainFrame::OnHeightChanged() {
    ApplyDimensionText(IDC_HEIGHT_EDIT, &CSetupInfo::HeightValue);
}

void CMainFrame::OnQualityDeltaPos(NMHDR* pNMHDR, LRESULT* pResult) {
    const auto* change = reinterpret_cast<const NMUPDOWN*>(pNMHDR);
    if (CSetupInfo* s = Settings()) {
        // iPos is the position before the change and iDelta the proposed step, so their sum is the
        // new value: 9 and 1 save 10. The zero result below lets the control carry out the step.
        s->Quality = FrameRules::QualityAfterDelta(change->iPos, change->iDelta);
        s->SaveField(&CSetupInfo::Quality);
    }
    *pResult = 0;
}

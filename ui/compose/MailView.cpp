/*
 * Runs the compose form: sets up its controls, moves text between them and the document, lays them
 * out and paints the marker over the body. Work arrives as window messages through the message map
 * or as document hints through OnUpdate. Document and settings are looked up anew each time, and
 * code that needs them does nothing when they are null. Layout stays off until OnInitialUpdate has
 * recorded the template's column positions and set m_ready. The recent lists and the last folder
 * are read in the constructor and written in the destructor, while the subject candidates are
 * loaded in Create and saved in OnDestroy.
 */
#include "ui/compose/MailView.h"

#include "CmdUI.h"
#include "Dialog.h"
#include "FrameWnd.h"
#include "MessageMapEntries.h"
#include "Profile.h"
#include "SplitterWnd.h"
#include "WinApp.h"
#include "doc/QuillsnapDoc.h"
#include "res/Resource.h"
#include "res/StringsCompose.h"
#include "settings/ProfileUtil.h"
#include "ui/common/UiMessages.h"

namespace {

constexpr const char* kNoteFileSection = "NoteFile";
constexpr const char* kSubjectHistorySection = "SubjectHistory";
constexpr const char* kSubjectSection = "Subject";
constexpr int kMaximumPath = 260;
// The limit applies when OnDestroy saves the candidates; loading passes none.
constexpr int kSubjectCandidates = 20;
// OnCtlColor uses this color for the brush and for the text background, so the letters sit on the
// same shade as the rest of the field.
constexpr COLORREF kAddressColor = RGB(220, 255, 220);

const ControlToolTip kToolTexts[] = {
    {IDC_MAIL_SEND, "メールを送信"},         {IDC_MAIL_TO_BUTTON, "宛先を選択"},
    {IDC_MAIL_CC_BUTTON, "CCを選択"},        {IDC_MAIL_BCC_BUTTON, "BCCを選択"},
    {IDC_MAIL_TO, "宛先のアドレス"},         {IDC_MAIL_CC, "CCのアドレス"},
    {IDC_MAIL_BCC, "BCCのアドレス"},         {IDC_MAIL_CLEAR, "送信アドレスを消去"},
    {IDC_MAIL_SUBJECT_BUTTON, "件名の選択"}, {IDC_MAIL_SUBJECT, "件名の入力"},
    {IDC_MAIL_BODY, "メール本文の入力"},
};

// ShowAddress shows and hides these together. LayoutControls moves only the three address fields
// and the clear button among them.
const int kAddressGroup[] = {IDC_MAIL_TO_BUTTON, IDC_MAIL_CC_BUTTON, IDC_MAIL_BCC_BUTTON,
                             IDC_MAIL_TO,        IDC_MAIL_CC,        IDC_MAIL_BCC,
                             IDC_MAIL_CLEAR,     IDC_MAIL_NOTE,      IDC_MAIL_NOTE_MARK};
// ShowTitle governs these, and each of them also gets a position from Arrange. The send button is
// in neither group, so no setting hides it.
const int kTitleGroup[] = {IDC_MAIL_SUBJECT_BUTTON, IDC_MAIL_BODY_BUTTON, IDC_MAIL_SUBJECT,
                           IDC_MAIL_BODY};

} // namespace

IMPLEMENT_DYNCREATE(CMailView, CFormView)

MESSAGE_MAP(CMailView, CFormView){
    // The range entries pass the control or command id on, and the handlers compute a list
    // position from a command id, so the command ids of a range must stay consecutive.
    On::CtlColor<&CMailView::OnCtlColor>(),
    On::Size<&CMailView::OnSize>(),
    On::Destroy<&CMailView::OnDestroy>(),
    On::Control<&CMailView::OnClearAddress>(BN_CLICKED, IDC_MAIL_CLEAR),
    On::Control<&CMailView::OnSendClicked>(BN_CLICKED, IDC_MAIL_SEND),
    On::ControlRange<&CMailView::OnHistoryButton>(BN_CLICKED, IDC_MAIL_TO_BUTTON,
                                                  IDC_MAIL_BCC_BUTTON),
    On::CommandRange<&CMailView::OnHistoryCommand>(ID_ADDRESS_HISTORY_FIRST,
                                                   ID_ADDRESS_HISTORY_LAST),
    On::Control<&CMailView::OnNoteButton>(BN_CLICKED, IDC_MAIL_BODY_BUTTON),
    On::CommandRange<&CMailView::OnNoteCommand>(ID_NOTE_FILE_FIRST, ID_NOTE_FILE_LAST),
    On::Control<&CMailView::OnSubjectButton>(BN_CLICKED, IDC_MAIL_SUBJECT_BUTTON),
    On::CommandRange<&CMailView::OnSubjectCommand>(ID_SUBJECT_FIRST, ID_SUBJECT_LAST),
    On::Control<&CMailView::OnBodyHScroll>(EN_HSCROLL, IDC_MAIL_BODY),
    On::Command<&CMailView::OnInsertSignature>(ID_INSERT_SIGNATURE),
    On::UpdateCommandUI<&CMailView::OnUpdateInsertSignature>(ID_INSERT_SIGNATURE),
    On::Command<&CMailView::OnSaveBody>(ID_SAVE_BODY),
    On::UpdateCommandUI<&CMailView::OnUpdateSaveBody>(ID_SAVE_BODY),
    On::Message<&CMailView::OnHistoryEditEnter>(WM_HISTORYEDIT_ENTER),
};

// No window exists yet, so only the brush and the stored lists are prepared here; whatever touches
// a control waits for Create.
CMailView::CMailView() : CFormView(IDD_MAILFORM) {
    RegisterComposeStrings();
    m_addressBrush.CreateSolidBrush(kAddressColor);
    ReadProfileText(kNoteFileSection, "LastPath", ProgramFolder, m_lastPath, kMaximumPath,
                    IniFilePath);
    m_noteFiles.LoadFromProfile(IniFilePath, kNoteFileSection);
    m_subjectHistory.LoadFromProfile(IniFilePath, kSubjectHistorySection);
}

// Sections and key must match those the constructor reads, or the lists and the folder are lost
// between runs.
CMailView::~CMailView() {
    m_noteFiles.SaveToProfile(IniFilePath, kNoteFileSection);
    m_subjectHistory.SaveToProfile(IniFilePath, kSubjectHistorySection);
    WriteProfileText(kNoteFileSection, "LastPath", m_lastPath, IniFilePath);
}

// Converts dialog units to pixels: a quarter of the font's base width across, an eighth of its
// height down. With base units 6 x 13, a 200 x 100 template gives 300 x 163, since MulDiv rounds
// 162.5 up. A missing template gives 0 x 0, which makes the minimum height in OnSize ineffective.
SIZE CMailView::DialogTemplateSize(UINT templateId) {
    const DLGTEMPLATE* form = FindDialogResource(templateId);
    if (!form)
        return SIZE{0, 0};
    const SIZE base =
        GetDialogFontBaseUnits(form->typeFace, form->pointSize, form->weight, form->italic);
    return SIZE{MulDiv(form->cx, base.cx, 4), MulDiv(form->cy, base.cy, 8)};
}

SIZE CMailView::GetDesignSize() const {
    return DialogTemplateSize(IDD_MAILFORM);
}

// The cast gives null both without a document and for a document of another type, so callers need
// only one test.
CQuillsnapDoc* CMailView::Doc() const {
    return dynamic_cast<CQuillsnapDoc*>(m_pDocument);
}

CSetupInfo* CMailView::Settings() const {
    CQuillsnapDoc* doc = Doc();
    return doc ? &doc->Settings : nullptr;
}

BOOL CMailView::Create(LPCTSTR lpszClassName, LPCTSTR lpszWindowName, DWORD dwStyle,
                       const RECT& rect, CWnd* pParentWnd, UINT nID, CCreateContext* pContext) {
    if (!CFormView::Create(lpszClassName, lpszWindowName, dwStyle, rect, pParentWnd, nID, pContext))
        return FALSE;
    // Subclassing needs the child windows, which exist only once the base Create has succeeded.
    m_subjectEdit.SubclassDlgItem(IDC_MAIL_SUBJECT, this);
    m_sendButton.SubclassDlgItem(IDC_MAIL_SEND, this);
    m_prompts.Create(this, kToolTexts);
    m_subjectEdit.LoadCandidates(IniFilePath, kSubjectSection);
    m_subjectEdit.SetFlags(HES_NOCASE | HES_NOTIFYENTER);
    return TRUE;
}

void CMailView::OnDestroy() {
    // WM_DESTROY reaches the form before its child windows are destroyed, so the subject edit
    // still has its window here.
    m_subjectEdit.SaveCandidates(IniFilePath, kSubjectSection, kSubjectCandidates);
    CFormView::OnDestroy();
}

void CMailView::OnInitialUpdate() {
    CFormView::OnInitialUpdate();
    ApplyNoteFont();
    // The column positions of the template, before any layout moved them.
    if (!m_ready) {
        // Recorded only on the first call: later the buttons may stand where a layout put them,
        // and the template's columns could no longer be read from them.
        m_toButtonX = ControlRect(IDC_MAIL_TO_BUTTON).left;
        m_subjectButtonX = ControlRect(IDC_MAIL_SUBJECT_BUTTON).left;
    }
    m_sendButton.EnableWindow(FALSE);
    // Must be set before the call below, because LayoutControls returns at once while it is false.
    m_ready = true;
    LayoutControls();
}

void CMailView::ApplyNoteFont() {
    CSetupInfo* s = Settings();
    if (s && s->NoteFontObject)
        SendDlgItemMessage(IDC_MAIL_BODY, WM_SETFONT, reinterpret_cast<WPARAM>(s->NoteFontObject),
                           TRUE);
}

// The document drives the form through these hints; an unknown hint changes nothing.
void CMailView::OnUpdate(CView*, LPARAM lHint, CCmdTarget*) {
    CQuillsnapDoc* doc = Doc();
    CSetupInfo* s = Settings();
    if (!doc || !s)
        return;
    switch (lHint) {
    case CQuillsnapDoc::HINT_INITIAL:
        SetDlgItemText(IDC_MAIL_TO, "");
        SetDlgItemText(IDC_MAIL_CC, "");
        SetDlgItemText(IDC_MAIL_BCC, "");
        SetDlgItemText(IDC_MAIL_SUBJECT, "");
        SetDlgItemText(IDC_MAIL_BODY, s->AutoSignature ? s->Signature.GetString() : "");
        m_sendButton.EnableWindow(FALSE);
        break;
    case CQuillsnapDoc::HINT_RECIPIENTS:
        SetDlgItemText(IDC_MAIL_TO, doc->GetRecipientText(MAPI_TO));
        SetDlgItemText(IDC_MAIL_CC, doc->GetRecipientText(MAPI_CC));
        SetDlgItemText(IDC_MAIL_BCC, doc->GetRecipientText(MAPI_BCC));
        break;
    case CQuillsnapDoc::HINT_PULL_TEXT:
        // The only hint here that writes to the document. The text goes straight into its members,
        // so they are current once the update call returns.
        GetDlgItemText(IDC_MAIL_SUBJECT, doc->Subject);
        GetDlgItemText(IDC_MAIL_BODY, doc->Body);
        break;
    case CQuillsnapDoc::HINT_ITEMS:
        // Sending is possible only while the document holds at least one item; OnInitialUpdate and
        // HINT_INITIAL start with the button disabled.
        m_sendButton.EnableWindow(doc->Items.GetSize() > 0 ? TRUE : FALSE);
        break;
    case CQuillsnapDoc::HINT_SETTINGS:
        LayoutControls();
        // A signature is put only into an empty body, so text already typed survives a change of
        // settings.
        if (s->AutoSignature && ::GetWindowTextLength(::GetDlgItem(m_hWnd, IDC_MAIL_BODY)) == 0)
            SetDlgItemText(IDC_MAIL_BODY, s->Signature);
        ApplyNoteFont();
        Invalidate(TRUE);
        break;
    case CQuillsnapDoc::HINT_SENT: {
        CString subject;
        // The subject is taken from the field, so this hint has to arrive before HINT_INITIAL
        // empties it.
        GetDlgItemText(IDC_MAIL_SUBJECT, subject);
        m_subjectHistory.AddRecent(subject);
        break;
    }
    default:
        break;
    }
}

HBRUSH CMailView::OnCtlColor(CDC* pDC, CWnd* pWnd, UINT nCtlColor) {
    const int id = pWnd ? pWnd->GetDlgCtrlID() : 0;
    if (id == IDC_MAIL_TO || id == IDC_MAIL_CC || id == IDC_MAIL_BCC) {
        pDC->SetTextColor(RGB(0, 0, 0));
        pDC->SetBkColor(kAddressColor);
        // The view keeps ownership of the brush; it is a member because Windows goes on painting
        // with it after the handler returns.
        return m_addressBrush;
    }
    return CFormView::OnCtlColor(pDC, pWnd, nCtlColor);
}

// Keeps the form at least as high as its template. With a design height of 180 and a row of 120,
// cy becomes 180 and the splitter row is raised to match.
void CMailView::OnSize(UINT nType, int cx, int cy) {
    const int designHeight = GetDesignSize().cy;
    if (cy < designHeight) {
        cy = designHeight;
        // The row snaps back to the form's height, but a larger height the
        // user chose (kept in the settings) is never replaced by the smaller one.
        if (AfxGetMainWnd() != nullptr) {
            if (auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent())) {
                // RecalcLayout can size this view again and re-enter OnSize. By then the ideal
                // height equals the design height, so this test fails and the nesting ends.
                if (splitter->GetRowIdeal(0) < designHeight) {
                    splitter->SetRowInfo(0, designHeight, 0);
                    splitter->RecalcLayout();
                }
            }
        }
    }
    CFormView::OnSize(nType, cx, cy);
    if (m_hWnd)
        LayoutControls();
}

// For a child window the normal position is in the parent's client coordinates, so the result can
// go to MoveWindow unchanged. A control that does not exist yields an empty rectangle, as the
// structure starts zeroed.
CRect CMailView::ControlRect(int id) const {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    ::GetWindowPlacement(::GetDlgItem(m_hWnd, id), &placement);
    return CRect(placement.rcNormalPosition);
}

void CMailView::MoveControl(int id, const RECT& r) {
    // A control already in place is left alone, which spares a repaint on each layout pass.
    if (ControlRect(id) != r)
        ::MoveWindow(::GetDlgItem(m_hWnd, id), r.left, r.top, r.right - r.left, r.bottom - r.top,
                     TRUE);
}

void CMailView::ShowControl(int id, bool show) {
    ::ShowWindow(::GetDlgItem(m_hWnd, id), show ? SW_SHOW : SW_HIDE);
}

// Measures the controls, lets Arrange compute the target rectangles, then applies them. WM_SIZE
// can arrive before OnInitialUpdate, when the column positions are still 0; the m_ready test stops
// that pass.
void CMailView::LayoutControls() {
    CSetupInfo* s = Settings();
    if (!m_ready || !s)
        return;
    CRect client;
    GetClientRect(&client);
    ComposeLayout::Controls now{};
    now.send = ControlRect(IDC_MAIL_SEND);
    now.subjectButton = ControlRect(IDC_MAIL_SUBJECT_BUTTON);
    now.bodyButton = ControlRect(IDC_MAIL_BODY_BUTTON);
    now.subject = ControlRect(IDC_MAIL_SUBJECT);
    now.body = ControlRect(IDC_MAIL_BODY);
    now.to = ControlRect(IDC_MAIL_TO);
    now.cc = ControlRect(IDC_MAIL_CC);
    now.bcc = ControlRect(IDC_MAIL_BCC);
    now.clear = ControlRect(IDC_MAIL_CLEAR);
    const bool showAddress = s->ShowAddress != 0;
    const bool showTitle = s->ShowTitle != 0;
    // The template's columns are passed beside the current rectangles because the current ones may
    // already come from an earlier pass.
    const ComposeLayout::Controls to = ComposeLayout::Arrange(
        now, client.Width(), client.Height(),
        ComposeLayout::Settings{showAddress, showTitle, m_toButtonX, m_subjectButtonX});

    MoveControl(IDC_MAIL_SEND, to.send);
    for (int id : kAddressGroup)
        ShowControl(id, showAddress);
    if (showAddress) {
        MoveControl(IDC_MAIL_TO, to.to);
        MoveControl(IDC_MAIL_CC, to.cc);
        MoveControl(IDC_MAIL_CLEAR, to.clear);
        MoveControl(IDC_MAIL_BCC, to.bcc);
    } else {
        // Hiding the group also empties its fields, so no address text stays in invisible
        // controls.
        SetDlgItemText(IDC_MAIL_TO, "");
        SetDlgItemText(IDC_MAIL_CC, "");
        SetDlgItemText(IDC_MAIL_BCC, "");
    }
    for (int id : kTitleGroup)
        ShowControl(id, showTitle);
    if (showTitle) {
        MoveControl(IDC_MAIL_SUBJECT_BUTTON, to.subjectButton);
        MoveControl(IDC_MAIL_BODY_BUTTON, to.bodyButton);
        MoveControl(IDC_MAIL_SUBJECT, to.subject);
        MoveControl(IDC_MAIL_BODY, to.body);
    } else {
        // With the title group hidden, HINT_PULL_TEXT copies an empty subject and body into the
        // document.
        SetDlgItemText(IDC_MAIL_SUBJECT, "");
        SetDlgItemText(IDC_MAIL_BODY, "");
    }
}

// Draws a small triangle above the body field at the column set by CharMaker. One character width
// can stand for a column only in a fixed-pitch font, so other fonts get no marker.
void CMailView::OnDraw(CDC* pDC) {
    CSetupInfo* s = Settings();
    if (!s || !s->ShowCharMaker || !ComposeLayout::IsFixedPitch(s->NoteFont.lfPitchAndFamily) ||
        !s->NoteFontObject)
        return;
    const HWND body = ::GetDlgItem(m_hWnd, IDC_MAIL_BODY);
    // Nothing to point at while the body field is hidden.
    if (!::IsWindowVisible(body))
        return;
    const CRect field = ControlRect(IDC_MAIL_BODY);
    // EM_GETMARGINS returns the left margin in the low word and the right one in the high word.
    const int margin = LOWORD(static_cast<DWORD>(::SendMessage(body, EM_GETMARGINS, 0, 0)));
    const int scroll = ::GetScrollPos(body, SB_HORZ);
    // The body's font must be selected before the width of '0' is measured, or the marker would be
    // placed by the metrics of another font.
    HGDIOBJ previous = ::SelectObject(pDC->m_hDC, s->NoteFontObject);
    int width = 0;
    ::GetCharWidth(pDC->m_hDC, '0', '0', &width);
    const int x = ComposeLayout::MarkerX(s->CharMaker, width, field.left, margin, scroll);
    if (ComposeLayout::MarkerShown(x, field.left, field.right)) {
        // The triangle points down and its tip touches the field: with x = 100 and top = 50 the
        // corners are (96, 42), (104, 42) and (100, 50).
        pDC->MoveTo(x - 4, field.top - 8);
        pDC->LineTo(x + 4, field.top - 8);
        pDC->LineTo(x, field.top);
        pDC->LineTo(x - 4, field.top - 8);
    }
    ::SelectObject(pDC->m_hDC, previous);
}

// The marker is painted on the form, not in the edit, so scrolling the edit does not redraw it;
// its strip has to be invalidated here.
void CMailView::OnBodyHScroll() {
    const RECT strip = ComposeLayout::MarkerStrip(ControlRect(IDC_MAIL_BODY));
    InvalidateRect(&strip, TRUE);
}

void CMailView::OnClearAddress() {
    if (CQuillsnapDoc* doc = Doc())
        doc->ClearRecipients();
}

void CMailView::OnSendClicked() {
    // Exactly the menu command, with its enabling rules.
    if (CWnd* main = AfxGetMainWnd())
        main->SendMessage(WM_COMMAND, MAKEWPARAM(ID_SEND_MAIL, 0), 0);
}

// Create requests this message with HES_NOTIFYENTER; the answer is to move the focus on to the
// body.
LRESULT CMailView::OnHistoryEditEnter(WPARAM, LPARAM) {
    ::SetFocus(::GetDlgItem(m_hWnd, IDC_MAIL_BODY));
    return 1;
}

// Returns true only if a visible list was hidden. When the target is the list window itself, the
// list stays open so that it can be used.
bool CMailView::CloseCandidateList(HWND target) {
    if (!m_subjectEdit.IsCandidateListVisible() || target == m_subjectEdit.GetCandidateListWindow())
        return false;
    m_subjectEdit.HideCandidates();
    return true;
}

BOOL CMailView::PreTranslateMessage(MSG* pMsg) {
    // The tooltips see the message first, because the base class may consume it.
    m_prompts.Relay(pMsg);
    return CFormView::PreTranslateMessage(pMsg);
}

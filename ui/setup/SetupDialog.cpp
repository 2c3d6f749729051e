/*
 * Edits the settings record through the dialog's controls. OnInitDialog copies the record into
 * them, the click handlers change only controls and the working font, and OnOK copies everything
 * back, saves, and posts a message to the main window. The record stays untouched until OnOK has
 * passed its folder check, so Cancel has only the font to undo. FontChanged tells who owns
 * m_workingFontObject: while it is false the object belongs to the record and must not be deleted
 * here; while it is true this dialog must delete it or hand it over.
 */
#include "ui/setup/SetupDialog.h"

#include "DataExchange.h"
#include "FontDialog.h"
#include "MessageMapEntries.h"
#include "WinApp.h"
#include "WinGdi.h"
#include "res/Resource.h"
#include "settings/SetupInfo.h"
#include "ui/common/UiMessages.h"
#include "ui/setup/BrowseForFolder.h"
#include "ui/setup/SetupRules.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {
constexpr const char* kNoFolderMessage = "イメージファイルを作成するフォルダを指定してください";

UINT CheckState(BOOL value) {
    return value ? BST_CHECKED : BST_UNCHECKED;
}
} // namespace

IMPLEMENT_DYNAMIC(CSetupDialog, CDialog)

MESSAGE_MAP(CSetupDialog, CDialog){
    // The three folder buttons share one handler, because it reads the resulting ticks instead of
    // asking which button was clicked.
    On::Control<&CSetupDialog::OnWidthClicked>(BN_CLICKED, IDC_WIDTH_CHECK),
    On::Control<&CSetupDialog::OnHeightClicked>(BN_CLICKED, IDC_HEIGHT_CHECK),
    On::Control<&CSetupDialog::OnFolderClicked>(BN_CLICKED, IDC_SETUP_FOLDER_TEMP),
    On::Control<&CSetupDialog::OnFolderClicked>(BN_CLICKED, IDC_SETUP_FOLDER_RESIZE),
    On::Control<&CSetupDialog::OnFolderClicked>(BN_CLICKED, IDC_SETUP_FOLDER_CHOSEN),
    On::Control<&CSetupDialog::OnSplitClicked>(BN_CLICKED, IDC_SETUP_SPLIT),
    On::Control<&CSetupDialog::OnMailDialogClicked>(BN_CLICKED, IDC_SETUP_MAIL_DIALOG),
    On::Control<&CSetupDialog::OnShowCharMarkerClicked>(BN_CLICKED, IDC_SETUP_SHOW_CHAR_MARKER),
    On::Control<&CSetupDialog::OnBrowse>(BN_CLICKED, IDC_SETUP_BROWSE),
    On::Control<&CSetupDialog::OnChooseFont>(BN_CLICKED, IDC_SETUP_FONT),
};

CSetupDialog::CSetupDialog(CSetupInfo& settings, CWnd* pParentWnd)
    : CDialog(IDD_SETUP, pParentWnd), m_settings(settings) {}

CSetupDialog::~CSetupDialog() {
    // OK hands the chosen font to the record and Cancel deletes it; this only
    // catches a dialog that ended neither way.
    DropOwnFont();
    // Deleted apart from the body font, since this one belongs to the dialog however it ends.
    if (m_unitFont)
        ::DeleteObject(m_unitFont);
}

// Binds the member objects to their controls and moves no values; those are copied by hand in
// OnInitDialog and OnOK.
void CSetupDialog::DoDataExchange(CDataExchange* pDX) {
    DDX_Control(pDX, IDC_WIDTH_CHECK, m_widthCheck);
    DDX_Control(pDX, IDC_WIDTH_EDIT, m_widthEdit);
    DDX_Control(pDX, IDC_HEIGHT_CHECK, m_heightCheck);
    DDX_Control(pDX, IDC_HEIGHT_EDIT, m_heightEdit);
    DDX_Control(pDX, IDC_SETUP_QUALITY, m_quality);
}

BOOL CSetupDialog::OnInitDialog() {
    // The base call runs DoDataExchange, so the control members can be used only after it.
    CDialog::OnInitDialog();
    const CSetupInfo& s = m_settings;
    CString text;

    m_quality.SetRange(1, 10);
    m_quality.SetTicFreq(1);

    m_widthCheck.SetCheck(CheckState(s.Width));
    text.Format("%d", s.WidthValue);
    m_widthEdit.SetWindowText(text);
    m_widthEdit.EnableWindow(s.Width ? TRUE : FALSE);
    m_heightCheck.SetCheck(CheckState(s.Height));
    text.Format("%d", s.HeightValue);
    m_heightEdit.SetWindowText(text);
    m_heightEdit.EnableWindow(s.Height ? TRUE : FALSE);
    FitUnitLabels();
    // Reads the two check boxes, so it has to follow the SetCheck calls above.
    UpdateUnitLabels();

    m_quality.SetPos(s.Quality);
    CheckDlgButton(IDC_SETUP_EXPAND, CheckState(s.Expand));

    // A stored rule outside 0-2 ticks none of the three.
    const int folderButtons[] = {IDC_SETUP_FOLDER_TEMP, IDC_SETUP_FOLDER_RESIZE,
                                 IDC_SETUP_FOLDER_CHOSEN};
    // The position in the array is the stored number: 0 temp, 1 resize, 2 chosen. OnOK writes the
    // same numbers back, so the order must match there.
    for (int rule = 0; rule < 3; ++rule)
        CheckDlgButton(folderButtons[rule], CheckState(s.Folder == rule));
    SetDlgItemText(IDC_SETUP_FOLDER, s.CreateFolder);
    UpdateFolderControls();

    CheckDlgButton(IDC_SETUP_SPLIT, CheckState(s.Split));
    text.Format("%d", s.SplitSize);
    SetDlgItemText(IDC_SETUP_SPLIT_SIZE, text);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SETUP_SPLIT_SIZE), s.Split ? TRUE : FALSE);

    CheckDlgButton(IDC_SETUP_MAIL_DIALOG, CheckState(s.MailDialog));
    CheckDlgButton(IDC_SETUP_NO_SUBJECT_OK, CheckState(s.NoSubjectOK));
    CheckDlgButton(IDC_SETUP_NO_NOTE_OK, CheckState(s.NoNoteOK));
    // Works from the tick of the mail dialog box, which therefore has to be set first.
    UpdateMailDialogRule();

    CheckDlgButton(IDC_SETUP_AUTO_SIGNATURE, CheckState(s.AutoSignature));
    SetDlgItemText(IDC_SETUP_SIGNATURE, s.Signature);

    CheckDlgButton(IDC_SETUP_SHOW_ADDRESS, CheckState(s.ShowAddress));
    CheckDlgButton(IDC_SETUP_SHOW_TITLE, CheckState(s.ShowTitle));
    CheckDlgButton(IDC_SETUP_SHOW_RESIZE_BAR, CheckState(s.ShowResizeBar));
    CheckDlgButton(IDC_SETUP_MAPI_ADDRESS_BOOK, CheckState(s.MapiAddressBook));

    CheckDlgButton(IDC_SETUP_SHOW_CHAR_MARKER, CheckState(s.ShowCharMaker));
    text.Format("%d", s.CharMaker);
    SetDlgItemText(IDC_SETUP_CHAR_MARKER, text);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SETUP_CHAR_MARKER), s.ShowCharMaker ? TRUE : FALSE);

    // The dialog starts by borrowing the record's font object. With the flag false, neither
    // DropOwnFont nor a first font choice will delete it.
    FontChanged = FALSE;
    m_workingFont = s.NoteFont;
    m_workingFontObject = s.NoteFontObject;
    ShowFontText();
    GiveSignatureFont(m_workingFontObject);
    return TRUE;
}

// The state comes from the control, which has already toggled when the click arrives. OnInitDialog
// enables the edits itself instead of calling this, so opening the dialog does not move the focus
// from field to field.
void CSetupDialog::FollowCheckBox(int checkId, int editId, bool focusWhenTicked) {
    const bool ticked = Ticked(checkId);
    HWND edit = ::GetDlgItem(m_hWnd, editId);
    ::EnableWindow(edit, ticked ? TRUE : FALSE);
    if (ticked && focusWhenTicked) {
        ::SetFocus(edit);
        ::SendMessage(edit, EM_SETSEL, 0, -1);
        ::SendMessage(edit, EM_SCROLLCARET, 0, 0);
    }
}

void CSetupDialog::UpdateUnitLabels() {
    const char* label = SetupRules::UnitLabel(Ticked(IDC_WIDTH_CHECK), Ticked(IDC_HEIGHT_CHECK));
    SetDlgItemText(IDC_WIDTH_UNIT, label);
    SetDlgItemText(IDC_HEIGHT_UNIT, label);
}

// Measures the longer text in ever smaller copies of the dialog font until it fits the narrower
// label. When the dialog font already fits, no font is made and the labels keep what they have.
void CSetupDialog::FitUnitLabels() {
    // The labels switch to the longer "at most" text when both sizes are
    // ticked. Where the dialog font draws it wider than the narrower label,
    // both labels get the dialog font made just small enough to hold it: they
    // keep the template's size and stay alike.
    const char* longest = SetupRules::UnitLabel(true, true);
    int room = 0;
    for (int id : {IDC_WIDTH_UNIT, IDC_HEIGHT_UNIT}) {
        RECT client{};
        ::GetClientRect(::GetDlgItem(m_hWnd, id), &client);
        // A client rectangle starts at 0, so its right edge is the width. Zero means that no label
        // has been measured yet; widths of 120 and 110 give a room of 110.
        room = room == 0 ? client.right : std::min<int>(room, client.right);
    }
    HFONT dialogFont = reinterpret_cast<HFONT>(SendMessage(WM_GETFONT));
    LOGFONT font{};
    if (room <= 0 || !dialogFont || !::GetObject(dialogFont, sizeof font, &font))
        return;
    constexpr int kSmallestHeight = 8; // pixels: still readable
    HDC screen = ::GetDC(nullptr);
    HFONT fitted = nullptr;
    for (;;) {
        // The first pass measures with the dialog font itself, later passes with the reduced copy.
        // The earlier font is selected back straight away, because a font must not be deleted
        // while a device context holds it.
        HGDIOBJ previous = ::SelectObject(screen, fitted ? fitted : dialogFont);
        SIZE extent{};
        ::GetTextExtentPoint32(screen, longest, static_cast<int>(std::strlen(longest)), &extent);
        ::SelectObject(screen, previous);
        // The size limit ends the loop even if the text is still too wide, so a very narrow label
        // cannot shrink the font towards zero.
        if (extent.cx <= room || std::abs(static_cast<int>(font.lfHeight)) <= kSmallestHeight)
            break;
        // lfHeight may be negative (character height) or positive (cell height), so the step goes
        // towards zero from either side: -12 becomes -11, and 12 becomes 11.
        font.lfHeight += font.lfHeight < 0 ? 1 : -1; // one pixel smaller
        if (fitted)
            ::DeleteObject(fitted);
        fitted = ::CreateFontIndirect(&font);
        if (!fitted)
            break;
    }
    ::ReleaseDC(nullptr, screen);
    // Null here means either that the dialog font fits or that a smaller font could not be
    // created. In both cases the labels stay with the dialog font.
    if (!fitted)
        return;
    if (m_unitFont)
        ::DeleteObject(m_unitFont);
    // Kept in a member because WM_SETFONT does not pass ownership: the labels go on drawing with
    // this object, so it has to live until the destructor.
    m_unitFont = fitted;
    for (int id : {IDC_WIDTH_UNIT, IDC_HEIGHT_UNIT})
        SendDlgItemMessage(id, WM_SETFONT, reinterpret_cast<WPARAM>(m_unitFont), TRUE);
}

// The path field and the browse button are usable only under the chosen-folder rule. The field
// keeps its text while disabled, and OnOK stores that text under any rule.
void CSetupDialog::UpdateFolderControls() {
    const BOOL chosen = TickedFlag(IDC_SETUP_FOLDER_CHOSEN);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SETUP_FOLDER), chosen);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SETUP_BROWSE), chosen);
}

void CSetupDialog::UpdateMailDialogRule() {
    // Always showing the compose window makes the two exceptions moot; they
    // keep their ticks.
    const BOOL free = Ticked(IDC_SETUP_MAIL_DIALOG) ? FALSE : TRUE;
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SETUP_NO_SUBJECT_OK), free);
    ::EnableWindow(::GetDlgItem(m_hWnd, IDC_SETUP_NO_NOTE_OK), free);
}

void CSetupDialog::OnWidthClicked() {
    FollowCheckBox(IDC_WIDTH_CHECK, IDC_WIDTH_EDIT, true);
    UpdateUnitLabels();
}

void CSetupDialog::OnHeightClicked() {
    FollowCheckBox(IDC_HEIGHT_CHECK, IDC_HEIGHT_EDIT, true);
    UpdateUnitLabels();
}

void CSetupDialog::OnFolderClicked() {
    UpdateFolderControls();
}

void CSetupDialog::OnSplitClicked() {
    FollowCheckBox(IDC_SETUP_SPLIT, IDC_SETUP_SPLIT_SIZE, true);
}

void CSetupDialog::OnMailDialogClicked() {
    UpdateMailDialogRule();
}

void CSetupDialog::OnShowCharMarkerClicked() {
    FollowCheckBox(IDC_SETUP_SHOW_CHAR_MARKER, IDC_SETUP_CHAR_MARKER, true);
}

void CSetupDialog::OnBrowse() {
    CString folder;
    GetDlgItemText(IDC_SETUP_FOLDER, folder);
    // The result can be ignored: on cancel folder still holds the field's text, so writing it back
    // changes nothing.
    BrowseForFolder(m_hWnd, folder);
    SetDlgItemText(IDC_SETUP_FOLDER, folder);
}

void CSetupDialog::OnChooseFont() {
    // The flag makes the font dialog open on m_workingFont, which is the last choice made here and
    // not necessarily the record's font.
    CFontDialog dialog(&m_workingFont, CF_SCREENFONTS | CF_INITTOLOGFONTSTRUCT, nullptr, this);
    if (dialog.DoModal() != IDOK)
        return;
    dialog.GetCurrentFont(&m_workingFont);
    HFONT chosen = ::CreateFontIndirect(&m_workingFont);
    if (!chosen)
        return;
    // Only a font made by an earlier choice may be deleted. On the first choice the old object is
    // still the record's, so previous stays null.
    HFONT previous = FontChanged ? m_workingFontObject : nullptr;
    m_workingFontObject = chosen;
    FontChanged = TRUE;
    ShowFontText();
    GiveSignatureFont(m_workingFontObject);
    // The font made by an earlier choice is no longer shown anywhere.
    if (previous)
        ::DeleteObject(previous);
}

// The point size depends on the screen's vertical resolution, which is read from a screen device
// context and released before the text is built.
void CSetupDialog::ShowFontText() {
    HDC screen = ::GetDC(nullptr);
    const int pixelsPerInch = ::GetDeviceCaps(screen, LOGPIXELSY);
    ::ReleaseDC(nullptr, screen);
    SetDlgItemText(IDC_SETUP_FONT_TEXT, SetupRules::FontText(m_workingFont, pixelsPerInch));
}

void CSetupDialog::GiveSignatureFont(HFONT font) {
    SendDlgItemMessage(IDC_SETUP_SIGNATURE, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
}

// Does nothing while the font is borrowed, so it may be called twice: after OnCancel has run it,
// the destructor's call finds the flag cleared. After OK the flag is cleared too, and the record
// keeps its new font.
void CSetupDialog::DropOwnFont() {
    if (!FontChanged)
        return;
    // The signature edit goes back to the record's font before this one goes.
    if (m_hWnd && ::IsWindow(m_hWnd))
        GiveSignatureFont(m_settings.NoteFontObject);
    ::DeleteObject(m_workingFontObject);
    m_workingFontObject = m_settings.NoteFontObject;
    m_workingFont = m_settings.NoteFont;
    FontChanged = FALSE;
}

// An empty field reads as 0, and a value too large for an int as the largest int. No other range
// check is made before the number is stored.
int CSetupDialog::NumberOf(int id) const {
    CString text;
    GetDlgItemText(id, text);
    return SetupRules::NumberFromDigits(text);
}

// Checks the folder first and returns with the dialog still open if it is missing; only then does
// it write to the record. A new check that can refuse the input belongs before the first
// assignment, or Cancel would no longer leave the record as it was.
void CSetupDialog::OnOK() {
    CString folder;
    GetDlgItemText(IDC_SETUP_FOLDER, folder);
    // The chosen-folder rule needs its folder. Without any of the three
    // ticked (a stored rule outside 0-2) that rule is what would be stored,
    // so it needs one too.
    const bool chosenRule = !Ticked(IDC_SETUP_FOLDER_TEMP) && !Ticked(IDC_SETUP_FOLDER_RESIZE);
    if (chosenRule && folder.IsEmpty()) {
        MessageBox(kNoFolderMessage, nullptr, MB_OK | MB_ICONWARNING);
        // The path field is disabled unless its rule is ticked and could not take the focus, so
        // with no rule ticked the focus goes to the first of the three buttons.
        const int focus =
            Ticked(IDC_SETUP_FOLDER_CHOSEN) ? IDC_SETUP_FOLDER : IDC_SETUP_FOLDER_TEMP;
        ::SetFocus(::GetDlgItem(m_hWnd, focus));
        return;
    }

    CSetupInfo& s = m_settings;
    s.Width = TickedFlag(IDC_WIDTH_CHECK);
    s.Height = TickedFlag(IDC_HEIGHT_CHECK);
    s.WidthValue = NumberOf(IDC_WIDTH_EDIT);
    s.HeightValue = NumberOf(IDC_HEIGHT_EDIT);
    s.Quality = m_quality.GetPos();
    s.Expand = TickedFlag(IDC_SETUP_EXPAND);
    // Anything other than the first two buttons is stored as 2, which matches chosenRule above.
    s.Folder = Ticked(IDC_SETUP_FOLDER_TEMP) ? 0 : Ticked(IDC_SETUP_FOLDER_RESIZE) ? 1 : 2;
    s.CreateFolder = SetupRules::FolderWithSeparator(folder);
    s.Split = TickedFlag(IDC_SETUP_SPLIT);
    s.MailDialog = TickedFlag(IDC_SETUP_MAIL_DIALOG);
    s.NoSubjectOK = TickedFlag(IDC_SETUP_NO_SUBJECT_OK);
    s.NoNoteOK = TickedFlag(IDC_SETUP_NO_NOTE_OK);
    s.ShowAddress = TickedFlag(IDC_SETUP_SHOW_ADDRESS);
    s.ShowTitle = TickedFlag(IDC_SETUP_SHOW_TITLE);
    s.ShowResizeBar = TickedFlag(IDC_SETUP_SHOW_RESIZE_BAR);
    s.MapiAddressBook = TickedFlag(IDC_SETUP_MAPI_ADDRESS_BOOK);
    s.AutoSignature = TickedFlag(IDC_SETUP_AUTO_SIGNATURE);
    GetDlgItemText(IDC_SETUP_SIGNATURE, s.Signature);
    s.SplitSize = NumberOf(IDC_SETUP_SPLIT_SIZE);
    s.ShowCharMaker = TickedFlag(IDC_SETUP_SHOW_CHAR_MARKER);
    s.CharMaker = NumberOf(IDC_SETUP_CHAR_MARKER);

    // The signature field already uses the new font since OnChooseFont, so the record's old object
    // can be deleted.
    if (FontChanged) {
        // The record takes the chosen font object over; this dialog no longer owns it.
        if (s.NoteFontObject)
            ::DeleteObject(s.NoteFontObject);
        s.NoteFontObject = m_workingFontObject;
        s.NoteFont = m_workingFont;
        // Without this the destructor would delete the font that the record now holds.
        FontChanged = FALSE;
    }
    s.Save();

    // Posted, not sent, so the main window handles it from its message queue and not inside this
    // call; by then the record is complete and saved.
    if (CWnd* main = AfxGetMainWnd())
        main->PostMessage(WM_MAINFRAME_APPLYSETTINGS, 0, 0);
    EndDialog(IDOK);
}

// The font is dropped before EndDialog, while the signature field still exists and can be given
// the record's font again.
void CSetupDialog::OnCancel() {
    DropOwnFont();
    EndDialog(IDCANCEL);
}

// The compose view's pop-up menus (recipient history, body templates, earlier
// subjects), the signature and the body's template files.
#include "ui/compose/MailView.h"

#include "CmdUI.h"
#include "File.h"
#include "FileDialog.h"
#include "TextCodec.h"
#include "WinApp.h"
#include "doc/QuillsnapDoc.h"
#include "res/Resource.h"
#include "settings/PathUtil.h"

#include <cstdio>
#include <string>

namespace {

// Pairs of description and pattern separated by "|", with "||" closing the list, as CFileDialog
// expects.
constexpr const char* kTextFilter = "ﾃｷｽﾄﾌｧｲﾙ (*.txt)|*.txt||";
constexpr const char* kHistoryUnreadable = "アドレス履歴ファイルが読めません。";
constexpr const char* kFileUnreadable = "指定されたファイルが読めません。";
constexpr const char* kFileUnwritable = "指定されたファイルに書き込めませんでした。";

} // namespace

// A single "&" in a menu item marks the access key and is not displayed, so "R&D" must be passed
// as "R&&D".
CString CMailView::MenuText(const CString& text) {
    CString shown = text;
    shown.Replace("&", "&&");
    return shown;
}

// Splits at LF and drops a CR before it, so files with either line end give the same text:
// "a\r\nb\n" becomes "a\r\nb". Empty input gives an empty note.
CString CMailView::NoteFromFileBytes(const std::string& bytes) {
    const std::string text = TextToUtf8(bytes);
    std::string note;
    size_t start = 0;
    bool first = true;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        const bool last = end == std::string::npos;
        if (last)
            end = text.size();
        size_t lineEnd = end;
        if (lineEnd > start && text[lineEnd - 1] == '\r')
            --lineEnd;
        // The flag, not an empty note, tells whether a line came before; otherwise a blank first
        // line would vanish. "\nx" gives "\r\nx".
        if (!first)
            note += "\r\n";
        note.append(text, start, lineEnd - start);
        first = false;
        start = last ? text.size() : end + 1;
    }
    return CString(note);
}

// Replaces the whole body on success and leaves it untouched on failure. The result tells
// OnNoteCommand whether to keep the path in the recent list.
bool CMailView::LoadNoteFile(const char* path) {
    std::string bytes;
    if (!ReadWholeFile(path, bytes)) {
        ShowMessage(kFileUnreadable, MB_ICONEXCLAMATION | MB_OK);
        return false;
    }
    SetDlgItemText(IDC_MAIL_BODY, NoteFromFileBytes(bytes));
    return true;
}

bool CMailView::SaveNoteFile(const char* path) {
    CString body;
    GetDlgItemText(IDC_MAIL_BODY, body);
    // Every line break, whether the field gave CR LF or LF, becomes CR LF.
    body.Replace("\r\n", "\n");
    // Works only after CR LF was reduced to LF above; otherwise "\r\n" would turn into "\r\r\n".
    body.Replace("\n", "\r\n");
    // Binary mode keeps the C runtime from expanding the line ends a second time.
    std::FILE* f = std::fopen(path, "wb");
    if (!f) {
        ShowMessage(kFileUnwritable, MB_ICONEXCLAMATION | MB_OK);
        return false;
    }
    const size_t length = static_cast<size_t>(body.GetLength());
    const bool written = std::fwrite(body.GetString(), 1, length, f) == length;
    // Buffered data may reach the disk only at the close, so its result counts too. fclose stands
    // first so that the file is closed even after a short write.
    if (std::fclose(f) != 0 || !written) {
        ShowMessage(kFileUnwritable, MB_ICONEXCLAMATION | MB_OK);
        return false;
    }
    return true;
}

// Takes screen coordinates. TPM_RETURNCMD makes the menu return the choice instead of posting it,
// which is why the callers send WM_COMMAND themselves.
UINT CMailView::TrackMenu(HMENU menu, int x, int y) {
    return static_cast<UINT>(::TrackPopupMenu(menu, TPM_LEFTALIGN | TPM_LEFTBUTTON | TPM_RETURNCMD,
                                              x, y, 0, m_hWnd, nullptr));
}

// On cancel path is left unchanged. The dialog opens in m_lastPath, but updating that folder is up
// to the caller.
bool CMailView::ChooseFile(bool save, CString& path) {
    const DWORD flags = save ? OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST
                             : OFN_HIDEREADONLY | OFN_FILEMUSTEXIST;
    CFileDialog dialog(save ? FALSE : TRUE, "txt", "", flags, kTextFilter, this);
    dialog.m_ofn.lpstrInitialDir = m_lastPath;
    if (dialog.DoModal() != IDOK)
        return false;
    path = dialog.GetPathName();
    return true;
}

int CMailView::ShowMessage(const char* text, UINT type) {
    return AfxMessageBox(text, type);
}

// Reads the history again on every click. If it cannot be read or is empty, the address book opens
// instead of a menu.
void CMailView::OnHistoryButton(UINT id) {
    CQuillsnapDoc* doc = Doc();
    if (!doc)
        return;
    if (!doc->History.LoadFromFile()) {
        ShowMessage(kHistoryUnreadable, MB_OK);
        doc->OpenAddressBook();
        return;
    }
    const int count = doc->History.GetCount();
    if (count == 0) {
        doc->OpenAddressBook();
        return;
    }
    // The menu command carries only a position, so the button is remembered here for
    // OnHistoryCommand to choose To, Cc or Bcc.
    m_historyButton = static_cast<int>(id);
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_ADDRESS_HISTORY_FIRST, "アドレス帳(&A)...");
    // Lists the sets from last to first: with three sets, index 2 gets the first id after the
    // address book entry. A set that is not found still gets an item, which keeps ids and indexes
    // in step.
    for (int i = count - 1, k = 1; i >= 0; --i, ++k) {
        CString text;
        if (CRecipientSet* set = doc->History.GetSet(i, false)) {
            for (const CAddressPair& pair : set->m_pairs) {
                if (!text.IsEmpty())
                    text += "; ";
                CString entry;
                entry.Format("%s<%s>", pair.m_name.GetString(), pair.m_address.GetString());
                text += entry;
            }
        }
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(ID_ADDRESS_HISTORY_FIRST + k),
                        MenuText(text));
    }
    // The control that positions the menu is found by its distance from the button's id, so
    // renumbering these resources must keep the difference of 22.
    CRect field = ControlRect(static_cast<int>(id) - 22);
    ClientToScreen(&field);
    if (const UINT chosen = TrackMenu(menu, field.left, field.top))
        SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void CMailView::OnHistoryCommand(UINT id) {
    CQuillsnapDoc* doc = Doc();
    if (!doc)
        return;
    const int k = static_cast<int>(id) - ID_ADDRESS_HISTORY_FIRST;
    if (k == 0) {
        doc->OpenAddressBook();
        return;
    }
    // Reverses the menu's numbering: with three sets, k = 1 gives index 2 and k = 3 gives index 0.
    // A k beyond the count turns negative and is ignored.
    const int index = doc->History.GetCount() - k;
    if (index < 0)
        return;
    // Any value other than the Cc or Bcc button, including the initial 0, selects To.
    const ULONG recipClass = m_historyButton == IDC_MAIL_CC_BUTTON    ? MAPI_CC
                             : m_historyButton == IDC_MAIL_BCC_BUTTON ? MAPI_BCC
                                                                      : MAPI_TO;
    doc->SetRecipientsFromHistory(recipClass, index);
}

void CMailView::OnNoteButton() {
    CMenu menu;
    menu.CreatePopupMenu();
    menu.AppendMenu(MF_STRING, ID_NOTE_FILE_FIRST, "ファイル選択(&S)...");
    // The id offset starts at 1 because 0 belongs to the file selection item; the last stored file
    // comes first.
    for (INT_PTR i = m_noteFiles.GetUpperBound(), k = 1; i >= 0; --i, ++k)
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(ID_NOTE_FILE_FIRST + k),
                        MenuText(m_noteFiles[i]));
    const CRect button = ControlRect(IDC_MAIL_BODY_BUTTON);
    POINT corner{button.left, button.bottom};
    ClientToScreen(&corner);
    if (const UINT chosen = TrackMenu(menu, corner.x, corner.y))
        SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

// Offset 0 asks for a file, higher offsets reopen a listed one. With three files, k = 1 opens
// index 2, the last one stored.
void CMailView::OnNoteCommand(UINT id) {
    const int k = static_cast<int>(id) - ID_NOTE_FILE_FIRST;
    if (k == 0) {
        CString path;
        if (!ChooseFile(false, path))
            return;
        // The folder is remembered even if the chosen file then fails to load; for a listed file
        // below it changes only after a successful load.
        m_lastPath = PathFolder(path);
        if (LoadNoteFile(path))
            m_noteFiles.AddRecent(path);
        return;
    }
    const INT_PTR index = m_noteFiles.GetSize() - k;
    if (index < 0)
        return;
    const CString path = m_noteFiles[index];
    if (!LoadNoteFile(path)) {
        // A file that can no longer be read drops out of the list, so the menu will not offer it
        // again.
        m_noteFiles.RemoveAt(index);
        return;
    }
    m_lastPath = PathFolder(path);
    m_noteFiles.MoveToEnd(index);
}

// With no earlier subjects there is nothing to list, so the click just puts the focus into the
// subject field.
void CMailView::OnSubjectButton() {
    if (m_subjectHistory.IsEmpty()) {
        m_subjectEdit.SetFocus();
        return;
    }
    CMenu menu;
    menu.CreatePopupMenu();
    // This menu has no fixed item, so offsets start at 0, unlike in the other two menus.
    for (INT_PTR i = m_subjectHistory.GetUpperBound(), k = 0; i >= 0; --i, ++k)
        menu.AppendMenu(MF_STRING, static_cast<UINT_PTR>(ID_SUBJECT_FIRST + k),
                        MenuText(m_subjectHistory[i]));
    CRect field = ControlRect(IDC_MAIL_SUBJECT);
    ClientToScreen(&field);
    if (const UINT chosen = TrackMenu(menu, field.left, field.top))
        SendMessage(WM_COMMAND, MAKEWPARAM(chosen, 0), 0);
}

void CMailView::OnSubjectCommand(UINT id) {
    // With three subjects, offset 0 gives index 2 and offset 2 gives index 0; offset 3 gives -1
    // and is rejected.
    const INT_PTR index =
        m_subjectHistory.GetSize() - 1 - (static_cast<int>(id) - ID_SUBJECT_FIRST);
    if (index < 0)
        return;
    m_subjectEdit.SetWindowText(m_subjectHistory[index]);
    m_subjectEdit.SetFocus();
    // Comes last because the move changes the order that index refers to. The subject then heads
    // the next menu.
    m_subjectHistory.MoveToEnd(index);
}

void CMailView::OnInsertSignature() {
    CSetupInfo* s = Settings();
    if (!s)
        return;
    CString body;
    GetDlgItemText(IDC_MAIL_BODY, body);
    SetDlgItemText(IDC_MAIL_BODY, body + "\r\n" + s->Signature);
    const HWND field = ::GetDlgItem(m_hWnd, IDC_MAIL_BODY);
    // Setting the text leaves the edit at its start. Scrolling by the full line count and placing
    // the caret at the end bring the new signature into view.
    const LRESULT lines = ::SendMessage(field, EM_GETLINECOUNT, 0, 0);
    ::SendMessage(field, EM_LINESCROLL, 0, lines);
    const int end = ::GetWindowTextLength(field);
    ::SendMessage(field, EM_SETSEL, static_cast<WPARAM>(end), end);
    ::SendMessage(field, EM_SCROLLCARET, 0, 0);
}

// Needs the title group visible, since the body is hidden and emptied without it, and a signature
// to insert.
void CMailView::OnUpdateInsertSignature(CCmdUI* pCmdUI) {
    CSetupInfo* s = Settings();
    pCmdUI->Enable(s && s->ShowTitle && !s->Signature.IsEmpty());
}

// Folder and recent list change only after the file was written, so a cancelled or failed save
// leaves both as they were.
void CMailView::OnSaveBody() {
    CString path;
    if (!ChooseFile(true, path))
        return;
    if (!SaveNoteFile(path))
        return;
    m_lastPath = PathFolder(path);
    m_noteFiles.AddRecent(path);
}

void CMailView::OnUpdateSaveBody(CCmdUI* pCmdUI) {
    CSetupInfo* s = Settings();
    // The length is asked from the window itself, as the document receives the body only on
    // HINT_PULL_TEXT.
    pCmdUI->Enable(s && s->ShowTitle &&
                   ::GetWindowTextLength(::GetDlgItem(m_hWnd, IDC_MAIL_BODY)) > 0);
}

// The document's mail commands: send (with or without the mail program's
// compose window, with the resized or the source files) and the address book.
#include "doc/QuillsnapDoc.h"

#include "WinUser.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"

namespace {

const char kSentStatus[] = "メールを送信しました (%d 件の添付)";

// The attachment name of a source file: the item's name with the source's own
// extension, in its own letter case (IMG[1].jpg for IMG.JPG becomes IMG[1].JPG).
// An extension longer than ".jpg" (".jpeg", ".tiff") shortens a name that
// would otherwise pass the file system's limit on a name.
CString SourceAttachmentName(const CString& name, const CString& sourcePath) {
    const CString fileName = PathFileName(sourcePath);
    const CString stem = PathWithoutExtension(fileName);
    const CString extension = fileName.Mid(stem.GetLength());
    return FitFileName(PathWithoutExtension(name), extension);
}

} // namespace

void CQuillsnapDoc::OnSendMail() {
    SendHint(HINT_PULL_TEXT);
    const bool needDialog = Settings.MailDialog || (Subject.IsEmpty() && !Settings.NoSubjectOK) ||
                            (Body.IsEmpty() && !Settings.NoNoteOK) || Mail.Recipients.IsEmpty();
    SendMail(needDialog, false);
}

void CQuillsnapDoc::OnShowComposeWindow() {
    SendHint(HINT_PULL_TEXT);
    SendMail(true, false);
}

void CQuillsnapDoc::OnSendOriginalFiles() {
    SendHint(HINT_PULL_TEXT);
    SendMail(true, true);
}

void CQuillsnapDoc::OnAddressBook() {
    OpenAddressBook();
}

void CQuillsnapDoc::SendMail(bool showDialog, bool sourceFiles) {
    Mail.Subject = Subject;
    // With the body field hidden the signature alone is the body.
    Mail.NoteText = Settings.AutoSignature && !Settings.ShowTitle ? Settings.Signature : Body;
    Mail.RemoveAllAttachments();
    for (INT_PTR i = Items.GetUpperBound(); i >= 0; --i) {
        const CPhotoItem* item = Items[i];
        if (sourceFiles)
            Mail.AddAttachment(item->Source.Path,
                               SourceAttachmentName(item->Name, item->Source.Path));
        else
            Mail.AddAttachment(item->Resized.Path, item->Name);
    }
    const ULONG result = Mail.Send(GetMainWindow(), showDialog);
    if (result == SUCCESS_SUCCESS && !showDialog) {
        // Without the compose window nothing else tells the user the mail left.
        CString text;
        text.Format(kSentStatus, static_cast<int>(Mail.Attachments.GetSize()));
        SetStatusText(text);
    } else if (result != SUCCESS_SUCCESS && result != MAPI_USER_ABORT) {
        CString text;
        text.Format("メールの送信が出来ません。\nお使いのメールソフトの設定を確認してください。\n"
                    "Error code %d",
                    static_cast<int>(result));
        ShowMessage(text, MB_ICONEXCLAMATION | MB_OK);
    }
    History.RecordMail(Mail);
    SendHint(HINT_SENT);
}

void CQuillsnapDoc::OpenAddressBook() {
    if (!Settings.MapiAddressBook) {
        OpenOwnAddressBook();
        return;
    }
    const ULONG result = Mail.ShowAddressBook(GetMainWindow());
    if (result == SUCCESS_SUCCESS) {
        SendHint(HINT_RECIPIENTS);
    } else if (result == MAPI_USER_ABORT) {
        // cancelled by the user
    } else if (result == MAPI_E_NOT_SUPPORTED) {
        if (ShowMessage(
                "このプログラムではお使いのメールソフトのアドレス帳が使用できないようです。\n"
                "このプログラムのアドレス帳を使用しますか？",
                MB_ICONQUESTION | MB_YESNO) == IDYES) {
            Settings.MapiAddressBook = 0;
            WriteProfileNumber("Setup", "MapiAddressBook", 0, IniFilePath);
            SendHint(HINT_SETTINGS);
            // The user asked for an address book: open it now rather than
            // making them press the button again.
            OpenOwnAddressBook();
        }
    } else {
        CString text;
        text.Format("アドレス帳が開けません。\nお使いのメールソフトの設定を確認してください。\n"
                    "Error code %d",
                    static_cast<int>(result));
        ShowMessage(text, MB_ICONEXCLAMATION | MB_OK);
    }
}

void CQuillsnapDoc::OpenOwnAddressBook() {
    if (RunOwnAddressBook() != 0)
        SendHint(HINT_RECIPIENTS);
}

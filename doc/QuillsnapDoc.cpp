/*
 * Carries a photo from path to list entry in two halves: BeginAdd registers the item in
 * m_preparing and makes its job, and EndAdd names it, takes the job's result and appends it to
 * Items. TotalSize is kept in step with Items, and m_busy holds off removal, new mail, resizing
 * again and saving while a pipeline runs. Commands arrive through the message map, and changes go
 * back to the views as hints.
 */
#include "doc/QuillsnapDoc.h"

#include "CmdUI.h"
#include "FrameWnd.h"
#include "MessageMapEntries.h"
#include "ShellApi.h"
#include "WinApp.h"
#include "WinUser.h"
#include "doc/AddressBookWindow.h"
#include "photo/PhotoDialogs.h"
#include "photo/PhotoJob.h"
#include "res/Resource.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"

#include <memory>

namespace {

const char kFolderMessage[] = "フォルダを作成することが出来ません。\n%s";
const char kSizeMessage[] = "添付ファイルの合計サイズが %d KBytes になりました。";
const char kNewMailQuestion[] = "現在のデータを消去して、新しいメールを作成します。";

} // namespace

// Counts a batch under way for as long as it lives.
class CBusyScope {
public:
    // A count, not a flag, lets scopes nest: AddFile called inside an adder's batch takes m_busy
    // from 1 to 2 and back to 1, and the document stays busy.
    explicit CBusyScope(CQuillsnapDoc& doc) : m_doc(doc) { ++m_doc.m_busy; }
    ~CBusyScope() { --m_doc.m_busy; }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    CQuillsnapDoc& m_doc;
};

IMPLEMENT_DYNCREATE(CQuillsnapDoc, CDocument)

MESSAGE_MAP(CQuillsnapDoc, CDocument){
    // A new command needs an entry in both groups and a case in IsCommandEnabled, whose default
    // answer is disabled.
    On::Command<&CQuillsnapDoc::OnResizeAgain>(ID_RESIZE_AGAIN),
    On::Command<&CQuillsnapDoc::OnSaveResizedFiles>(ID_SAVE_RESIZED),
    On::Command<&CQuillsnapDoc::OnOpenLastFolder>(ID_OPEN_LAST_FOLDER),
    On::Command<&CQuillsnapDoc::OnSendMail>(ID_SEND_MAIL),
    On::Command<&CQuillsnapDoc::OnShowComposeWindow>(ID_SEND_MAIL_DIALOG),
    On::Command<&CQuillsnapDoc::OnSendOriginalFiles>(ID_SEND_ORIGINAL),
    On::Command<&CQuillsnapDoc::OnAddressBook>(ID_ADDRESS_BOOK),
    On::UpdateCommandUI<&CQuillsnapDoc::OnUpdateCommand>(ID_RESIZE_AGAIN),
    On::UpdateCommandUI<&CQuillsnapDoc::OnUpdateCommand>(ID_SAVE_RESIZED),
    On::UpdateCommandUI<&CQuillsnapDoc::OnUpdateCommand>(ID_OPEN_LAST_FOLDER),
    On::UpdateCommandUI<&CQuillsnapDoc::OnUpdateCommand>(ID_SEND_MAIL),
    On::UpdateCommandUI<&CQuillsnapDoc::OnUpdateCommand>(ID_SEND_MAIL_DIALOG),
    On::UpdateCommandUI<&CQuillsnapDoc::OnUpdateCommand>(ID_SEND_ORIGINAL),
    On::UpdateCommandUI<&CQuillsnapDoc::OnUpdateCommand>(ID_ADDRESS_BOOK),
};

CQuillsnapDoc::CQuillsnapDoc() {
    ReadProfileText("Setup", "LastFolder", "", LastFolder, MAX_PATH, IniFilePath);
}

CQuillsnapDoc::~CQuillsnapDoc() {
    WriteProfileText("Setup", "LastFolder", LastFolder, IniFilePath);
    DeleteAllItems();
}

// Leaves TotalSize alone, so a caller that goes on using the document must set it to 0, as
// OnNewDocument does.
void CQuillsnapDoc::DeleteAllItems() {
    for (INT_PTR i = Items.GetUpperBound(); i >= 0; --i)
        delete Items[i];
    Items.RemoveAll();
}

// Looks through m_preparing as well, so that a second drop of the same path cannot start a second
// pipeline before the first has ended.
bool CQuillsnapDoc::SourceListed(const char* path) const {
    // Paths compare as the file system does: exactly.
    for (CPhotoItem* item : Items) {
        if (item->Source.Path == path)
            return true;
    }
    for (CPhotoItem* item : m_preparing) {
        if (item->Source.Path == path)
            return true;
    }
    return false;
}

bool CQuillsnapDoc::NameExists(const char* name, const CPhotoItem* except) const {
    for (CPhotoItem* item : Items) {
        if (item != except && item->Name.CompareNoCase(name) == 0)
            return true;
    }
    for (CPhotoItem* item : m_preparing) {
        if (item != except && item->Name.CompareNoCase(name) == 0)
            return true;
    }
    return false;
}

// Runs both halves and the pipeline in one call. ADD_OK with a null item means that the path was
// already listed and there is nothing to run.
int CQuillsnapDoc::AddFile(const char* path) {
    CBusyScope busy(*this);
    std::unique_ptr<CPhotoItem> item;
    std::shared_ptr<CPhotoJob> job;
    const int begun = BeginAdd(path, item, job);
    if (begun != ADD_OK || !item)
        return begun;
    // Here, on this thread, reporting to the progress window as it goes.
    job->ReportToWindow = true;
    RunPhotoJob(*job);
    return EndAdd(std::move(item), *job);
}

int CQuillsnapDoc::BeginAdd(const char* path, std::unique_ptr<CPhotoItem>& item,
                            std::shared_ptr<CPhotoJob>& job) {
    // Cleared first, so that the early returns leave both null; callers tell an already listed
    // path by that.
    item.reset();
    job.reset();
    if (SourceListed(path))
        return ADD_OK;
    // Done before anything is registered: when the folder cannot be made, m_preparing is unchanged
    // and there is nothing to undo.
    if (Settings.Folder != 0) {
        const CString folder = Settings.GetResizeFolder(path);
        if (!CreateFolderTree(folder)) {
            CString text;
            text.Format(kFolderMessage, static_cast<const char*>(folder));
            ShowMessage(text, MB_ICONEXCLAMATION | MB_OK);
            return ADD_NO_FOLDER;
        }
    }
    // Named when it joins the list (EndAdd): until then it blocks its source
    // path for other drops, not a name.
    item = std::make_unique<CPhotoItem>(path, "");
    // A bare pointer, while the caller owns the item. Every item begun here must go through EndAdd
    // or DropAdd before it is destroyed, or SourceListed and NameExists would read freed memory.
    m_preparing.Add(item.get());
    job = item->StartPrepare(Settings);
    return ADD_OK;
}

void CQuillsnapDoc::ForgetPreparing(const CPhotoItem* item) {
    for (INT_PTR i = m_preparing.GetUpperBound(); i >= 0; --i) {
        if (m_preparing[i] == item)
            m_preparing.RemoveAt(i);
    }
}

// The item is passed by value, so it is destroyed once the call is over, after its pointer has
// left m_preparing.
void CQuillsnapDoc::DropAdd(std::unique_ptr<CPhotoItem> item) {
    ForgetPreparing(item.get());
}

int CQuillsnapDoc::EndAdd(std::unique_ptr<CPhotoItem> item, CPhotoJob& job) {
    ForgetPreparing(item.get());
    // The name becomes a file name (saved copies, the mail program's copy) and
    // a mail header: FitFileName replaces control characters and shortens a
    // long stem, for each candidate, so that the numbered ones stay distinct.
    const CString base = PathWithoutExtension(PathFileName(item->Source.Path));
    CString name = FitFileName(base, ".jpg");
    CString suffix;
    // With IMG.jpg and IMG[1].jpg in the list, a further IMG.JPG from another folder finds both
    // names taken at n = 1 and becomes IMG[2].jpg at n = 2.
    for (int n = 1; NameExists(name); ++n) {
        suffix.Format("[%d].jpg", n);
        name = FitFileName(base, suffix);
    }
    item->Name = name;
    // On failure the unique_ptr deletes the item, and LastFolder, TotalSize and Items stay as they
    // were.
    if (!item->FinishPrepare(job))
        return ADD_FAILED;
    LastFolder = PathFolder(item->Source.Path);
    TotalSize += item->Resized.Size;
    // From here Items owns the object; whoever takes it out of the list must delete it.
    Items.Add(item.release());
    return ADD_OK;
}

void CQuillsnapDoc::RemoveItem(int index) {
    if (m_busy > 0 || index < 0 || index >= Items.GetSize())
        return;
    CPhotoItem* item = Items[index];
    Items.RemoveAt(index);
    // Read from the item, so this has to come before the delete.
    TotalSize -= item->Resized.Size;
    item->DeleteResizedFile();
    delete item;
    SendHint(HINT_ITEMS);
}

bool CQuillsnapDoc::IsWithinSizeLimit() const {
    if (!Settings.Split)
        return true;
    // In 64 bits: a limit of 2048 MB or more does not wrap to a negative number.
    return static_cast<long long>(TotalSize) <
           static_cast<long long>(Settings.SplitSize) * 1048576LL;
}

void CQuillsnapDoc::ShowSizeNotice() {
    CString text;
    // Bytes to KBytes, rounded down: 2000000 is shown as 1953.
    text.Format(kSizeMessage, TotalSize / 1024);
    ShowMessage(text, MB_ICONINFORMATION | MB_OK);
}

void CQuillsnapDoc::ClearRecipients() {
    Mail.RemoveAllRecipients();
    SendHint(HINT_RECIPIENTS);
}

void CQuillsnapDoc::SetRecipientsFromHistory(ULONG recipClass, int index) {
    // Happens before the set is looked up, so an index for which GetSet returns null leaves this
    // class without recipients.
    Mail.RemoveRecipientsOfClass(recipClass);
    // The history is normally loaded by the menu that offers its entries; when
    // it is not, it is read now, so that saving never replaces the file with
    // an empty list.
    if (History.GetCount() == 0)
        History.LoadFromFile();
    if (CRecipientSet* set = History.GetSet(index, true)) {
        for (const CAddressPair& pair : set->m_pairs)
            Mail.AddRecipient(pair.m_name, pair.m_address, recipClass);
        History.SaveToFile();
    }
    SendHint(HINT_RECIPIENTS);
}

CString CQuillsnapDoc::GetRecipientText(ULONG recipClass) const {
    CString text;
    for (CMailRecipient* recipient : Mail.Recipients) {
        if (recipient->RecipClass != recipClass)
            continue;
        // Tests the text so far, so two names give "A; B" with no separator at either end.
        if (!text.IsEmpty())
            text += "; ";
        text += recipient->Name;
    }
    return text;
}

// A body equal to the automatic signature does not count as the user's text. With AutoSignature
// off, any body that is not empty counts.
bool CQuillsnapDoc::HasDataToLose() const {
    return !Subject.IsEmpty() ||
           (!Body.IsEmpty() && (!Settings.AutoSignature || Body != Settings.Signature)) ||
           !Mail.Recipients.IsEmpty() || !Items.IsEmpty();
}

BOOL CQuillsnapDoc::OnNewDocument() {
    if (m_busy > 0 || !CDocument::OnNewDocument())
        return FALSE;
    if (GetMainWindow()) {
        // Subject and Body are only as recent as the last pull from the compose view, so this must
        // precede HasDataToLose, or text just typed could be erased without a question.
        SendHint(HINT_PULL_TEXT);
        if (HasDataToLose() && ShowMessage(kNewMailQuestion, MB_ICONQUESTION | MB_YESNO) != IDYES)
            return FALSE;
    }
    Mail.Reset();
    Subject.Empty();
    Body.Empty();
    DeleteAllItems();
    TotalSize = 0;
    return TRUE;
}

// Does not look at m_busy; OnResizeAgain and OnSaveResizedFiles test it themselves and return
// without doing anything during a batch.
bool CQuillsnapDoc::IsCommandEnabled(UINT id) const {
    switch (id) {
    case ID_RESIZE_AGAIN:
    case ID_SAVE_RESIZED:
    case ID_SEND_MAIL:
    case ID_SEND_MAIL_DIALOG:
    case ID_SEND_ORIGINAL:
        return !Items.IsEmpty();
    case ID_ADDRESS_BOOK:
        return Settings.ShowAddress != 0;
    case ID_OPEN_LAST_FOLDER:
        return !LastFolder.IsEmpty();
    default:
        return false;
    }
}

void CQuillsnapDoc::OnUpdateCommand(CCmdUI* pCmdUI) {
    pCmdUI->Enable(IsCommandEnabled(pCmdUI->m_nID));
}

void CQuillsnapDoc::OnResizeAgain() {
    if (m_busy > 0)
        return;
    if (Settings.Folder != 0) {
        // Every folder first: one that cannot be made leaves all items as they are.
        for (INT_PTR i = Items.GetUpperBound(); i >= 0; --i) {
            const CString folder = Settings.GetResizeFolder(Items[i]->Source.Path);
            if (!CreateFolderTree(folder)) {
                CString text;
                text.Format("フォルダを作成することが出来ません。\n再リサイズは行いません。\n%s",
                            static_cast<const char*>(folder));
                ShowMessage(text, MB_ICONEXCLAMATION | MB_OK);
                return;
            }
        }
    }

    CBusyScope busy(*this);
    std::unique_ptr<CProgressWindow> progress(CreateProgressWindow());
    // Rebuilt from 0, because each item gets a new resized size and those that fail must no longer
    // count.
    TotalSize = 0;
    CStringArray failed;
    // Runs downwards so that RemoveAt is harmless to the loop: removing index 3 shifts only the
    // items above it, which have been handled already.
    for (INT_PTR i = Items.GetUpperBound(); i >= 0; --i) {
        CPhotoItem* item = Items[i];
        if (progress)
            progress->StartFile(item->Source.Path);
        if (item->Prepare(Settings)) {
            TotalSize += item->Resized.Size;
        } else {
            Items.RemoveAt(i);
            // The path is taken from the item, so this must come before the delete.
            failed.Add(item->Source.Path);
            delete item;
        }
    }
    if (progress)
        progress->CloseWindow();
    SendHint(HINT_ITEMS);
    // After a cancel no load errors are listed, though items that failed have still left the list.
    if (!ProgressCancelled && !failed.IsEmpty())
        ShowLoadErrors(failed);
    if (!IsWithinSizeLimit())
        ShowSizeNotice();
}

void CQuillsnapDoc::OnSaveResizedFiles() {
    // The busy test comes first, so no chooser opens during a batch. SaveFolder keeps the choice
    // and is where the next chooser starts.
    if (m_busy > 0 || !ChooseFolder(SaveFolder))
        return;
    SetWaitCursor(true);
    // FALSE lets CopyFile overwrite a file of the same name in the chosen folder.
    for (INT_PTR i = Items.GetUpperBound(); i >= 0; --i)
        CopyFile(Items[i]->Resized.Path, PathJoin(SaveFolder, Items[i]->Name), FALSE);
    if (ShowMessage("保存が完了しました。\n保存したフォルダを開きますか？",
                    MB_ICONQUESTION | MB_YESNO) == IDYES)
        OpenFolderInShell(SaveFolder, GetMainWindow());
    SetWaitCursor(false);
}

void CQuillsnapDoc::OnOpenLastFolder() {
    OpenFolderInShell(LastFolder, nullptr);
}

// The windows of the program.

void CQuillsnapDoc::SendHint(int hint) {
    UpdateAllViews(nullptr, hint);
}

// Null while there is no main window; OnNewDocument then skips its question.
HWND CQuillsnapDoc::GetMainWindow() const {
    CWnd* main = AfxGetMainWnd();
    return main ? main->GetSafeHwnd() : nullptr;
}

int CQuillsnapDoc::ShowMessage(const char* text, UINT type) {
    return AfxMessageBox(text, type);
}

void CQuillsnapDoc::SetStatusText(const char* text) {
    // The cast gives null for a missing main window as well as for one that is not a frame, and
    // the text is then dropped.
    if (auto* frame = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        frame->SetMessageText(text);
}

namespace {

// Callback of SHBrowseForFolder; data is the lParam set in ChooseFolder, 0 for no start folder.
// The selection can be set only once the dialog reports that it is initialized, and TRUE says that
// data is a path string, not an item list.
int SelectStartFolder(HWND hwnd, UINT msg, LPARAM, LPARAM data) {
    if (msg == BFFM_INITIALIZED && data)
        SendMessage(hwnd, BFFM_SETSELECTION, TRUE, data);
    return 0;
}

} // namespace

// Changes folder only when a file system path was chosen; on cancel or failure the caller's value
// stays.
bool CQuillsnapDoc::ChooseFolder(CString& folder) {
    BROWSEINFO info{};
    char displayName[MAX_PATH] = {};
    info.hwndOwner = GetMainWindow();
    info.pszDisplayName = displayName;
    info.lpszTitle = "フォルダの選択";
    info.ulFlags = BIF_RETURNONLYFSDIRS;
    info.lpfn = SelectStartFolder;
    // Points into folder's own buffer, which must stay unchanged until the dialog has closed;
    // folder is assigned only after that.
    info.lParam = folder.IsEmpty() ? 0 : reinterpret_cast<LPARAM>(static_cast<const char*>(folder));
    LPITEMIDLIST chosen = SHBrowseForFolder(&info);
    if (!chosen)
        return false;
    char path[MAX_PATH] = {};
    const bool ok = SHGetPathFromIDList(chosen, path) != FALSE;
    // The item list belongs to the caller. It is freed whether or not a path came out of it, but
    // only after the path has been read.
    CoTaskMemFree(chosen);
    if (ok)
        folder = path;
    return ok;
}

void CQuillsnapDoc::OpenFolderInShell(const char* folder, HWND owner) {
    ShellExecute(owner, "open", folder, nullptr, nullptr, SW_SHOWNORMAL);
}

void CQuillsnapDoc::SetWaitCursor(bool wait) {
    if (wait)
        BeginWaitCursor();
    else
        EndWaitCursor();
}

// May return null, when no hook is set, so callers must test the result. The caller owns the
// window object and deletes it.
CProgressWindow* CQuillsnapDoc::CreateProgressWindow() {
    return CreateProgressWindowHook ? CreateProgressWindowHook(GetMainWindow()) : nullptr;
}

void CQuillsnapDoc::ShowLoadErrors(const CStringArray& paths) {
    if (ShowLoadErrorsHook)
        ShowLoadErrorsHook(GetMainWindow(), paths);
}

// A result other than 0 makes OpenOwnAddressBook send HINT_RECIPIENTS; the 0 returned without a
// hook leaves the views alone.
int CQuillsnapDoc::RunOwnAddressBook() {
    if (RunAddressBookHook)
        return static_cast<int>(RunAddressBookHook(GetMainWindow(), Mail));
    // No address book window in this program (a build without windows): say
    // so instead of pretending that it opened.
    ShowMessage("アドレス帳を開くことが出来ません。", MB_ICONEXCLAMATION | MB_OK);
    return 0;
}

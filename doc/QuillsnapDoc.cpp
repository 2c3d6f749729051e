#include "doc/QuillsnapDoc.h"

#include "CmdUI.h"
#include "MessageMapEntries.h"
#include "WinUser.h"
#include "doc/PhotoAdder.h"
#include "photo/PhotoJob.h"
#include "res/Resource.h"
#include "settings/PathUtil.h"
#include "settings/ProfileUtil.h"

#include <filesystem>
#include <memory>
#include <sys/stat.h>

namespace {

const char kFolderMessage[] = "フォルダを作成することが出来ません。\n%s";
const char kSizeMessage[] = "添付ファイルの合計サイズが %d KBytes になりました。";
const char kNewMailQuestion[] = "現在のデータを消去して、新しいメールを作成します。";
const char kAddingStatus[] = "イメージを作成中 %s";

// While photos are made: at most this many waiting messages are dispatched in
// a row, then the loop looks at the workers again, waiting at most this long
// for one of them, so that no message waits much longer than that.
constexpr int kMessagesPerRound = 64;
constexpr int kWaitMilliseconds = 8;
// Thumbnails and the counts in the status bar follow as photos finish, at
// most this often: a relayout repaints the views, time taken from the workers.
constexpr DWORD kRelayoutMilliseconds = 150;

CDocWindows* g_docWindows = nullptr;

bool IsFolder(const struct stat& st) {
    return S_ISDIR(st.st_mode);
}

// Every file of a drop, in the order given: the entries directly inside a
// folder (subfolders skipped), and each other path. Only a regular file is
// ever opened: a FIFO would block its reader until a writer comes, a device
// or a socket is no photo, and a path that cannot be looked at (a link that
// leads nowhere or to itself) cannot become one; such paths are refused.
void ExpandDroppedPaths(const CStringArray& paths, CStringArray& files, CStringArray& refused) {
    auto take = [&](const CString& path) {
        struct stat st {};
        if (::stat(path, &st) == 0 && S_ISREG(st.st_mode))
            files.Add(path);
        else
            refused.Add(path);
    };
    for (const CString& path : paths) {
        struct stat st {};
        if (::stat(path, &st) != 0 || !IsFolder(st)) {
            take(path);
            continue;
        }
        std::error_code error;
        std::filesystem::directory_iterator entries(
            std::string(path), std::filesystem::directory_options::skip_permission_denied, error);
        if (error)
            continue; // a folder that cannot be listed adds nothing
        for (; entries != std::filesystem::directory_iterator(); entries.increment(error)) {
            CString full;
            full.Format("%s/%s", path.GetString(), entries->path().filename().c_str());
            struct stat entry {};
            if (::stat(full, &entry) == 0 && IsFolder(entry))
                continue;
            take(full);
        }
    }
}

// The bar of a batch follows the counter: photo index (0-based) of total, done
// to within (0-400), as one position on the 0-400 scale.
int BatchBarPosition(int index, int total, int within) {
    if (total <= 0)
        return 0;
    return static_cast<int>((static_cast<long long>(index) * 400 + within) / total);
}

} // namespace

void SetDocWindows(CDocWindows* windows) {
    g_docWindows = windows;
}

CDocWindows* GetDocWindows() {
    return g_docWindows;
}

// The progress of a batch made on this thread: the window's answer, and a
// close that came in the meantime stops the pipeline as Cancel does.
class CDocProgress : public CProgressReport {
public:
    CDocProgress(CQuillsnapDoc& doc, CProgressWindow* window)
        : m_doc(doc), m_window(window), m_previous(doc.m_progress) {
        m_doc.m_progress = this;
    }
    ~CDocProgress() { m_doc.m_progress = m_previous; }
    CDocProgress(const CDocProgress&) = delete;
    CDocProgress& operator=(const CDocProgress&) = delete;

    bool ReportProgress(int value) override {
        const bool goOn = m_window ? m_window->ReportProgress(value) : true;
        return goOn && !m_doc.m_closeRequested;
    }
    bool Stopped() const { return (m_window && m_window->IsCancelled()) || m_doc.m_closeRequested; }
    void StartFile(const char* path) {
        if (m_window)
            m_window->StartFile(path);
    }
    void Close() {
        if (m_window)
            m_window->CloseWindow();
    }

private:
    CQuillsnapDoc& m_doc;
    CProgressWindow* m_window;
    CDocProgress* m_previous;
};

// Counts a batch under way for as long as it lives.
class CBusyScope {
public:
    explicit CBusyScope(CQuillsnapDoc& doc) : m_doc(doc) { ++m_doc.m_busy; }
    ~CBusyScope() { --m_doc.m_busy; }
    CBusyScope(const CBusyScope&) = delete;
    CBusyScope& operator=(const CBusyScope&) = delete;

private:
    CQuillsnapDoc& m_doc;
};

IMPLEMENT_DYNCREATE(CQuillsnapDoc, CDocument)

MESSAGE_MAP(CQuillsnapDoc, CDocument){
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

CQuillsnapDoc::CQuillsnapDoc() : m_windows(g_docWindows) {
    ReadProfileText(kSetupSection, "LastFolder", "", LastFolder, MAX_PATH, IniFilePath);
}

CQuillsnapDoc::~CQuillsnapDoc() {
    WriteProfileText(kSetupSection, "LastFolder", LastFolder, IniFilePath);
    DeleteAllItems();
}

void CQuillsnapDoc::DeleteAllItems() {
    for (INT_PTR i = Items.GetUpperBound(); i >= 0; --i)
        delete Items[i];
    Items.RemoveAll();
}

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

int CQuillsnapDoc::AddFile(const char* path) {
    CBusyScope busy(*this);
    std::unique_ptr<CPhotoItem> item;
    std::shared_ptr<CPhotoJob> job;
    const int begun = BeginAdd(path, item, job);
    if (begun != ADD_OK || !item)
        return begun;
    // Here, on this thread, reporting to the progress window of the batch, if any.
    job->ReportTo = m_progress;
    RunPhotoJob(*job);
    return EndAdd(std::move(item), *job);
}

int CQuillsnapDoc::BeginAdd(const char* path, std::unique_ptr<CPhotoItem>& item,
                            std::shared_ptr<CPhotoJob>& job) {
    item.reset();
    job.reset();
    if (SourceListed(path))
        return ADD_OK;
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

void CQuillsnapDoc::DropAdd(std::unique_ptr<CPhotoItem> item) {
    ForgetPreparing(item.get());
}

int CQuillsnapDoc::EndAdd(std::unique_ptr<CPhotoItem> item, CPhotoJob& job) {
    ForgetPreparing(item.get());
    // The name becomes a file name (saved copies, the mail program's copy) and
    // a mail header: FitFileName replaces control characters and shortens a
    // long stem, for each candidate, so that the numbered ones stay distinct.
    const CString base = PathWithoutExtension(PathFileName(item->Source.Path));
    item->Name = FirstFreeNumberedName(base, ".jpg",
                                       [this](const CString& name) { return NameExists(name); });
    if (!item->FinishPrepare(job))
        return ADD_FAILED;
    LastFolder = PathFolder(item->Source.Path);
    TotalSize += item->Resized.Size;
    Items.Add(item.release());
    return ADD_OK;
}

void CQuillsnapDoc::AddPaths(const CStringArray& paths) {
    if (m_busy > 0) {
        // Photos are being made (their progress window lets messages through):
        // these wait for them.
        for (const CString& path : paths)
            m_waitingPaths.Add(path);
        return;
    }
    {
        CBusyScope busy(*this);
        AddBatch(paths);
    }
    AfterBatch();
}

void CQuillsnapDoc::AfterBatch() {
    if (m_busy > 0)
        return;
    if (m_closeRequested) {
        m_closeRequested = false;
        m_waitingPaths.RemoveAll();
        if (m_windows)
            m_windows->RequestClose();
        return;
    }
    if (!m_waitingPaths.IsEmpty()) {
        const CStringArray paths = m_waitingPaths;
        m_waitingPaths.RemoveAll();
        AddPaths(paths);
    }
}

void CQuillsnapDoc::AddBatch(const CStringArray& paths) {
    CStringArray files;
    CStringArray failed;
    ExpandDroppedPaths(paths, files, failed);
    std::unique_ptr<CProgressWindow> progress;
    if (m_windows)
        progress = m_windows->CreateProgressWindow();
    bool cancelled = false;
    {
        // The pipelines run on the adder's workers; this loop queues the files
        // a little ahead of them, takes the finished photos in the order given,
        // and in between keeps the windows answering.
        CPhotoAdder adder(*this, AddThreads);
        const int total = static_cast<int>(files.GetSize());
        const int ahead = 2 * adder.WorkerCount();
        int queued = 0;
        int taken = 0;
        int shown = -1;
        bool stop = false;
        DWORD lastRelayout = GetTickCount();
        while (true) {
            if (m_closeRequested || (progress && progress->IsCancelled())) {
                // The photo being made fails and none after it is taken, even
                // one a worker has already finished ahead of it.
                cancelled = true;
                adder.Cancel();
                break;
            }
            while (!stop && queued < total && adder.Pending() < ahead) {
                if (adder.Add(files[queued]) == ADD_NO_FOLDER)
                    stop = true;
                else
                    ++queued;
            }
            CString path;
            int result = ADD_OK;
            bool added = false;
            while (adder.TakeNext(path, result)) {
                ++taken;
                added = true;
                if (result == ADD_FAILED)
                    failed.Add(path);
            }
            if (added) {
                const DWORD now = GetTickCount();
                if (now - lastRelayout >= kRelayoutMilliseconds) {
                    lastRelayout = now;
                    SendHint(HINT_ITEMS);
                }
            }
            if (adder.Pending() == 0 && (stop || queued == total))
                break;
            if (taken != shown && taken < queued) {
                // The window follows the oldest photo still being made.
                shown = taken;
                CString status;
                status.Format(kAddingStatus, files[taken].GetString());
                SetStatusText(status);
                if (progress)
                    progress->ShowPhoto(files[taken], taken + 1, total);
            }
            if (progress) {
                // The photo shown is done once it is taken.
                const int within = shown == taken ? adder.HeadProgress() : 400;
                progress->SetBar(BatchBarPosition(shown, total, within));
                for (int i = 0; i < kMessagesPerRound && progress->DispatchOnePendingMessage();
                     ++i) {
                }
            }
            adder.Wait(kWaitMilliseconds);
        }
    }
    if (progress)
        progress->CloseWindow();
    SetStatusText(nullptr);
    SendHint(HINT_ITEMS);
    // A close that came meanwhile follows at once: no list, no notice.
    if (m_closeRequested)
        return;
    if (!cancelled && !failed.IsEmpty() && m_windows)
        m_windows->ShowLoadErrors(failed);
    if (!m_closeRequested && !IsWithinSizeLimit())
        ShowSizeNotice();
}

int CQuillsnapDoc::RotateItem(int index, int rotation) {
    if (m_busy > 0 || index < 0 || index >= Items.GetSize())
        return ROTATE_KEPT;
    CPhotoItem* item = Items[index];
    const bool within = IsWithinSizeLimit();
    const int oldSize = item->Resized.Size;
    bool ok = false;
    {
        CBusyScope busy(*this);
        std::unique_ptr<CProgressWindow> window;
        if (m_windows)
            window = m_windows->CreateProgressWindow();
        CDocProgress progress(*this, window.get());
        progress.StartFile(item->Source.Path);
        ok = item->SetRotation(Settings, rotation, &progress);
        progress.Close();
    }
    int result = ROTATE_DONE;
    if (ok) {
        TotalSize += item->Resized.Size - oldSize;
    } else if (!item->Resized.Path.IsEmpty()) {
        ShowMessage("ファイルの作成に失敗しました。", MB_OK);
        RemoveItem(index);
        result = ROTATE_REMOVED;
    } else {
        ShowMessage("オリジナルファイルを読むことができません", MB_OK);
        result = ROTATE_KEPT;
    }
    if (within && !IsWithinSizeLimit() && !m_closeRequested)
        ShowSizeNotice();
    AfterBatch();
    return result;
}

void CQuillsnapDoc::RemoveItem(int index) {
    if (m_busy > 0 || index < 0 || index >= Items.GetSize())
        return;
    CPhotoItem* item = Items[index];
    Items.RemoveAt(index);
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
    text.Format(kSizeMessage, TotalSize / 1024);
    ShowMessage(text, MB_ICONINFORMATION | MB_OK);
}

void CQuillsnapDoc::ClearRecipients() {
    Mail.RemoveAllRecipients();
    SendHint(HINT_RECIPIENTS);
}

void CQuillsnapDoc::SetRecipientsFromHistory(ULONG recipClass, int index) {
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
        if (!text.IsEmpty())
            text += "; ";
        text += recipient->Name;
    }
    return text;
}

bool CQuillsnapDoc::HasDataToLose() const {
    return !Subject.IsEmpty() ||
           (!Body.IsEmpty() && (!Settings.AutoSignature || Body != Settings.Signature)) ||
           !Mail.Recipients.IsEmpty() || !Items.IsEmpty();
}

BOOL CQuillsnapDoc::CanCloseFrame(CFrameWnd* frame) {
    if (m_busy > 0) {
        m_closeRequested = true;
        return FALSE;
    }
    return CDocument::CanCloseFrame(frame);
}

BOOL CQuillsnapDoc::OnNewDocument() {
    if (m_busy > 0 || !CDocument::OnNewDocument())
        return FALSE;
    if (GetMainWindow()) {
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

    bool stopped = false;
    CStringArray failed;
    {
        CBusyScope busy(*this);
        std::unique_ptr<CProgressWindow> window;
        if (m_windows)
            window = m_windows->CreateProgressWindow();
        CDocProgress progress(*this, window.get());
        TotalSize = 0;
        for (INT_PTR i = Items.GetUpperBound(); i >= 0; --i) {
            CPhotoItem* item = Items[i];
            progress.StartFile(item->Source.Path);
            if (item->Prepare(Settings, &progress)) {
                TotalSize += item->Resized.Size;
            } else {
                Items.RemoveAt(i);
                failed.Add(item->Source.Path);
                delete item;
            }
        }
        progress.Close();
        stopped = progress.Stopped();
    }
    SendHint(HINT_ITEMS);
    if (!m_closeRequested) {
        if (!stopped && !failed.IsEmpty() && m_windows)
            m_windows->ShowLoadErrors(failed);
        if (!m_closeRequested && !IsWithinSizeLimit())
            ShowSizeNotice();
    }
    AfterBatch();
}

void CQuillsnapDoc::OnSaveResizedFiles() {
    if (m_busy > 0 || !m_windows || !m_windows->ChooseFolder(SaveFolder))
        return;
    m_windows->SetWaitCursor(true);
    for (INT_PTR i = Items.GetUpperBound(); i >= 0; --i)
        CopyFile(Items[i]->Resized.Path, PathJoin(SaveFolder, Items[i]->Name), FALSE);
    if (ShowMessage("保存が完了しました。\n保存したフォルダを開きますか？",
                    MB_ICONQUESTION | MB_YESNO) == IDYES)
        m_windows->OpenFolderInShell(SaveFolder, GetMainWindow());
    m_windows->SetWaitCursor(false);
}

void CQuillsnapDoc::OnOpenLastFolder() {
    if (m_windows)
        m_windows->OpenFolderInShell(LastFolder, nullptr);
}

// The windows of the program.

void CQuillsnapDoc::SendHint(int hint) {
    UpdateAllViews(nullptr, hint);
}

HWND CQuillsnapDoc::GetMainWindow() const {
    return m_windows ? m_windows->GetMainWindow() : nullptr;
}

int CQuillsnapDoc::ShowMessage(const char* text, UINT type) {
    return m_windows ? m_windows->ShowMessage(text, type) : IDOK;
}

void CQuillsnapDoc::SetStatusText(const char* text) {
    if (m_windows)
        m_windows->SetStatusText(text);
}

int CQuillsnapDoc::RunOwnAddressBook() {
    const INT_PTR result = m_windows ? m_windows->RunAddressBook(Mail) : -1;
    if (result < 0) {
        // No address book window in this program (a build without windows):
        // say so instead of pretending that it opened.
        ShowMessage("アドレス帳を開くことが出来ません。", MB_ICONEXCLAMATION | MB_OK);
        return 0;
    }
    return static_cast<int>(result);
}

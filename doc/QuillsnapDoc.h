// CQuillsnapDoc: the program's single document. It owns what the user is
// putting together: the photo items, the mail with its recipients, the subject
// and body last taken from the compose view, the settings and the recipient
// history. Views change it through the operations below and are told to
// refresh with a hint number.
//
// Photos come in one way, AddPaths, whoever hands them over (a drop on a
// thumbnail view, "Open with"). The document reaches the other windows of the
// program (message boxes, the folder chooser, the shell, the status bar, the
// progress and load-error windows, the address book) only through its windows
// port (doc/DocWindows.h), so that its rules can be driven without windows.
#pragma once

#include "Collections.h"
#include "Document.h"
#include "address/AddressHistory.h"
#include "doc/DocWindows.h"
#include "mail/MapiMail.h"
#include "photo/PhotoItem.h"
#include "settings/SetupInfo.h"

#include <memory>

class CCmdUI;
class CPhotoJob;
class CDocProgress;

class CQuillsnapDoc : public CDocument {
    DECLARE_DYNCREATE(CQuillsnapDoc)
    DECLARE_MESSAGE_MAP()
public:
    // Update hints.
    enum {
        HINT_INITIAL = 0,    // a new document: clear fields, put the signature, relayout
        HINT_RECIPIENTS = 1, // the mail's recipients changed
        HINT_PULL_TEXT = 2,  // the compose view stores its subject and body into the document
        HINT_ITEMS = 3,      // the photo list changed
        HINT_SETTINGS = 4,   // the settings changed
        HINT_SENT = 5,       // a send attempt has ended
    };
    // AddFile results.
    enum { ADD_OK = 0, ADD_FAILED = 1, ADD_NO_FOLDER = 2 };
    // RotateItem results.
    enum { ROTATE_DONE = 0, ROTATE_REMOVED = 1, ROTATE_KEPT = 2 };

    CQuillsnapDoc();
    ~CQuillsnapDoc() override;
    CQuillsnapDoc(const CQuillsnapDoc&) = delete;
    CQuillsnapDoc& operator=(const CQuillsnapDoc&) = delete;

    // Adds dropped files and folders: each file, and each file directly inside
    // a folder, becomes a photo, made several at once on worker threads under
    // the progress window and taken into the list in the order given; files
    // that fail are listed afterwards and the size notice follows when the
    // total is over the limit. Anything that is neither a regular file nor a
    // folder (a FIFO, a socket, a device, a link that leads nowhere) is listed
    // without being opened. Cancel keeps only the photos already taken. Paths
    // that arrive while photos are being made wait and are added after them;
    // a close that arrives then stops the work and closes afterwards.
    void AddPaths(const CStringArray& paths);
    // One photo, on this thread. 0: added or already listed; 1: no item could
    // be made; 2: the folder for resized files cannot be created (the message
    // has been shown).
    int AddFile(const char* path);
    // Turns item index by rotation quarter turns under the progress window,
    // keeping the total, with the messages of a failure and the size notice
    // when the total crosses the limit. ROTATE_DONE (also when nothing had to
    // change), ROTATE_REMOVED (the new file could not be made: the item is
    // gone), ROTATE_KEPT (the source cannot be read, or the rotation had to be
    // refused: the item is as it was).
    int RotateItem(int index, int rotation);
    void RemoveItem(int index);
    // Attachment names compare without regard to case. An item renaming itself
    // passes itself as except, so that a change of letter case only is allowed.
    bool NameExists(const char* name, const CPhotoItem* except = nullptr) const;
    bool IsWithinSizeLimit() const;
    void ClearRecipients();
    void SetRecipientsFromHistory(ULONG recipClass, int index);
    CString GetRecipientText(ULONG recipClass) const;

    // New mail; false when the user keeps the current data.
    BOOL OnNewDocument() override;
    // Closing waits while photos are being made: the work stops, and the
    // window is asked to close again when it has.
    BOOL CanCloseFrame(CFrameWnd* frame) override;

    // The windows port this document uses (the one set with SetDocWindows
    // when it was made, null for none).
    void SetWindows(CDocWindows* windows) { m_windows = windows; }

    // Command handlers.
    void OnResizeAgain();
    void OnSaveResizedFiles();
    void OnOpenLastFolder();
    void OnSendMail();
    void OnShowComposeWindow();
    void OnSendOriginalFiles();
    void OnAddressBook();
    // Whether a command of the document is enabled now.
    bool IsCommandEnabled(UINT id) const;
    void OnUpdateCommand(CCmdUI* pCmdUI);

    void SendMail(bool showDialog, bool sourceFiles);
    void OpenAddressBook();

    // Photos being made (adding, turning, resizing again) mark a batch under
    // way, so that removing items, a new mail and another batch are refused,
    // and closing waits, until it ends. CPhotoAdder marks itself so.
    void BeginBatch() { ++m_busy; }
    void EndBatch() { --m_busy; }
    bool InBatch() const { return m_busy > 0; }

    CMapiMail Mail;
    CString Subject;
    CString Body;
    CTypedPtrArray<CPhotoItem*> Items;
    int TotalSize = 0;
    CAddressHistory History;
    CSetupInfo Settings;
    CString LastFolder;
    CString SaveFolder;

    // Worker threads of an add (0: one per core).
    int AddThreads = 0;

protected:
    // Tells the views (the framework's update with a hint number).
    virtual void SendHint(int hint);

    // The windows port, each call answering as no window would when there is none.
    HWND GetMainWindow() const;
    int ShowMessage(const char* text, UINT type);
    void SetStatusText(const char* text);
    // Runs the program's own address book over the main window; its result.
    int RunOwnAddressBook();

private:
    void OpenOwnAddressBook();
    void DeleteAllItems();
    bool HasDataToLose() const;
    void ShowSizeNotice();
    // One batch of AddPaths, with its progress window and load-error list.
    void AddBatch(const CStringArray& paths);
    // After the outermost batch: a close that waited, or paths that waited.
    void AfterBatch();
    bool SourceListed(const char* path) const;
    // AddFile in two halves around the pipeline (CPhotoAdder runs many at once).
    // BeginAdd: ADD_OK with item and job set (item in m_preparing), ADD_OK with
    // item null (the path is already listed), or ADD_NO_FOLDER.
    int BeginAdd(const char* path, std::unique_ptr<CPhotoItem>& item,
                 std::shared_ptr<CPhotoJob>& job);
    // Names the item in list order, takes the finished job's result and
    // appends the item; ADD_OK or ADD_FAILED.
    int EndAdd(std::unique_ptr<CPhotoItem> item, CPhotoJob& job);
    // Forgets an item BeginAdd made, without adding it.
    void DropAdd(std::unique_ptr<CPhotoItem> item);
    void ForgetPreparing(const CPhotoItem* item);

    // Items being prepared by AddFile, not yet in Items. While the pipeline
    // lets the progress window dispatch messages, a second drop may add more
    // files: their names and paths must not collide with these.
    CTypedPtrArray<CPhotoItem*> m_preparing;
    // Depth of batches under way (adding, re-resizing). Removing items and
    // starting a new mail are refused until it is 0, because an item being prepared
    // must not be destroyed under its own pipeline.
    int m_busy = 0;
    // A close came during a batch: the batch stops, and the close follows.
    bool m_closeRequested = false;
    // Paths handed over during a batch, added after it.
    CStringArray m_waitingPaths;
    // The progress of the batch on this thread, which AddFile reports to.
    CDocProgress* m_progress = nullptr;
    CDocWindows* m_windows = nullptr;
    friend class CBusyScope;
    friend class CDocProgress;
    friend class CPhotoAdder;
};

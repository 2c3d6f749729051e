// CQuillsnapDoc: the program's single document. It owns what the user is
// putting together: the photo items, the mail with its recipients, the subject
// and body last taken from the compose view, the settings and the recipient
// history. Views change it through the operations below and are told to
// refresh with a hint number.
//
// The document reaches the windows of the program (views, message boxes, the
// folder chooser, the shell, the progress and load-error windows) only through
// the protected virtual functions at the end, so that its rules can be driven
// without windows.
#pragma once

#include "Collections.h"
#include "Document.h"
#include "address/AddressHistory.h"
#include "mail/MapiMail.h"
#include "photo/PhotoItem.h"
#include "settings/SetupInfo.h"

#include <memory>

class CCmdUI;
class CProgressWindow;
class CPhotoJob;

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

    CQuillsnapDoc();
    ~CQuillsnapDoc() override;
    CQuillsnapDoc(const CQuillsnapDoc&) = delete;
    CQuillsnapDoc& operator=(const CQuillsnapDoc&) = delete;

    // 0: added or already listed; 1: no item could be made; 2: the folder for
    // resized files cannot be created (the message has been shown).
    int AddFile(const char* path);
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

    // A batch that runs a photo pipeline outside the document (the rotate
    // commands) marks itself, so that removing items and a new mail are refused
    // until it ends.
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

protected:
    // The windows of the program, as the document reaches them.
    virtual void SendHint(int hint);
    virtual HWND GetMainWindow() const;
    virtual int ShowMessage(const char* text, UINT type);
    // Lets the user choose a folder starting at folder; false on cancel.
    virtual bool ChooseFolder(CString& folder);
    virtual void OpenFolderInShell(const char* folder, HWND owner);
    virtual void SetWaitCursor(bool wait);
    virtual CProgressWindow* CreateProgressWindow();
    virtual void ShowLoadErrors(const CStringArray& paths);
    // Runs the program's own address book over the main window; its result.
    virtual int RunOwnAddressBook();
    // A note in the main window's status bar.
    virtual void SetStatusText(const char* text);

private:
    void OpenOwnAddressBook();
    void DeleteAllItems();
    bool HasDataToLose() const;
    void ShowSizeNotice();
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
    friend class CBusyScope;
    friend class CPhotoAdder;
};

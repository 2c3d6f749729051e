// CPhotoAdder: adds many photos to the document at once. Each photo's
// pipeline runs on a worker thread; the user-interface thread queues paths in
// the order they were dropped and takes finished photos back in that same
// order, so that the list, the attachment names and the resized files' names
// come out as adding one photo after the other would make them. Everything
// that touches the document happens in Add and TakeNext, on the caller's thread.
#pragma once

#include "CString.h"
#include "photo/PhotoWorkers.h"

#include <deque>
#include <memory>

class CQuillsnapDoc;
class CPhotoItem;

class CPhotoAdder {
public:
    // threads 0: one worker per core. The document counts a batch under way
    // (no removing, no new mail) for as long as the adder lives.
    explicit CPhotoAdder(CQuillsnapDoc& doc, int threads = 0);
    // Stops what is still running, as Cancel does.
    ~CPhotoAdder();
    CPhotoAdder(const CPhotoAdder&) = delete;
    CPhotoAdder& operator=(const CPhotoAdder&) = delete;

    // Queues path: ADD_OK (queued, or already listed), or ADD_NO_FOLDER when
    // the folder for resized files cannot be made (the message has been shown).
    int Add(const char* path);
    // When the oldest queued photo is done: takes it into the document and
    // gives its path and AddFile result (ADD_OK or ADD_FAILED). False when it
    // is not done yet or nothing is queued.
    bool TakeNext(CString& path, int& result);
    // Photos queued and not taken yet.
    int Pending() const { return static_cast<int>(m_entries.size()); }
    // Pipeline position (0-400) of the oldest queued photo.
    int HeadProgress() const;
    int WorkerCount() const { return m_workers.ThreadCount(); }
    // Waits until a photo is done or milliseconds pass.
    void Wait(int milliseconds) { m_workers.WaitForAnyDone(milliseconds); }
    // Stops every queued and running pipeline and drops every photo not taken
    // yet, also one that a worker had finished ahead of the oldest: their work
    // files are deleted (by the time the adder is gone) and the document forgets them.
    void Cancel();

private:
    struct Entry {
        CString Path;
        std::unique_ptr<CPhotoItem> Item; // null: already listed
        std::shared_ptr<CPhotoJob> Job;
    };

    CQuillsnapDoc& m_doc;
    std::deque<Entry> m_entries;
    CPhotoWorkers m_workers;
};

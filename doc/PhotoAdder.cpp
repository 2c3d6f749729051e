/*
 * Keeps a first-in, first-out queue between the document and the workers: Add begins a photo and
 * starts its job, and TakeNext finishes only the front entry, once that job's Done flag is set. A
 * later photo that is ready sooner waits its turn. The document's batch count is held from
 * constructor to destructor, and the destructor empties the queue before giving it back.
 */
#include "doc/PhotoAdder.h"

#include "doc/QuillsnapDoc.h"

CPhotoAdder::CPhotoAdder(CQuillsnapDoc& doc, int threads) : m_doc(doc), m_workers(threads) {
    m_doc.BeginBatch();
}

CPhotoAdder::~CPhotoAdder() {
    Cancel();
    m_doc.EndBatch();
}

void CPhotoAdder::Cancel() {
    m_workers.CancelAll();
    while (!m_entries.empty()) {
        Entry& entry = m_entries.front();
        if (entry.Job && !entry.Job->Done.load(std::memory_order_acquire)) {
            m_workers.WaitForAnyDone(10);
            continue;
        }
        // Out of the document's preparing list; its work file goes with the job.
        if (entry.Item)
            m_doc.DropAdd(std::move(entry.Item));
        m_entries.pop_front();
    }
}

int CPhotoAdder::Add(const char* path) {
    Entry entry;
    entry.Path = path;
    const int result = m_doc.BeginAdd(path, entry.Item, entry.Job);
    if (result != CQuillsnapDoc::ADD_OK)
        return result;
    if (entry.Job)
        m_workers.Start(entry.Job);
    // An already listed path is queued too, without a job, so that TakeNext still reports it in
    // its turn.
    m_entries.push_back(std::move(entry));
    return result;
}

bool CPhotoAdder::TakeNext(CString& path, int& result) {
    if (m_entries.empty())
        return false;
    Entry& entry = m_entries.front();
    if (entry.Job && !entry.Job->Done.load(std::memory_order_acquire))
        return false;
    path = entry.Path;
    result = entry.Item ? m_doc.EndAdd(std::move(entry.Item), *entry.Job) : CQuillsnapDoc::ADD_OK;
    m_entries.pop_front();
    return true;
}

int CPhotoAdder::HeadProgress() const {
    if (m_entries.empty() || !m_entries.front().Job)
        return 0;
    return m_entries.front().Job->Progress.load(std::memory_order_relaxed);
}

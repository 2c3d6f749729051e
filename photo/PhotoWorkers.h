// A small pool of worker threads that run photo pipeline jobs (CPhotoJob), as
// many as the machine has cores. The user-interface thread starts jobs and
// reads each job's Done flag; the workers touch nothing but the jobs.
#pragma once

#include "photo/MemoryBudget.h"
#include "photo/PhotoJob.h"

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class CPhotoWorkers {
public:
    // What the photos being prepared at once may hold (CMemoryBudget), and
    // the workers keep between the photos of a drop: two 13-megapixel
    // progressive photos decoded at 1/2 (about 63 MB each, libjpeg's
    // coefficient buffer most of it) fit side by side; with the program's own
    // memory, a drop of large photos stays under 200 MB.
    static constexpr std::size_t kPrepareBudgetBytes = std::size_t(128) << 20;

    // threads 0: one per core.
    explicit CPhotoWorkers(int threads = 0, std::size_t budgetBytes = kPrepareBudgetBytes);
    // Jobs not started yet are dropped (marked done, not run); running ones
    // are waited for.
    ~CPhotoWorkers();
    CPhotoWorkers(const CPhotoWorkers&) = delete;
    CPhotoWorkers& operator=(const CPhotoWorkers&) = delete;

    int ThreadCount() const { return static_cast<int>(m_threads.size()); }
    // Queues job; the first idle worker runs it.
    void Start(std::shared_ptr<CPhotoJob> job);
    // Asks every queued and running job to stop: queued ones are marked done
    // without running, running ones fail at their next progress report.
    void CancelAll();
    // Waits until a job finishes or milliseconds pass, whichever is first.
    void WaitForAnyDone(int milliseconds);
    // What the running jobs and the memory the workers keep hold of the budget.
    std::size_t HeldBytes() const { return m_budget.Held(); }

private:
    void Run(std::stop_token stop);

    std::mutex m_lock;
    std::condition_variable_any m_work;
    std::condition_variable m_finished;
    std::deque<std::shared_ptr<CPhotoJob>> m_queue;
    std::vector<std::shared_ptr<CPhotoJob>> m_running;
    unsigned m_doneCount = 0;
    CMemoryBudget m_budget;
    std::vector<std::jthread> m_threads;
};

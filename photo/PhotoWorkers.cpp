#include "photo/PhotoWorkers.h"

#include <algorithm>
#include <chrono>
#include <malloc.h>

namespace {
// How long a worker with no job keeps its decode memory: the jobs of one drop
// come in a burst, and memory given back between them would be faulted in
// again by the next photo.
constexpr auto kIdleBeforeTrim = std::chrono::milliseconds(250);

// The workers share one allocator pool with the rest of the program: with a
// pool per thread each worker keeps its own largest photo's blocks, spread
// over the pool's 64 MB heaps (measured: a drop of 13-megapixel progressive
// photos on two workers peaked at 232 MB with a pool per thread, 179 MB with
// one). The limit only applies to pools made after it is set, so it is set as
// the program starts, before any other thread runs.
const bool kOnePool = mallopt(M_ARENA_MAX, 1) != 0;
} // namespace

CPhotoWorkers::CPhotoWorkers(int threads, std::size_t budgetBytes) : m_budget(budgetBytes) {
    if (threads <= 0)
        threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    for (int i = 0; i < threads; ++i)
        m_threads.emplace_back([this](std::stop_token stop) { Run(stop); });
}

CPhotoWorkers::~CPhotoWorkers() {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        for (auto& job : m_queue)
            job->Done.store(true, std::memory_order_release);
        m_queue.clear();
    }
    for (auto& thread : m_threads)
        thread.request_stop();
    m_work.notify_all();
    m_threads.clear(); // joins: running jobs end first
}

void CPhotoWorkers::Start(std::shared_ptr<CPhotoJob> job) {
    job->Budget = &m_budget;
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_queue.push_back(std::move(job));
    }
    m_work.notify_one();
}

void CPhotoWorkers::CancelAll() {
    std::lock_guard<std::mutex> guard(m_lock);
    for (auto& job : m_queue) {
        job->Cancel.store(true, std::memory_order_relaxed);
        job->Done.store(true, std::memory_order_release);
    }
    m_queue.clear();
    for (auto& job : m_running)
        job->Cancel.store(true, std::memory_order_relaxed);
    ++m_doneCount;
    m_finished.notify_all();
}

void CPhotoWorkers::WaitForAnyDone(int milliseconds) {
    std::unique_lock<std::mutex> lock(m_lock);
    const unsigned seen = m_doneCount;
    m_finished.wait_for(lock, std::chrono::milliseconds(milliseconds),
                        [&] { return m_doneCount != seen; });
}

// Each worker keeps the memory its jobs freed (the allocator's pool of its
// thread) from one job to the next and counts it in the budget (kept), up to
// the largest estimate it has run; it gives it back to the system once it
// idles, when the pool ends, or when another job waits for room.
void CPhotoWorkers::Run(std::stop_token stop) {
    std::size_t kept = 0;
    const auto giveBack = [&] {
        if (kept == 0)
            return;
        m_budget.Release(kept);
        kept = 0;
        TrimFreedMemory();
    };
    std::unique_lock<std::mutex> lock(m_lock);
    while (true) {
        const auto hasWork = [&] { return !m_queue.empty(); };
        if (kept > 0 && !m_work.wait_for(lock, stop, kIdleBeforeTrim, hasWork)) {
            lock.unlock();
            giveBack();
            lock.lock();
            continue;
        }
        if (!m_work.wait(lock, stop, hasWork))
            break;
        std::shared_ptr<CPhotoJob> job = std::move(m_queue.front());
        m_queue.pop_front();
        m_running.push_back(job);
        lock.unlock();
        RunPhotoJob(*job, &kept);
        lock.lock();
        m_running.erase(std::find(m_running.begin(), m_running.end(), job));
        ++m_doneCount;
        m_finished.notify_all();
        // The last owner of a job the user-interface thread dropped cleans it
        // up: not under the lock.
        lock.unlock();
        job.reset();
        if (m_budget.HasWaiters())
            giveBack();
        lock.lock();
    }
    lock.unlock();
    giveBack();
}

#include "photo/PhotoWorkers.h"

#include <algorithm>
#include <chrono>
#include <malloc.h>

namespace {
// Jobs that held this much of the budget give their freed memory back.
constexpr std::size_t kLargeJobBytes = std::size_t(24) << 20;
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

void CPhotoWorkers::Run(std::stop_token stop) {
    std::unique_lock<std::mutex> lock(m_lock);
    while (true) {
        if (!m_work.wait(lock, stop, [&] { return !m_queue.empty(); }))
            return;
        std::shared_ptr<CPhotoJob> job = std::move(m_queue.front());
        m_queue.pop_front();
        m_running.push_back(job);
        lock.unlock();
        RunPhotoJob(*job);
        lock.lock();
        m_running.erase(std::find(m_running.begin(), m_running.end(), job));
        ++m_doneCount;
        m_finished.notify_all();
        // The last owner of a job the user-interface thread dropped cleans it
        // up: not under the lock.
        lock.unlock();
        const bool large = job->HeldBytes >= kLargeJobBytes;
        job.reset();
        // A large decode's buffers, freed, go back to the system now: the
        // allocator would otherwise keep them in this thread's own pool, on
        // top of what the other workers hold.
        if (large)
            malloc_trim(0);
        lock.lock();
    }
}

/*
 * Keeps a running sum of granted bytes under one mutex; every successful acquire must be matched
 * by a Release of the same size, or the sum drifts.
 */
#include "photo/MemoryBudget.h"

#include <chrono>
#include <malloc.h>

void TrimFreedMemory() {
#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
    malloc_trim(0);
#endif
}

bool CMemoryBudget::Acquire(std::size_t bytes, const std::atomic<bool>& cancel) {
    std::unique_lock<std::mutex> lock(m_lock);
    // The cancel flag is set without this lock: it is looked at again every
    // few milliseconds as well as on every release.
    ++m_waiters;
    // With m_bytes 100 and 60 held, a request for 40 passes and one for 50 waits; with nothing
    // held, 500 passes.
    while (m_held != 0 && m_held + bytes > m_bytes) {
        if (cancel.load(std::memory_order_relaxed)) {
            --m_waiters;
            return false;
        }
        m_released.wait_for(lock, std::chrono::milliseconds(10));
    }
    --m_waiters;
    // Cancel wins even when there is room, before m_held changes.
    if (cancel.load(std::memory_order_relaxed))
        return false;
    m_held += bytes;
    return true;
}

bool CMemoryBudget::TryAcquire(std::size_t bytes) {
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_held != 0 && m_held + bytes > m_bytes)
        return false;
    m_held += bytes;
    return true;
}

void CMemoryBudget::Release(std::size_t bytes) {
    {
        std::lock_guard<std::mutex> guard(m_lock);
        m_held -= bytes;
    }
    // Wakes all, since requests differ in size and one release may admit several.
    m_released.notify_all();
}

std::size_t CMemoryBudget::Held() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_held;
}

bool CMemoryBudget::HasWaiters() const {
    std::lock_guard<std::mutex> guard(m_lock);
    return m_waiters > 0;
}

// CMemoryBudget: caps the memory the photos being prepared side by side may
// take at once. A job asks for its estimate before it decodes and gives it
// back when it is done; a request that does not fit waits until others give
// theirs back. A request made while nothing is held always fits, however
// large, so that one photo bigger than the whole budget is still prepared.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <mutex>

class CMemoryBudget {
public:
    explicit CMemoryBudget(std::size_t bytes) : m_bytes(bytes) {}
    CMemoryBudget(const CMemoryBudget&) = delete;
    CMemoryBudget& operator=(const CMemoryBudget&) = delete;

    // Waits until bytes fit; false (nothing taken) once cancel is set.
    bool Acquire(std::size_t bytes, const std::atomic<bool>& cancel);
    // Takes bytes only if they fit now.
    bool TryAcquire(std::size_t bytes);
    void Release(std::size_t bytes);
    std::size_t Held() const;
    // True while a request waits for room.
    bool HasWaiters() const;

private:
    const std::size_t m_bytes;
    mutable std::mutex m_lock;
    std::condition_variable m_released;
    std::size_t m_held = 0;
    int m_waiters = 0;
};

// Holds a share of a budget for as long as it lives.
class CMemoryBudgetShare {
public:
    CMemoryBudgetShare() = default;
    ~CMemoryBudgetShare() {
        if (m_budget)
            m_budget->Release(m_bytes);
    }
    CMemoryBudgetShare(const CMemoryBudgetShare&) = delete;
    CMemoryBudgetShare& operator=(const CMemoryBudgetShare&) = delete;

    // False when cancelled while waiting.
    bool Take(CMemoryBudget& budget, std::size_t bytes, const std::atomic<bool>& cancel) {
        if (!budget.Acquire(bytes, cancel))
            return false;
        m_budget = &budget;
        m_bytes = bytes;
        return true;
    }

private:
    CMemoryBudget* m_budget = nullptr;
    std::size_t m_bytes = 0;
};

// Gives the allocator's free memory back to the system (malloc_trim). Under a
// sanitizer the allocator is the sanitizer's own, and the C library's trim
// would walk a pool that was never set up, so it does nothing there.
void TrimFreedMemory();

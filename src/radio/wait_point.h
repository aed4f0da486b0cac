#pragma once
// One thread waits for a condition that another makes true, blocked rather than spinning; the
// other's notify costs one atomic load while nobody waits.
#include <atomic>
#include <condition_variable>
#include <mutex>

namespace radio {

class WaitPoint {
public:
    // Returns once ready() holds; ready reads only atomics that the notifier stores before notify.
    template <typename Ready>
    void waitUntil(Ready ready) {
        if (ready()) {
            return;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_.store(true);
        while (!ready()) {
            condition_.wait(lock);
        }
        waiting_.store(false);
    }

    // As waitUntil, but gives up after `timeout`; whether ready() holds.
    template <typename Ready, typename Duration>
    bool waitFor(Ready ready, Duration timeout) {
        if (ready()) {
            return true;
        }
        std::unique_lock<std::mutex> lock(mutex_);
        waiting_.store(true);
        const bool holds = condition_.wait_for(lock, timeout, ready);
        waiting_.store(false);
        return holds;
    }

    // After storing what may make the waiter's condition true.
    void notify() {
        // What was stored is seen by a waiter that checks after this, or the waiter is seen here.
        std::atomic_thread_fence(std::memory_order_seq_cst);
        if (waiting_.load()) {
            // Taking the lock orders this after the waiter's check or inside its wait.
            const std::lock_guard<std::mutex> lock(mutex_);
            condition_.notify_one();
        }
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    std::atomic<bool> waiting_{false};
};

}  // namespace radio

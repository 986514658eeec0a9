/*
 * Runs queued tasks on a fixed set of threads, taking them in the order they were spawned. spawn,
 * work and shut_down share the queue and the stop flag under one mutex.
 */
#include "shell/async_runtime.h"

namespace vessaro::shell {

AsyncRuntime::AsyncRuntime(unsigned workers) {
    for (unsigned i = 0; i < workers; ++i) {
        m_workers.emplace_back([this] { work(); });
    }
}

AsyncRuntime::~AsyncRuntime() {
    shut_down();
}

void AsyncRuntime::spawn(std::function<void()> task) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping) {
            return;
        }
        m_tasks.push_back(std::move(task));
    }
    m_wake.notify_one();
}

void AsyncRuntime::shut_down() {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping && m_workers.empty()) {
            return;
        }
        m_stopping = true;
    }
    // All waiters must wake to see the flag. The mutex is already released, since workers need it
    // to drain the queue before they can be joined.
    m_wake.notify_all();
    for (auto& worker : m_workers) {
        if (worker.joinable()) {
            worker.join();
        }
    }
    m_workers.clear();
}

void AsyncRuntime::work() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return m_stopping || !m_tasks.empty(); });
            // Empty after the wait means stopping, so a worker leaves only once nothing is queued.
            if (m_tasks.empty()) {
                return;
            }
            task = std::move(m_tasks.front());
            m_tasks.pop_front();
        }
        // Runs unlocked, so a task may itself call spawn.
        task();
    }
}

}  // namespace vessaro::shell

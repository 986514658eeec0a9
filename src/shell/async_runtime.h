#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace vessaro::shell {

// A small pool of worker threads for tasks and blocking work that must not hold up the main
// thread or the command delivery thread.
class AsyncRuntime {
public:
    explicit AsyncRuntime(unsigned workers);
    ~AsyncRuntime();
    AsyncRuntime(const AsyncRuntime&) = delete;
    AsyncRuntime& operator=(const AsyncRuntime&) = delete;

    void spawn(std::function<void()> task);
    // Stops taking tasks, lets queued ones finish and joins the workers.
    void shut_down();

private:
    void work();

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    bool m_stopping = false;
    std::vector<std::thread> m_workers;
};

}  // namespace vessaro::shell

#pragma once

// Main-thread work and async tasks run at once on the calling thread; workers run on real
// threads, which are asked to stop and joined when the fake goes away.

#include <mutex>
#include <thread>
#include <vector>

#include "shell/threads.h"

namespace vessaro::test {

class FakeThreads final : public shell::Threads {
public:
    ~FakeThreads() override { stop_workers(); }

    // Asks every worker to stop and joins them; call it before what they use goes away.
    void stop_workers() {
        std::vector<std::jthread> workers;
        {
            std::lock_guard lock(m_mutex);
            workers.swap(m_workers);
        }
        for (auto& worker : workers) {
            worker.request_stop();
        }
    }

    void post_to_main(std::function<void()> work) override { work(); }
    void spawn(std::function<void()> task) override { task(); }
    void start_worker(std::function<void(std::stop_token)> body) override {
        std::lock_guard lock(m_mutex);
        m_workers.emplace_back(std::move(body));
    }

private:
    std::mutex m_mutex;
    std::vector<std::jthread> m_workers;
};

}  // namespace vessaro::test

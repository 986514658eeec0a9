#pragma once

// Where work runs: the main thread, the async run time, and long-lived worker loops that the
// shell stops and joins when it shuts down. Toolkit-free; any thread.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>

namespace vessaro::shell {

class Threads {
public:
    virtual ~Threads() = default;

    virtual void post_to_main(std::function<void()> work) = 0;
    // Runs a task on the async run time.
    virtual void spawn(std::function<void()> task) = 0;
    // Runs a long-lived loop (a poller, a watcher) on a thread of its own that the shell asks
    // to stop, and joins, when it shuts down: such loops may use the shell until their stop
    // is requested, never after. Nothing runs when no thread can be started.
    virtual void start_worker(std::function<void(std::stop_token)> body) = 0;
};

// Sleeps for `duration` unless the worker is asked to stop first; false when it was.
inline bool sleep_unless_stopped(std::stop_token stop, std::chrono::milliseconds duration) {
    std::mutex mutex;
    std::condition_variable_any wake;
    std::unique_lock lock(mutex);
    return !wake.wait_for(lock, stop, duration, [] { return false; }) && !stop.stop_requested();
}

}  // namespace vessaro::shell

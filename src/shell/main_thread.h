#pragma once

#include <functional>
#include <future>
#include <optional>
#include <type_traits>

namespace vessaro::shell {

// The one way back to the main thread: a first-in, first-out queue drained by the main loop.
// Work posted from any thread, the main thread included, runs in the order it was posted.
class MainThread {
public:
    // Call once, on the thread that runs the main loop, before any other use.
    static void attach();
    static bool is_current();
    static void post(std::function<void()> work);
    // After shutdown nothing more runs; waiting callers are released with nothing.
    static void shut_down();
    static bool is_shut_down();

    // Runs `work` on the main thread and waits for its result; runs it directly when called
    // there. Returns nothing when the main loop has shut down. `work` must return a value.
    template <typename F>
    static auto run_sync(F&& work) -> std::optional<std::invoke_result_t<F>>;
};

template <typename F>
auto MainThread::run_sync(F&& work) -> std::optional<std::invoke_result_t<F>> {
    using T = std::invoke_result_t<F>;
    if (is_current()) {
        return std::optional<T>(work());
    }
    if (is_shut_down()) {
        return std::nullopt;
    }
    auto promise = std::make_shared<std::promise<std::optional<T>>>();
    auto future = promise->get_future();
    // A promise that the queue drops unrun (at shutdown) breaks its future; that is the
    // "nothing" answer.
    struct Guard {
        std::shared_ptr<std::promise<std::optional<T>>> promise;
        bool done = false;
        ~Guard() {
            if (promise && !done) {
                promise->set_value(std::nullopt);
            }
        }
    };
    auto guard = std::make_shared<Guard>();
    guard->promise = promise;
    // Only the queued work holds the guard: work the queue refuses or drops must release it,
    // or the wait below would never end.
    post([guard = std::move(guard), work = std::forward<F>(work)]() mutable {
        guard->promise->set_value(std::optional<T>(work()));
        guard->done = true;
    });
    return future.get();
}

}  // namespace vessaro::shell

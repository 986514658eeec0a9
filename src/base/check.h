#pragma once

// Fatal checks: `VESSARO_CHECK(condition, message)` ends the process when `condition` is false,
// after the crash recorder (installed by the application's panic hook) has noted the failure
// with its source position. Use it for broken invariants only; expected failures are values.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace vessaro {

// Receives the "file:line" position and the message of a failed check before the process
// aborts. It may run on any thread, possibly while that thread holds locks, so it must not
// take any.
using CheckFailureRecorder = void (*)(std::string_view location, std::string_view message) noexcept;

namespace detail {
inline std::atomic<CheckFailureRecorder> check_failure_recorder{nullptr};
}  // namespace detail

inline void set_check_failure_recorder(CheckFailureRecorder recorder) {
    detail::check_failure_recorder.store(recorder);
}

[[noreturn]] inline void check_failed(std::string_view location,
                                      std::string_view message) noexcept {
    if (const CheckFailureRecorder recorder = detail::check_failure_recorder.load()) {
        recorder(location, message);
    }
    std::fprintf(stderr, "fatal check failed at %.*s: %.*s\n", static_cast<int>(location.size()),
                 location.data(), static_cast<int>(message.size()), message.data());
    std::abort();
}

}  // namespace vessaro

#define VESSARO_CHECK_STRINGIFY_DETAIL(x) #x
#define VESSARO_CHECK_STRINGIFY(x) VESSARO_CHECK_STRINGIFY_DETAIL(x)

#define VESSARO_CHECK(condition, message)                                                       \
    do {                                                                                        \
        if (!(condition)) [[unlikely]] {                                                        \
            ::vessaro::check_failed(__FILE__ ":" VESSARO_CHECK_STRINGIFY(__LINE__), (message)); \
        }                                                                                       \
    } while (false)

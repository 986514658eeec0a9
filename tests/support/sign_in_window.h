#pragma once

// The sign-in window in the running browser: a GTK window the shell does not name, found by
// its title, and the main-thread calls the suites look at it with.

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <functional>
#include <future>
#include <memory>

#include "support/browser_harness.h"

namespace vessaro::test {

// Runs `work` on the main thread and waits for its answer.
template <typename T>
T on_main(std::function<T()> work) {
    auto promise = std::make_shared<std::promise<T>>();
    auto future = promise->get_future();
    browser().threads.post_to_main([promise, work] { promise->set_value(work()); });
    EXPECT_EQ(future.wait_for(15s), std::future_status::ready);
    return future.get();
}

// The shown sign-in window; call on the main thread.
GtkWindow* find_sign_in_window();

// Whether a sign-in window is shown.
bool sign_in_open();

}  // namespace vessaro::test

/*
 * Keeps a mutex-guarded queue of closures that an idle source on the GLib main loop empties in
 * batches. The post that finds no drain scheduled adds the source; drain swaps the whole queue out
 * and runs it with the lock released, so work may itself post. Shutting down refuses later posts
 * and drops what is still queued.
 */
#include "shell/main_thread.h"

#include <glib.h>

#include <atomic>
#include <deque>
#include <mutex>
#include <thread>

namespace vessaro::shell {

namespace {

struct Queue {
    std::mutex mutex;
    std::deque<std::function<void()>> items;
    bool drain_scheduled = false;
    bool shut_down = false;
};

Queue& queue() {
    static Queue instance;
    return instance;
}

std::atomic<std::thread::id> g_main_thread_id{};

gboolean drain(gpointer) {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(queue().mutex);
        batch.swap(queue().items);
        // Cleared under the same lock as the swap, so a post made from here on schedules a new
        // drain instead of relying on this one.
        queue().drain_scheduled = false;
    }
    // Work posted while this batch runs lands in the fresh queue and runs after it.
    for (auto& work : batch) {
        // Asked before each item because an earlier one may have shut the queue down; the rest is
        // then destroyed unrun.
        if (MainThread::is_shut_down()) {
            break;
        }
        work();
    }
    return G_SOURCE_REMOVE;
}

}  // namespace

bool MainThread::is_shut_down() {
    std::lock_guard lock(queue().mutex);
    return queue().shut_down;
}

void MainThread::attach() {
    g_main_thread_id = std::this_thread::get_id();
}

bool MainThread::is_current() {
    return g_main_thread_id.load() == std::this_thread::get_id();
}

void MainThread::post(std::function<void()> work) {
    std::lock_guard lock(queue().mutex);
    if (queue().shut_down) {
        return;
    }
    queue().items.push_back(std::move(work));
    if (!queue().drain_scheduled) {
        queue().drain_scheduled = true;
        g_idle_add_full(G_PRIORITY_DEFAULT, drain, nullptr, nullptr);
    }
}

void MainThread::shut_down() {
    std::deque<std::function<void()>> dropped;
    {
        std::lock_guard lock(queue().mutex);
        queue().shut_down = true;
        dropped.swap(queue().items);
    }
    // Destroying the dropped work releases anyone waiting on it, outside the lock.
}

}  // namespace vessaro::shell

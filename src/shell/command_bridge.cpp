/*
 * Requests queue under a mutex, and one thread hands them to the handler in order, outside the
 * lock. Each request travels with a move-only reply whose shared state lets the first answer
 * through and ignores later ones. A reply dropped or overwritten unanswered reports an error, so
 * the page is not left waiting. Submissions are accepted from start until stop.
 */
#include "shell/command_bridge.h"

#include <atomic>

namespace vessaro::shell {

// The answer of one request. `deliver` takes the reply to the page; it is called at most once.
struct CommandReply::State {
    std::function<void(Result<Json>)> deliver;
    std::atomic<bool> answered{false};

    void answer(Result<Json> result) {
        // The exchange settles a race between threads: the first caller gets false and delivers,
        // and later callers get true and do nothing.
        if (!answered.exchange(true)) {
            deliver(std::move(result));
        }
    }
};

CommandReply::CommandReply(std::shared_ptr<State> state) : m_state(std::move(state)) {}
// Moving empties the source's state pointer, so destroying the moved-from reply answers nothing.
CommandReply::CommandReply(CommandReply&&) noexcept = default;
CommandReply& CommandReply::operator=(CommandReply&& other) noexcept {
    if (this != &other) {
        if (m_state) {
            m_state->answer(Error{"the command was not answered"});
        }
        m_state = std::move(other.m_state);
    }
    return *this;
}

CommandReply::~CommandReply() {
    if (m_state) {
        m_state->answer(Error{"the command was not answered"});
    }
}

void CommandReply::succeed(Json value) {
    if (m_state) {
        m_state->answer(std::move(value));
    }
}

void CommandReply::fail(std::string message) {
    if (m_state) {
        m_state->answer(Error{std::move(message)});
    }
}

CommandReply make_command_reply(std::function<void(Result<Json>)> deliver) {
    auto state = std::make_shared<CommandReply::State>();
    state->deliver = std::move(deliver);
    return CommandReply(std::move(state));
}

CommandBridge::~CommandBridge() {
    stop();
}

void CommandBridge::start(CommandHandler handler) {
    // The handler is set before the thread exists, so the thread can read it without the lock.
    m_handler = std::move(handler);
    m_thread = std::thread([this] { deliver(); });
}

void CommandBridge::submit(CommandRequest request, CommandReply reply) {
    {
        std::lock_guard lock(m_mutex);
        if (m_stopping || !m_thread.joinable()) {
            reply.fail("the application is shutting down");
            return;
        }
        m_queue.emplace_back(std::move(request), std::move(reply));
    }
    m_wake.notify_one();
}

// A second call, such as the destructor's after an explicit stop, finds no thread to join and an
// empty queue.
void CommandBridge::stop() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    if (m_thread.joinable()) {
        m_thread.join();
    }
    std::deque<std::pair<CommandRequest, CommandReply>> left;
    {
        std::lock_guard lock(m_mutex);
        left.swap(m_queue);
    }
    for (auto& [request, reply] : left) {
        reply.fail("the application is shutting down");
    }
}

void CommandBridge::deliver() {
    for (;;) {
        std::pair<CommandRequest, CommandReply> item{CommandRequest{}, CommandReply(nullptr)};
        {
            std::unique_lock lock(m_mutex);
            // Since the wait ends only on a stop or a queued item, an empty queue after it means a
            // stop.
            m_wake.wait(lock, [this] { return m_stopping || !m_queue.empty(); });
            // Requests that arrived before the stop still run: a store write or a journal
            // entry sent just before the last window closed must not be lost.
            if (m_queue.empty()) {
                return;
            }
            item = std::move(m_queue.front());
            m_queue.pop_front();
        }
        // The lock is released by now, so a handler may submit further requests without deadlock.
        if (m_handler) {
            m_handler(std::move(item.first), std::move(item.second));
        } else {
            item.second.fail("no command handler is installed");
        }
    }
}

}  // namespace vessaro::shell

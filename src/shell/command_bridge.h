#pragma once

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "shell/shell.h"

namespace vessaro::shell {

// Hands every request from chrome web views to one handler on one delivery thread, in arrival
// order. A handler blocks later requests until it returns; it may keep its reply and answer
// later (from any thread).
class CommandBridge {
public:
    CommandBridge() = default;
    ~CommandBridge();
    CommandBridge(const CommandBridge&) = delete;
    CommandBridge& operator=(const CommandBridge&) = delete;

    void start(CommandHandler handler);
    void submit(CommandRequest request, CommandReply reply);
    // Refuses new requests, lets the delivery thread finish those already queued (in order),
    // and joins it.
    void stop();

private:
    void deliver();

    CommandHandler m_handler;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::pair<CommandRequest, CommandReply>> m_queue;
    bool m_stopping = false;
    std::thread m_thread;
};

}  // namespace vessaro::shell

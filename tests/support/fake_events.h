/*
 * Events sent by the code under test are appended to one list and go no further, so no listener
 * ever runs. A test reads the list back through emitted() and checks targets, names, payloads and
 * their order.
 */
#pragma once

// Events recorded instead of delivered.

#include <mutex>
#include <string>
#include <vector>

#include "shell/events.h"

namespace vessaro::test {

class FakeEvents final : public shell::Events {
public:
    struct Emitted {
        std::string target;  // A label, or "*" for every listener.
        std::string event;
        Json payload;
    };

    // Returns a copy, so a test can walk it while other threads still emit.
    std::vector<Emitted> emitted() const {
        std::lock_guard lock(m_mutex);
        return m_emitted;
    }

    void emit_to(const std::string& label, std::string_view event, Json payload) override {
        std::lock_guard lock(m_mutex);
        m_emitted.push_back({label, std::string(event), std::move(payload)});
    }
    void emit_all(std::string_view event, Json payload) override {
        std::lock_guard lock(m_mutex);
        m_emitted.push_back({"*", std::string(event), std::move(payload)});
    }

private:
    mutable std::mutex m_mutex;
    std::vector<Emitted> m_emitted;
};

}  // namespace vessaro::test

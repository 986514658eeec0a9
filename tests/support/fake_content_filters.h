#pragma once

// Content filters without an engine: preparations wait until the test finishes them, and what
// is done is recorded, in order, as lines ("prepare ID", "remove-stored PREFIX KEEP",
// "filter LABEL ID" or "filter LABEL none").

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "shell/content_filters.h"

namespace vessaro::test {

class FakeContentFilters final : public shell::ContentFilters {
public:
    std::vector<std::string> operations() const {
        std::lock_guard lock(m_mutex);
        return m_operations;
    }
    void clear_operations() {
        std::lock_guard lock(m_mutex);
        m_operations.clear();
    }
    // The rules of the last preparation asked for.
    std::string last_rules() const {
        std::lock_guard lock(m_mutex);
        return m_last_rules;
    }
    // Ends every preparation still waiting with `outcome`, as the engine would.
    void finish_preparations(const Result<void>& outcome) {
        std::vector<std::function<void(Result<void>)>> waiting;
        {
            std::lock_guard lock(m_mutex);
            waiting.swap(m_waiting);
        }
        for (auto& done : waiting) {
            done(outcome);
        }
    }

    void prepare_filter(std::string identifier, std::string json_rules,
                        std::function<void(Result<void>)> done) override {
        std::lock_guard lock(m_mutex);
        m_operations.push_back("prepare " + identifier);
        m_last_rules = std::move(json_rules);
        m_waiting.push_back(std::move(done));
    }
    void remove_stored_filters(std::string prefix, std::string keep) override {
        record("remove-stored " + prefix + " " + keep);
    }
    void set_web_view_filter(const std::string& label,
                             std::optional<std::string> identifier) override {
        record("filter " + label + " " + identifier.value_or("none"));
    }

private:
    void record(std::string operation) {
        std::lock_guard lock(m_mutex);
        m_operations.push_back(std::move(operation));
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_operations;
    std::string m_last_rules;
    std::vector<std::function<void(Result<void>)>> m_waiting;
};

}  // namespace vessaro::test

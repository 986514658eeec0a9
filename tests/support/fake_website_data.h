#pragma once

// Website data stores without an engine: each store holds the names of its records; removals
// take the matching records out and are recorded, in order, as lines ("remove tabs|chrome
// all|caches NAME,NAME", "clear tabs|chrome"). The engine's answers come at once, or, when
// `hold_answers` is set, only when the test releases them (or never).

#include <algorithm>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "shell/website_data.h"

namespace vessaro::test {

class FakeWebsiteData final : public shell::WebsiteData {
public:
    static std::string store_name(const shell::DataStore& store) {
        return store.kind == shell::DataStore::Kind::Tabs ? "tabs" : "chrome";
    }

    // Set before use: whether the engine's answers wait for release_answers().
    bool hold_answers = false;
    // Set before use: called at each removal, before anything is removed.
    std::function<void()> on_remove;

    void set_records(const std::string& store, std::vector<std::string> names) {
        std::lock_guard lock(m_mutex);
        m_records[store] = std::move(names);
    }
    std::vector<std::string> records(const std::string& store) const {
        std::lock_guard lock(m_mutex);
        auto found = m_records.find(store);
        return found == m_records.end() ? std::vector<std::string>{} : found->second;
    }
    std::vector<std::string> operations() const {
        std::lock_guard lock(m_mutex);
        return m_operations;
    }
    // Gives the held answers, oldest first (the order is the test's to choose by `reverse`).
    void release_answers(bool reverse = false) {
        std::vector<std::function<void()>> held;
        {
            std::lock_guard lock(m_mutex);
            held.swap(m_held);
        }
        if (reverse) {
            std::reverse(held.begin(), held.end());
        }
        for (auto& done : held) {
            done();
        }
    }

    void remove_site_data(shell::DataStore store, shell::DataKinds kinds,
                          std::function<bool(const std::string& name)> matches,
                          std::function<void()> done) override {
        if (on_remove) {
            on_remove();
        }
        {
            std::lock_guard lock(m_mutex);
            auto& names = m_records[store_name(store)];
            std::string removed;
            std::vector<std::string> kept;
            for (const auto& name : names) {
                if (matches(name)) {
                    removed += (removed.empty() ? "" : ",") + name;
                } else {
                    kept.push_back(name);
                }
            }
            // Only caches go for a caches-only removal; the record stays.
            if (kinds == shell::DataKinds::All) {
                names = kept;
            }
            if (!removed.empty()) {
                m_operations.push_back("remove " + store_name(store) +
                                       (kinds == shell::DataKinds::All ? " all " : " caches ") +
                                       removed);
            }
        }
        answer(std::move(done));
    }
    void clear_store(shell::DataStore store, std::function<void()> done) override {
        {
            std::lock_guard lock(m_mutex);
            m_records[store_name(store)].clear();
            m_operations.push_back("clear " + store_name(store));
        }
        answer(std::move(done));
    }

private:
    void answer(std::function<void()> done) {
        {
            std::lock_guard lock(m_mutex);
            if (hold_answers) {
                m_held.push_back(std::move(done));
                return;
            }
        }
        done();
    }

    mutable std::mutex m_mutex;
    std::map<std::string, std::vector<std::string>> m_records;
    std::vector<std::string> m_operations;
    std::vector<std::function<void()>> m_held;
};

}  // namespace vessaro::test

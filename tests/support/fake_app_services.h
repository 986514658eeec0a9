#pragma once

// Desktop services answered from fields the test sets; URIs handed to the desktop are recorded.

#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/app_services.h"

namespace vessaro::test {

class FakeAppServices final : public shell::AppServices {
public:
    std::optional<std::filesystem::path> data;
    std::optional<std::filesystem::path> cache;
    // The user's Downloads folder; empty for none.
    std::filesystem::path downloads;

    // The URIs handed to the desktop's handlers, in order.
    std::vector<std::string> opened() const {
        std::lock_guard lock(m_mutex);
        return m_opened;
    }
    bool quit_requested() const {
        std::lock_guard lock(m_mutex);
        return m_quit;
    }

    std::optional<std::filesystem::path> data_dir() override { return data; }
    std::optional<std::filesystem::path> cache_dir() override { return cache; }
    std::filesystem::path downloads_dir() override { return downloads; }
    void open_uri_externally(const std::string& uri) override {
        std::lock_guard lock(m_mutex);
        m_opened.push_back(uri);
    }
    void quit() override {
        std::lock_guard lock(m_mutex);
        m_quit = true;
    }

private:
    mutable std::mutex m_mutex;
    std::vector<std::string> m_opened;
    bool m_quit = false;
};

}  // namespace vessaro::test

#pragma once

// A shell without a display for unit tests: it records what subsystem code asks of it and
// answers queries from fields the test sets.

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "shell/shell.h"

namespace vessaro::test {

class FakeShell : public shell::Shell {
public:
    struct Emitted {
        std::string target;  // A label, or "*" for every listener.
        std::string event;
        Json payload;
    };

    // What queries answer.
    std::optional<std::string> focused;
    std::vector<std::string> windows{"main"};
    std::optional<std::filesystem::path> data;
    std::optional<std::filesystem::path> cache;

    std::vector<Emitted> emitted() const {
        std::lock_guard lock(m_mutex);
        return m_emitted;
    }

    bool has_window(const std::string& label) override {
        return std::find(windows.begin(), windows.end(), label) != windows.end();
    }
    std::vector<std::string> window_labels() override { return windows; }
    std::optional<std::string> focused_window() override { return focused; }
    Result<void> create_window(shell::WindowSpec spec) override {
        windows.push_back(spec.label);
        return {};
    }
    void close_window(const std::string& label) override {
        windows.erase(std::remove(windows.begin(), windows.end(), label), windows.end());
    }
    void set_window_size(const std::string&, shell::Size, shell::Unit) override {}
    void set_window_position(const std::string&, shell::Point, shell::Unit) override {}
    void set_window_visible(const std::string&, bool) override {}
    void focus_window(const std::string&) override {}
    void set_window_title(const std::string&, const std::string&) override {}
    std::optional<std::string> window_title(const std::string&) override { return std::nullopt; }
    std::optional<int> window_scale_factor(const std::string&) override { return 1; }
    std::optional<shell::Point> window_inner_position(const std::string&) override {
        return std::nullopt;
    }
    std::optional<shell::Size> window_inner_size(const std::string&) override {
        return std::nullopt;
    }
    bool is_window_visible(const std::string& label) override { return has_window(label); }

    Result<void> add_child_web_view(const std::string&, shell::ChildWebViewSpec) override {
        return {};
    }
    bool has_web_view(const std::string&) override { return false; }
    std::optional<std::string> web_view_url(const std::string&) override { return std::nullopt; }
    void navigate(const std::string&, const std::string&) override {}
    void reload(const std::string&, bool) override {}
    void close_web_view(const std::string&) override {}
    void set_web_view_bounds(const std::string&, shell::Rect) override {}
    void open_inspector(const std::string&) override {}
    void evaluate_script(const std::string&, std::string) override {}
    void evaluate_script(const std::string&, std::string,
                         std::function<void(Result<std::optional<std::string>>)>) override {}
    void call_async_function(const std::string&, std::string,
                             std::function<void(Result<std::optional<std::string>>)>) override {}
    void with_native_web_view(const std::string&, std::function<void(WebKitWebView*)>) override {}

    void emit_to(const std::string& label, const std::string& event, Json payload) override {
        std::lock_guard lock(m_mutex);
        m_emitted.push_back({label, event, std::move(payload)});
    }
    void emit_all(const std::string& event, Json payload) override {
        std::lock_guard lock(m_mutex);
        m_emitted.push_back({"*", event, std::move(payload)});
    }
    void popup_context_menu(const std::string&, std::vector<shell::ContextMenuItem>) override {}

    std::optional<std::filesystem::path> data_dir() override { return data; }
    std::optional<std::filesystem::path> cache_dir() override { return cache; }
    std::filesystem::path downloads_dir() override { return "/tmp"; }
    std::optional<shell::Point> cursor_position() override { return std::nullopt; }
    void post_to_main(std::function<void()> work) override { work(); }
    void spawn(std::function<void()> task) override { task(); }
    void quit() override {}

private:
    mutable std::mutex m_mutex;
    std::vector<Emitted> m_emitted;
};

}  // namespace vessaro::test

#pragma once

// A shell without a display for unit tests: it records what subsystem code asks of it and
// answers queries from fields the test sets.

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <thread>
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

    // Windows: what queries about them answer, by label. A window in `windows` without an
    // entry has scale factor 1 and an unreadable title, position and size.
    std::map<std::string, std::string> titles;
    std::map<std::string, int> scale_factors;
    std::map<std::string, shell::Point> inner_positions;
    std::map<std::string, shell::Size> inner_sizes;
    std::optional<shell::Point> cursor;
    // When set, create_window fails with this text and creates nothing.
    std::optional<std::string> refuse_windows;
    // When set, popup_context_menu fails with this text.
    std::optional<std::string> refuse_popups;

    struct Popup {
        std::string window;
        std::vector<shell::ContextMenuItem> items;
    };
    // The specs of created windows, by label, and the requests sent to windows, in order, as
    // "operation label argument" lines.
    std::map<std::string, shell::WindowSpec> created_windows() const {
        std::lock_guard lock(m_mutex);
        return m_created_windows;
    }
    std::vector<std::string> window_operations() const {
        std::lock_guard lock(m_mutex);
        return m_window_operations;
    }
    std::vector<Popup> popups() const {
        std::lock_guard lock(m_mutex);
        return m_popups;
    }

    bool has_window(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        return std::find(windows.begin(), windows.end(), label) != windows.end();
    }
    std::vector<std::string> window_labels() override {
        std::lock_guard lock(m_mutex);
        return windows;
    }
    std::optional<std::string> focused_window() override { return focused; }
    Result<void> create_window(shell::WindowSpec spec) override {
        std::lock_guard lock(m_mutex);
        if (refuse_windows) {
            return Error{*refuse_windows};
        }
        if (std::find(windows.begin(), windows.end(), spec.label) != windows.end()) {
            return Error{"a window labelled " + spec.label + " already exists"};
        }
        windows.push_back(spec.label);
        titles[spec.label] = spec.title;
        m_window_operations.push_back("create " + spec.label);
        m_created_windows[spec.label] = std::move(spec);
        return {};
    }
    void close_window(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        m_window_operations.push_back("close " + label);
        windows.erase(std::remove(windows.begin(), windows.end(), label), windows.end());
    }
    void set_window_size(const std::string& label, shell::Size size, shell::Unit unit) override {
        record_window("size " + label + " " + number(size.width) + "," + number(size.height) +
                      unit_name(unit));
    }
    void set_window_position(const std::string& label, shell::Point p, shell::Unit unit) override {
        record_window("position " + label + " " + number(p.x) + "," + number(p.y) +
                      unit_name(unit));
    }
    void set_window_visible(const std::string& label, bool visible) override {
        record_window(std::string(visible ? "show " : "hide ") + label);
    }
    void focus_window(const std::string& label) override { record_window("focus " + label); }
    void focus_chrome(const std::string& label) override { record_window("focus-chrome " + label); }
    void set_window_title(const std::string& label, const std::string& title) override {
        std::lock_guard lock(m_mutex);
        titles[label] = title;
    }
    std::optional<std::string> window_title(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        auto found = titles.find(label);
        return found == titles.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<int> window_scale_factor(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        auto found = scale_factors.find(label);
        return found == scale_factors.end() ? std::optional(1) : std::optional(found->second);
    }
    std::optional<shell::Point> window_inner_position(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        auto found = inner_positions.find(label);
        return found == inner_positions.end() ? std::nullopt : std::optional(found->second);
    }
    std::optional<shell::Size> window_inner_size(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        auto found = inner_sizes.find(label);
        return found == inner_sizes.end() ? std::nullopt : std::optional(found->second);
    }
    bool is_window_visible(const std::string& label) override { return has_window(label); }

    // Child web views: created ones are kept by label with their spec and what was done to
    // them, in order, as "operation label argument" lines.
    std::map<std::string, shell::ChildWebViewSpec> web_views() const {
        std::lock_guard lock(m_mutex);
        return m_web_views;
    }
    std::vector<std::string> operations() const {
        std::lock_guard lock(m_mutex);
        return m_operations;
    }
    std::vector<std::string> scripts() const {
        std::lock_guard lock(m_mutex);
        return m_scripts;
    }
    // A window label for which add_child_web_view fails with this text.
    std::map<std::string, std::string> refuse_web_views_in;
    // What page_script answers, by file name.
    std::map<std::string, std::string, std::less<>> page_scripts;

    Result<void> add_child_web_view(const std::string& window,
                                    shell::ChildWebViewSpec spec) override {
        std::lock_guard lock(m_mutex);
        if (auto refused = refuse_web_views_in.find(window); refused != refuse_web_views_in.end()) {
            return Error{refused->second};
        }
        if (m_web_views.count(spec.label)) {
            return Error{"a web view labelled " + spec.label + " already exists"};
        }
        m_operations.push_back("create " + spec.label + " " + window);
        m_web_views.emplace(spec.label, std::move(spec));
        return {};
    }
    bool has_web_view(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        return m_web_views.count(label) > 0;
    }
    std::optional<std::string> web_view_url(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        auto found = m_web_views.find(label);
        return found == m_web_views.end() ? std::nullopt : std::optional(found->second.url);
    }
    void navigate(const std::string& label, const std::string& url) override {
        record("navigate " + label + " " + url);
    }
    void reload(const std::string& label, bool) override { record("reload " + label); }
    void close_web_view(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        m_operations.push_back("close " + label);
        m_web_views.erase(label);
    }
    void set_web_view_bounds(const std::string& label, shell::Rect b) override {
        record("bounds " + label + " " + number(b.x) + "," + number(b.y) + "," + number(b.width) +
               "," + number(b.height));
    }
    void open_inspector(const std::string& label) override { record("inspect " + label); }
    void evaluate_script(const std::string& label, std::string script) override {
        std::lock_guard lock(m_mutex);
        m_operations.push_back("eval " + label);
        m_scripts.push_back(std::move(script));
    }
    // Answers scripts evaluated with a callback (as JSON text); without it they go unanswered.
    std::function<Result<std::optional<std::string>>(const std::string& label,
                                                     const std::string& script)>
        answer_scripts;

    void evaluate_script(
        const std::string& label, std::string script,
        std::function<void(Result<std::optional<std::string>>)> on_result) override {
        evaluate_script(label, script);
        if (answer_scripts && on_result) {
            on_result(answer_scripts(label, script));
        }
    }
    void call_async_function(const std::string&, std::string,
                             std::function<void(Result<std::optional<std::string>>)>) override {}
    void with_native_web_view(const std::string&, std::function<void(WebKitWebView*)>) override {}
    void move_web_view(const std::string& label, shell::Point p) override {
        record("move " + label + " " + number(p.x) + "," + number(p.y));
    }
    void go_back(const std::string& label) override { record("back " + label); }
    void go_forward(const std::string& label) override { record("forward " + label); }
    void set_user_agent(const std::string& label, const std::string& user_agent) override {
        record("user-agent " + label + " " + user_agent);
    }
    void set_under_page_color(const std::string& label, shell::Rgb c) override {
        record("color " + label + " " + std::to_string(c.red) + "," + std::to_string(c.green) +
               "," + std::to_string(c.blue));
    }
    void allow_element_fullscreen(const std::string& label) override {
        record("fullscreen " + label);
    }
    void find_in_page(const std::string& label, shell::FindRequest request,
                      std::function<void(bool)> on_done) override {
        record("find " + label + " " + request.query);
        if (has_web_view(label) && on_done) {
            on_done(!request.query.empty());
        }
    }
    void print_page(const std::string& label) override { record("print " + label); }
    void open_uri_externally(const std::string& uri) override { record("open " + uri); }
    std::string_view page_script(std::string_view name) override {
        auto found = page_scripts.find(name);
        return found == page_scripts.end() ? std::string_view() : std::string_view(found->second);
    }

    void emit_to(const std::string& label, const std::string& event, Json payload) override {
        std::lock_guard lock(m_mutex);
        m_emitted.push_back({label, event, std::move(payload)});
    }
    void emit_all(const std::string& event, Json payload) override {
        std::lock_guard lock(m_mutex);
        m_emitted.push_back({"*", event, std::move(payload)});
    }
    Result<void> popup_context_menu(const std::string& window,
                                    std::vector<shell::ContextMenuItem> items) override {
        std::lock_guard lock(m_mutex);
        if (refuse_popups) {
            return Error{*refuse_popups};
        }
        m_popups.push_back({window, std::move(items)});
        return {};
    }

    std::optional<std::filesystem::path> data_dir() override { return data; }
    std::optional<std::filesystem::path> cache_dir() override { return cache; }
    std::filesystem::path downloads_dir() override { return "/tmp"; }
    std::optional<shell::Point> cursor_position() override {
        std::lock_guard lock(m_mutex);
        return cursor;
    }
    void post_to_main(std::function<void()> work) override { work(); }
    void spawn(std::function<void()> task) override { task(); }
    // Workers run on real threads, which are stopped and joined when the fake goes away.
    void start_worker(std::function<void(std::stop_token)> body) override {
        std::lock_guard lock(m_mutex);
        m_workers.emplace_back(std::move(body));
    }
    ~FakeShell() override {
        std::vector<std::jthread> workers;
        {
            std::lock_guard lock(m_mutex);
            workers.swap(m_workers);
        }
        for (auto& worker : workers) {
            worker.request_stop();
        }
    }
    void quit() override {}

private:
    void record(std::string operation) {
        std::lock_guard lock(m_mutex);
        m_operations.push_back(std::move(operation));
    }
    void record_window(std::string operation) {
        std::lock_guard lock(m_mutex);
        m_window_operations.push_back(std::move(operation));
    }
    static std::string unit_name(shell::Unit unit) {
        return unit == shell::Unit::Logical ? " logical" : " physical";
    }
    static std::string number(double value) {
        std::string text = std::to_string(value);
        text.erase(text.find_last_not_of('0') + 1);
        if (!text.empty() && text.back() == '.') {
            text.pop_back();
        }
        return text;
    }

    mutable std::mutex m_mutex;
    std::vector<Emitted> m_emitted;
    std::map<std::string, shell::ChildWebViewSpec> m_web_views;
    std::vector<std::string> m_operations;
    std::vector<std::string> m_scripts;
    std::map<std::string, shell::WindowSpec> m_created_windows;
    std::vector<std::string> m_window_operations;
    std::vector<Popup> m_popups;
    std::vector<std::jthread> m_workers;
};

}  // namespace vessaro::test

/*
 * Creating and closing web views updates a map of specs by label, which the existence and URL
 * queries read; requests such as navigation or zoom only add a line to a log and leave the spec as
 * it was. Scripts and finds can be answered at once, on the calling thread, by hooks the test
 * sets. One mutex guards the map and the logs, but tests write the public fields without it, so
 * those should be set before other threads use the fake.
 */
#pragma once

// Web views without a display: created ones are kept by label with their spec, and what is
// done to them is recorded, in order, as "operation label argument" lines.

#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "shell/web_views.h"
#include "support/fake_text.h"

namespace vessaro::test {

class FakeWebViews final : public shell::WebViews {
public:
    // A window label for which add_child_web_view fails with this text.
    std::map<std::string, std::string> refuse_web_views_in;
    // What page_script answers, by file name.
    std::map<std::string, std::string, std::less<>> page_scripts;
    // Answers scripts evaluated with a callback (as JSON text); without it they go unanswered.
    std::function<shell::ScriptResult(const std::string& label, const std::string& script)>
        answer_scripts;
    // Whether a find in page finds a match; without it finds go unanswered.
    std::function<bool(const std::string& label, const shell::FindRequest&)> find_answer;

    std::map<std::string, shell::ChildWebViewSpec> specs() const {
        std::lock_guard lock(m_mutex);
        return m_specs;
    }
    std::vector<std::string> operations() const {
        std::lock_guard lock(m_mutex);
        return m_operations;
    }
    std::vector<std::string> scripts() const {
        std::lock_guard lock(m_mutex);
        return m_scripts;
    }

    // The refusal is checked before the duplicate label, and neither failure leaves a line in the
    // log. The lock spans the checks and the insertion, so two threads can't both create the same
    // label.
    Result<void> add_child_web_view(const std::string& window,
                                    shell::ChildWebViewSpec spec) override {
        std::lock_guard lock(m_mutex);
        if (auto refused = refuse_web_views_in.find(window); refused != refuse_web_views_in.end()) {
            return Error{refused->second};
        }
        if (m_specs.count(spec.label)) {
            return Error{"a web view labelled " + spec.label + " already exists"};
        }
        m_operations.push_back("create " + spec.label + " " + window);
        m_specs.emplace(spec.label, std::move(spec));
        return {};
    }
    bool has_web_view(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        return m_specs.count(label) > 0;
    }
    // Answers the URL the web view was created with. A later navigate is only logged and doesn't
    // change it; nothing comes back for an unknown or closed label.
    std::optional<std::string> web_view_url(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        auto found = m_specs.find(label);
        return found == m_specs.end() ? std::nullopt : std::optional(found->second.url);
    }
    void navigate(const std::string& label, const std::string& url) override {
        record("navigate " + label + " " + url);
    }
    void reload(const std::string& label, bool bypass_cache) override {
        record((bypass_cache ? "hard-reload " : "reload ") + label);
    }
    // The line is logged even for a label that doesn't exist. Erasing the spec lets the label be
    // created again and drops it from specs().
    void close_web_view(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        m_operations.push_back("close " + label);
        m_specs.erase(label);
    }
    // The numbers lose their trailing zeros: x 0, y 40, width 800 and height 600 for label "a"
    // give "bounds a 0,40,800,600".
    void set_web_view_bounds(const std::string& label, shell::Rect b) override {
        record("bounds " + label + " " + number_text(b.x) + "," + number_text(b.y) + "," +
               number_text(b.width) + "," + number_text(b.height));
    }
    void park_web_view(const std::string& label) override { record("park " + label); }
    void open_inspector(const std::string& label) override { record("inspect " + label); }
    // Recorded as "eval label" in the page's world and "eval-shell label" in the shell's.
    void evaluate_script(const std::string& label, shell::ScriptWorld world, std::string script,
                         std::function<void(shell::ScriptResult)> on_result) override {
        {
            // Both lists grow under one lock, so the nth entry of scripts() belongs to the nth
            // "eval" or "eval-shell" line even when threads evaluate at the same time. The script
            // is copied, not moved, because the hook below still needs it.
            std::lock_guard lock(m_mutex);
            m_operations.push_back((world == shell::ScriptWorld::Shell ? "eval-shell " : "eval ") +
                                   label);
            m_scripts.push_back(script);
        }
        // Runs after the lock is released: the mutex isn't recursive, and the hook or the callback
        // may call back into this fake.
        if (answer_scripts && on_result) {
            on_result(answer_scripts(label, script));
        }
    }
    // Neither logged nor answered: the callback is dropped, so code that waits for its result goes
    // on waiting.
    void call_async_function(const std::string&, std::string,
                             std::function<void(shell::ScriptResult)>) override {}
    void go_back(const std::string& label) override { record("back " + label); }
    void go_forward(const std::string& label) override { record("forward " + label); }
    void focus_web_view(const std::string& label) override { record("focus " + label); }
    // Logged as a whole percentage, so 1.25 becomes 125. Rounding matters because 0.29 * 100 falls
    // just under 29 in floating point, and plain truncation would log 28.
    void set_zoom(const std::string& label, double level) override {
        record("zoom " + label + " " + std::to_string(std::lround(level * 100)));
    }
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
    // Recorded as "find label query forward|backward ignore-case|match-case"; answered with
    // `find_answer` for a web view that exists, as the engine would, and never otherwise.
    void find_in_page(const std::string& label, shell::FindRequest request,
                      std::function<void(bool)> on_done) override {
        record("find " + label + " " + request.query +
               (request.backwards ? " backward" : " forward") +
               (request.case_sensitive ? " match-case" : " ignore-case"));
        // has_web_view takes the mutex itself, so this has to stay outside any locked block.
        if (has_web_view(label) && find_answer && on_done) {
            on_done(find_answer(label, request));
        }
    }
    void print_page(const std::string& label) override { record("print " + label); }
    // The view points into the string held by page_scripts, so it's valid only until the test
    // changes or removes that entry. A name without an entry gives an empty view.
    std::string_view page_script(std::string_view name) override {
        auto found = page_scripts.find(name);
        return found == page_scripts.end() ? std::string_view() : std::string_view(found->second);
    }

private:
    // Takes the mutex itself, so callers mustn't hold it; methods that also touch other state
    // under the lock append to the log directly.
    void record(std::string operation) {
        std::lock_guard lock(m_mutex);
        m_operations.push_back(std::move(operation));
    }

    mutable std::mutex m_mutex;
    // Holds only the web views that are open now.
    std::map<std::string, shell::ChildWebViewSpec> m_specs;
    std::vector<std::string> m_operations;
    std::vector<std::string> m_scripts;
};

}  // namespace vessaro::test

/*
 * Queries read public fields that the test fills in, while requests from the code under test are
 * logged as text lines. Creating, closing and retitling a window also change the fields, so later
 * queries see them; sizing, moving, showing and focusing are only logged. Permission prompts queue
 * up until the test answers them or they're dismissed, and their callbacks run on the thread that
 * does so. One mutex guards the methods' access, but a test writes the fields without it and
 * should set them before other threads start.
 */
#pragma once

// Windows without a display: queries answer from fields the test sets, and what subsystem
// code asks of windows is recorded.

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "shell/windows.h"
#include "support/fake_text.h"

namespace vessaro::test {

class FakeWindows final : public shell::Windows {
public:
    struct Popup {
        std::string window;
        std::vector<shell::ContextMenuItem> items;
    };

    // What queries answer. A window in `labels` without an entry has scale factor 1 and an
    // unreadable title, position and size.
    std::vector<std::string> labels{"main"};
    // Changed only by the test: focus_window logs the request and leaves this as it is.
    std::optional<std::string> focused;
    std::map<std::string, std::string> titles;
    std::map<std::string, int> scale_factors;
    std::map<std::string, shell::Point> inner_positions;
    std::map<std::string, shell::Size> inner_sizes;
    std::optional<shell::Point> cursor;
    // When set, create_window fails with this text, creates nothing and records
    // "refused create label".
    std::optional<std::string> refuse_windows;
    // When set, popup_context_menu fails with this text and records "refused popup window".
    std::optional<std::string> refuse_popups;

    // The specs of created windows, by label, and the requests sent to windows, in order, as
    // "operation label argument" lines.
    std::map<std::string, shell::WindowSpec> created() const {
        std::lock_guard lock(m_mutex);
        return m_created;
    }
    std::vector<std::string> operations() const {
        std::lock_guard lock(m_mutex);
        return m_operations;
    }
    std::vector<Popup> popups() const {
        std::lock_guard lock(m_mutex);
        return m_popups;
    }

    bool has_window(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        return std::find(labels.begin(), labels.end(), label) != labels.end();
    }
    std::vector<std::string> window_labels() override {
        std::lock_guard lock(m_mutex);
        return labels;
    }
    std::optional<std::string> focused_window() override {
        std::lock_guard lock(m_mutex);
        return focused;
    }
    // A refusal is checked first and logged; a duplicate label fails without a log line. On
    // success the window joins `labels` and gets its title, so has_window and window_title answer
    // for it at once.
    Result<void> create_window(shell::WindowSpec spec) override {
        std::lock_guard lock(m_mutex);
        if (refuse_windows) {
            m_operations.push_back("refused create " + spec.label);
            return Error{*refuse_windows};
        }
        if (std::find(labels.begin(), labels.end(), spec.label) != labels.end()) {
            return Error{"a window labelled " + spec.label + " already exists"};
        }
        labels.push_back(spec.label);
        titles[spec.label] = spec.title;
        m_operations.push_back("create " + spec.label);
        // Moved last, since the lines above still read the label and title from the spec.
        m_created[spec.label] = std::move(spec);
        return {};
    }
    // Takes the label out of `labels`, which makes it free for a new window. The title and the
    // entry in created() stay, so a test can still inspect the spec of a closed window.
    void close_window(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        m_operations.push_back("close " + label);
        labels.erase(std::remove(labels.begin(), labels.end(), label), labels.end());
    }
    // Only logged, with no conversion between units: 800 by 600 for "main" gives "size main
    // 800,600 logical" or "size main 800,600 physical". window_inner_size goes on answering what
    // the test set.
    void set_window_size(const std::string& label, shell::Size size, shell::Unit unit) override {
        record("size " + label + " " + number_text(size.width) + "," + number_text(size.height) +
               unit_name(unit));
    }
    void set_window_position(const std::string& label, shell::Point p, shell::Unit unit) override {
        record("position " + label + " " + number_text(p.x) + "," + number_text(p.y) +
               unit_name(unit));
    }
    void set_window_visible(const std::string& label, bool visible) override {
        record(std::string(visible ? "show " : "hide ") + label);
    }
    void focus_window(const std::string& label) override { record("focus " + label); }
    void focus_chrome(const std::string& label) override { record("focus-chrome " + label); }
    // Changes the title without a log line; tests check it through window_title or `titles`.
    void set_window_title(const std::string& label, const std::string& title) override {
        std::lock_guard lock(m_mutex);
        titles[label] = title;
    }
    std::optional<std::string> window_title(const std::string& label) override {
        std::lock_guard lock(m_mutex);
        auto found = titles.find(label);
        return found == titles.end() ? std::nullopt : std::optional(found->second);
    }
    // Looks only at `scale_factors`, not at `labels`, so a label of no window also answers 1.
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
    // Visible means present in `labels`; a logged "hide" doesn't change the answer.
    bool is_window_visible(const std::string& label) override { return has_window(label); }
    std::optional<shell::Point> cursor_position() override {
        std::lock_guard lock(m_mutex);
        return cursor;
    }
    // A menu that is accepted appears in popups() with its items and adds nothing to operations();
    // only a refusal is logged there.
    Result<void> popup_context_menu(const std::string& window,
                                    std::vector<shell::ContextMenuItem> items) override {
        std::lock_guard lock(m_mutex);
        if (refuse_popups) {
            m_operations.push_back("refused popup " + window);
            return Error{*refuse_popups};
        }
        m_popups.push_back({window, std::move(items)});
        return {};
    }
    // Recorded as "prompt web-view question"; the prompt stays open until the test answers it
    // or it is dismissed.
    void show_prompt(const std::string& web_view, shell::PermissionPrompt prompt,
                     std::function<void(bool)> on_answer) override {
        // The question is read for the log before the prompt is moved into the queue. Prompts are
        // appended, so a web view's oldest comes first.
        std::lock_guard lock(m_mutex);
        m_operations.push_back("prompt " + web_view + " " + prompt.question);
        m_prompts.push_back({web_view, std::move(prompt), std::move(on_answer)});
    }
    // Recorded as "dismiss-prompts web-view"; its open prompts answer false.
    void dismiss_prompts(const std::string& web_view) override {
        record("dismiss-prompts " + web_view);
        // Each pass takes the lock anew and answers one prompt, oldest first, until none is left.
        // A prompt that an answer opens for the same web view is therefore answered false too.
        while (answer_prompt(web_view, false)) {
        }
    }

    struct OpenPrompt {
        std::string web_view;
        shell::PermissionPrompt prompt;
        std::function<void(bool)> on_answer;
    };
    // These are copies: calling on_answer on one doesn't close the prompt. Use answer_prompt for
    // that.
    std::vector<OpenPrompt> open_prompts() const {
        std::lock_guard lock(m_mutex);
        return m_prompts;
    }
    // Answers the web view's oldest open prompt as the user would; false when it has none.
    // Nothing is held while the answer runs.
    bool answer_prompt(const std::string& web_view, bool allowed) {
        std::function<void(bool)> on_answer;
        {
            std::lock_guard lock(m_mutex);
            auto found =
                std::find_if(m_prompts.begin(), m_prompts.end(),
                             [&](const OpenPrompt& open) { return open.web_view == web_view; });
            if (found == m_prompts.end()) {
                return false;
            }
            // The callback is moved out before the erase destroys its entry, and the entry is gone
            // before the callback runs, so the prompt can't be answered twice.
            on_answer = std::move(found->on_answer);
            m_prompts.erase(found);
        }
        // Called after the lock is released, so the answer may open another prompt or query this
        // fake without deadlocking.
        on_answer(allowed);
        return true;
    }

private:
    // Locks the mutex itself, so it mustn't be called with the lock held.
    void record(std::string operation) {
        std::lock_guard lock(m_mutex);
        m_operations.push_back(std::move(operation));
    }
    // The leading space separates the unit from the numbers it's appended to.
    static std::string unit_name(shell::Unit unit) {
        return unit == shell::Unit::Logical ? " logical" : " physical";
    }

    mutable std::mutex m_mutex;
    // Keeps specs after their windows close; creating the same label again replaces the entry.
    std::map<std::string, shell::WindowSpec> m_created;
    std::vector<std::string> m_operations;
    std::vector<Popup> m_popups;
    std::vector<OpenPrompt> m_prompts;
};

}  // namespace vessaro::test

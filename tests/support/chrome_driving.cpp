/*
 * Wraps the application's command and menu hooks to keep a log of what passed through them, and
 * reads the chrome's visible state by evaluating scripts in its page. The tab ids come from the
 * log rather than from the page, so they depend on the recorder having been installed before the
 * browser was built. The log is one process-wide object behind a mutex, since the hooks write it
 * while the test thread reads it. Nothing clears it, so a test that cares about new entries must
 * compare with an earlier reading.
 */
#include "support/chrome_driving.h"

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <utility>

#include "base/labels.h"
#include "shell/application.h"

namespace vessaro::test {

namespace {

struct Recorded {
    std::mutex mutex;
    std::vector<std::pair<std::string, Json>> commands;
    std::vector<std::string> menu_actions;
};

// Built on first use and shared by the hooks and the readers. Callers take its mutex before
// touching either list.
Recorded& recorded() {
    static Recorded instance;
    return instance;
}

}  // namespace

void record_main_chrome(shell::ApplicationSetup& setup) {
    auto commands = setup.on_command;
    // The previous handler is kept and called for every request, whoever sent it, so recording
    // does not change what the browser does.
    setup.on_command = [commands](shell::Shell& shell, shell::CommandRequest request,
                                  shell::CommandReply reply) {
        if (request.caller == "main") {
            std::lock_guard lock(recorded().mutex);
            // Recorded before the request is moved on to the handler. The lock ends with this
            // block, so the handler runs without it.
            recorded().commands.emplace_back(request.name, request.args);
        }
        commands(shell, std::move(request), std::move(reply));
    };
    auto menu_action = setup.on_menu_action;
    setup.on_menu_action = [menu_action](shell::Shell& shell, const std::string& id) {
        {
            std::lock_guard lock(recorded().mutex);
            recorded().menu_actions.push_back(id);
        }
        menu_action(shell, id);
    };
}

std::vector<Json> commands_named(const std::string& name) {
    std::lock_guard lock(recorded().mutex);
    std::vector<Json> found;
    for (const auto& [command, args] : recorded().commands) {
        if (command == name) {
            found.push_back(args);
        }
    }
    return found;
}

std::string last_commands(std::size_t count) {
    std::lock_guard lock(recorded().mutex);
    const auto& all = recorded().commands;
    std::string text;
    // The size check guards the unsigned subtraction: with 20 commands and a count of 12 it starts
    // at index 8, with 5 commands at index 0.
    for (std::size_t i = all.size() > count ? all.size() - count : 0; i < all.size(); ++i) {
        text += "\n  " + all[i].first + " " + to_json_text(all[i].second);
    }
    return text;
}

std::vector<std::string> menu_actions() {
    std::lock_guard lock(recorded().mutex);
    return recorded().menu_actions;
}

Json chrome_value(const std::string& script, const std::string& window) {
    auto value = eval(window, script, 5s);
    // A failure becomes a text such as "<timed out>", which never equals true, so polling callers
    // simply try again.
    return value ? *value : Json("<" + value.error() + ">");
}

bool chrome_shows(const std::string& script, const std::string& window) {
    return chrome_value(script, window) == Json(true);
}

bool toolbar_revealed() {
    return chrome_shows("!!document.querySelector('.chrome-bar .toolbar')");
}

bool address_field_focused() {
    return address_field_focused_in("main");
}

bool address_field_focused_in(const std::string& window) {
    return chrome_shows(
        "document.hasFocus() && document.activeElement?.className === 'address-field'", window);
}

// With two tabs and the second one selected, the answer reads like "News | *Mail".
std::string strip() {
    auto tabs = eval("main", R"((() => [...document.querySelectorAll('.tab-strip [role=tab]')]
        .map((t) => (t.getAttribute('aria-selected') === 'true' ? '*' : '') +
                    t.querySelector('.tab-title').textContent).join(' | '))())");
    return tabs && tabs->is_string() ? tabs->get<std::string>() : "<unreadable>";
}

std::vector<std::string> tab_ids() {
    auto shows = commands_named("show_tab");
    std::vector<std::string> ids;
    if (!shows.empty()) {
        // Only the latest show_tab counts, as it carries the whole list of ids. Before the first
        // one the answer is empty.
        for (const auto& id : shows.back()["ids"]) {
            ids.push_back(id.get<std::string>());
        }
    }
    return ids;
}

std::string tab_id(std::size_t index) {
    auto ids = tab_ids();
    return index < ids.size() ? ids[index] : "";
}

bool page_has_focus(const std::string& id) {
    auto focused = eval("tab-" + id, "document.hasFocus()", 5s);
    return focused && *focused == Json(true);
}

// The caller must list the labels in `before` ahead of the action that opens the window, or the
// new window is taken for an old one.
std::string new_browser_window(const std::vector<std::string>& before) {
    std::string opened;
    wait_until([&] {
        for (const auto& label : browser().windows.window_labels()) {
            if (labels::is_browser_window_label(label) &&
                std::find(before.begin(), before.end(), label) == before.end()) {
                opened = label;
                return true;
            }
        }
        return false;
    });
    return opened;
}

int closed_port() {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    // The zeroed port makes the system choose a free one at bind, and getsockname then reads which
    // it was. The socket never listens, and closing it releases the port.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), size);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size);
    close(fd);
    return ntohs(address.sin_port);
}

}  // namespace vessaro::test

// Driving the account in the running browser against the service stand-in: its configuration,
// the stored lists on disk, the sign-in card and chip, the tabs the chrome asked for, the
// reset, and screenshots of the main window for the documentation.

#include "support/account_driving.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <utility>

#include "base/config.h"
#include "base/labels.h"
#include "support/browser_harness.h"
#include "support/chrome_driving.h"
#include "support/desktop_input.h"
#include "support/service_standin.h"
#include "windows/browser_windows.h"

namespace vessaro::test {

namespace fs = std::filesystem;

void set_switches(const Json& switches) {
    ASSERT_EQ(service_standin_post("/__stand-in/switches", to_json_text(switches)), 200)
        << to_json_text(switches);
}

// ---- The store on disk ----

fs::path data_dir() {
    const char* data = std::getenv("XDG_DATA_HOME");
    return fs::path(data ? data : "") / "com.vessaro.browser";
}

static std::string read_text(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The number of entries of a stored list ("saved", "recents"), -1 when it is not a list.
int stored_list_size(const std::string& key) {
    auto list = parse_json(read_text(data_dir() / ("vessaro-" + key + ".json")));
    return list && list->is_array() ? static_cast<int>(list->size()) : -1;
}

int stored_session_tabs() {
    auto session = parse_json(read_text(data_dir() / "vessaro-session.json"));
    return session && session->is_object() && (*session)["tabs"].is_array()
               ? static_cast<int>((*session)["tabs"].size())
               : 0;
}

// ---- Screenshots ----

bool shooting() {
    const char* dir = std::getenv("VESSARO_SCREENSHOT_DIR");
    return dir && *dir;
}

std::string shot_path(const std::string& name) {
    return (fs::path(std::getenv("VESSARO_SCREENSHOT_DIR")) / name).string();
}

// The screen under a rectangle in physical pixels.
void capture_screen(const std::string& name, int x, int y, int width, int height) {
    // Lets the card's fade and the window's first frame end before the shot.
    std::this_thread::sleep_for(600ms);
    const std::string command = "import -window root -crop " + std::to_string(width) + "x" +
                                std::to_string(height) + "+" + std::to_string(x) + "+" +
                                std::to_string(y) + " +repage '" + shot_path(name) +
                                "' >/dev/null 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << name;
}

void shoot_main(const std::string& name) {
    if (!shooting()) {
        return;
    }
    const auto at = browser().windows.window_inner_position("main");
    const auto size = browser().windows.window_inner_size("main");
    ASSERT_TRUE(at && size);
    capture_screen(name, static_cast<int>(at->x), static_cast<int>(at->y),
                   static_cast<int>(size->width), static_cast<int>(size->height));
}

// ---- The chrome's sign-in card and chip ----

// "Sign in/chooser", "Sign in/email", "Reset password/form", "Reset password/sent", or "none".
std::string card_view() {
    auto view = chrome_value(R"((() => {
        const card = document.querySelector('.signin-card');
        if (!card) return 'none';
        const part = card.querySelector('.signin-chooser') ? 'chooser'
            : card.querySelector('.signin-email') ? 'email'
            : card.querySelector('.signin-sent') ? 'sent' : 'form';
        return card.getAttribute('aria-label') + '/' + part; })())");
    return view.is_string() ? view.get<std::string>() : "<unreadable>";
}

std::string card_error() {
    auto error =
        chrome_value("document.querySelector('.signin-card .signin-error')?.textContent ?? ''");
    return error.is_string() ? error.get<std::string>() : "<unreadable>";
}

std::string field_value(const std::string& name) {
    auto value = chrome_value("document.querySelector('.signin-card input[name=" + name +
                              "]')?.value ?? null");
    return value.is_string() ? value.get<std::string>() : "<none>";
}

std::string chip_label() {
    auto label =
        chrome_value("document.querySelector('.profilechip-btn')?.getAttribute('aria-label')");
    return label.is_string() ? label.get<std::string>() : "<none>";
}

// Clicks the middle of an element of a window's chrome once it is enabled and has stopped
// moving (the chooser's buttons fold away while a method works, and come back; the toolbar
// slides in).
void click(const std::string& selector, const std::string& window) {
    const std::string ready = "(() => { const e = document.querySelector(" +
                              to_json_text(Json(selector)) +
                              "); return !!e && !e.disabled && !e.closest('.signin-folded') && "
                              "e.getAnimations().length === 0; })()";
    std::optional<shell::Rect> last;
    std::optional<shell::Rect> settled;
    ASSERT_TRUE(wait_until([&] {
        const auto now =
            chrome_shows(ready, window) ? element_rect(window, selector) : std::nullopt;
        if (now && last && now->x == last->x && now->y == last->y && now->width == last->width &&
            now->height == last->height) {
            settled = now;
        }
        last = now;
        return settled.has_value();
    })) << selector;
    click_in_window(window, {settled->x + settled->width / 2, settled->y + settled->height / 2});
}

// Clicks into a field of the card, selects what it holds and types over it.
void type_into(const std::string& name, const std::string& text) {
    ASSERT_NO_FATAL_FAILURE(click(".signin-card input[name=" + name + "]"));
    press_keys("ctrl+a");
    if (text.empty()) {
        press_keys("BackSpace");
    } else {
        type_text(text);
    }
    ASSERT_TRUE(wait_until([&] { return field_value(name) == text; })) << field_value(name);
}

// Makes the main window's active tab a start tab showing the card in the view named.
void show_card(const std::string& view) {
    ASSERT_TRUE(activate_window("main"));
    if (card_view() == "none") {
        press_keys("ctrl+t");
        ASSERT_TRUE(wait_until([] { return card_view() != "none"; })) << card_view();
    }
    if (card_view().starts_with("Reset password")) {
        ASSERT_NO_FATAL_FAILURE(click(".signin-back"));
    }
    if (view == "chooser" && card_view() == "Sign in/email") {
        ASSERT_NO_FATAL_FAILURE(click(".signin-back"));
    }
    if (view == "email" && card_view() == "Sign in/chooser") {
        ASSERT_NO_FATAL_FAILURE(click(kEmailButton));
    }
    ASSERT_TRUE(wait_until([&] { return card_view() == "Sign in/" + view; })) << card_view();
}

void sign_in_with_email(const std::string& email, const std::string& password) {
    ASSERT_NO_FATAL_FAILURE(show_card("email"));
    ASSERT_NO_FATAL_FAILURE(type_into("email", email));
    ASSERT_NO_FATAL_FAILURE(type_into("password", password));
    press_keys("Return");
}

Mark mark() {
    return {commands_named("create_tab").size(), commands_named("navigate_tab").size()};
}

// The id of the latest tab created at or sent to `url` after `since` ("" for none). Tab ids
// start again in a new window.
std::string tab_at(const std::string& url, Mark since) {
    std::string id;
    const std::pair<const char*, size_t> commands[] = {{"create_tab", since.created},
                                                       {"navigate_tab", since.navigated}};
    for (const auto& [command, from] : commands) {
        const auto list = commands_named(command);
        for (size_t at = from; at < list.size(); ++at) {
            if (list[at]["url"] == url) {
                id = list[at]["id"].get<std::string>();
            }
        }
    }
    return id;
}

Json in_page(const std::string& id, const std::string& script) {
    auto value = eval("tab-" + id, script, 5s);
    return value ? *value : Json("<" + value.error() + ">");
}

// The identity the service's page in a tab publishes, as "signed in as NAME" or "signed out".
std::string page_identity(const std::string& id) {
    auto seen = in_page(id,
                        "document.readyState !== 'complete' ? 'loading' : "
                        "window.__VESSARO_BROWSER__?.signedIn === true ? "
                        "'signed in as ' + window.__VESSARO_BROWSER__.name : "
                        "window.__VESSARO_BROWSER__?.signedIn === false ? 'signed out' : 'none'");
    return seen.is_string() ? seen.get<std::string>() : to_json_text(seen);
}

void put_away_suggestions() {
    const auto panel_shown = [] {
        const auto at = browser().windows.window_inner_position("omni-main");
        return at && at->x > -10000;
    };
    wait_until(panel_shown, 3s);
    press_keys("Escape");
    EXPECT_TRUE(wait_until([&] { return !panel_shown(); }));
}

void keep_application_running() {
    shell::WindowSpec keeper;
    keeper.label = "keeper";
    keeper.title = "keeper";
    keeper.inner_size = {10, 10};
    keeper.init_script = "window.__VESSARO_MENU_OVERLAY__ = { owner: 'keeper' };";
    keeper.visible = false;
    keeper.focus_on_create = false;
    keeper.skip_taskbar = true;
    ASSERT_TRUE(browser().windows.create_window(keeper));
}

// Clears the browser through the open chip's button and waits for every browser window to go.
void clear_for_next_user(const std::function<void()>& chip_open) {
    ASSERT_TRUE(activate_window("main"));
    ASSERT_NO_FATAL_FAILURE(click(".profilechip-btn"));
    ASSERT_TRUE(wait_until([] { return element_rect("main", ".profilechip-clear").has_value(); }));
    if (chip_open) {
        ASSERT_NO_FATAL_FAILURE(chip_open());
    }
    ASSERT_NO_FATAL_FAILURE(click(".profilechip-clear"));
    EXPECT_TRUE(wait_until(
        [] {
            for (const auto& label : browser().windows.window_labels()) {
                if (labels::is_browser_window_label(label)) {
                    return false;
                }
            }
            return true;
        },
        40s));
}

// Opens the main window again, as the application does when activated without a window, and
// answers where its commands begin.
Mark reopen_main_window() {
    const Mark from = mark();
    EXPECT_FALSE(browser().windows.has_window("main"));
    windows::reopen_browser_window(browser());
    EXPECT_TRUE(wait_until([] { return browser().windows.has_window("main"); }));
    EXPECT_TRUE(wait_for_chrome("main"));
    EXPECT_TRUE(activate_window("main"));
    if (shooting()) {
        browser().windows.set_window_size("main", {1100, 720}, shell::Unit::Logical);
    }
    return from;
}

// Saves the active tab's page with the toolbar's star.
void save_active_page() {
    ASSERT_TRUE(activate_window("main"));
    if (!toolbar_revealed()) {
        ASSERT_NO_FATAL_FAILURE(click(".tab-strip [role=tab][aria-selected=true]"));
    }
    ASSERT_TRUE(wait_until(toolbar_revealed));
    const int before = std::max(0, stored_list_size("saved"));  // -1 before the first save
    ASSERT_NO_FATAL_FAILURE(click(".star-button"));
    ASSERT_TRUE(wait_until([&] { return stored_list_size("saved") == before + 1; }));
    press_keys("Escape");
}

std::string configure_for_service_standin(const std::string& service) {
    const auto port = service.substr(service.rfind(':') + 1);
    set_config(development_config(static_cast<uint16_t>(std::stoi(port))));
    return "http://127.0.0.2:" + port;
}

}  // namespace vessaro::test

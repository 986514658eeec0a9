#pragma once

// Driving the account in the running browser against the service stand-in
// (service_standin.h), as a user does: typing into and clicking the main window's chrome.

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>

#include "base/json.h"

namespace vessaro::test {

// Configures the browser for the running stand-in at `service` (the development
// configuration on its port) and answers the origin of its Google endpoints.
std::string configure_for_service_standin(const std::string& service);

// Sets the stand-in's switches ("/__stand-in/switches").
void set_switches(const Json& switches);

// ---- The store on disk ----

std::filesystem::path data_dir();
// The number of entries of a stored list ("saved", "recents"), -1 when it is not a list.
int stored_list_size(const std::string& key);
int stored_session_tabs();

// ---- Screenshots (with VESSARO_SCREENSHOT_DIR set) ----

bool shooting();
std::string shot_path(const std::string& name);
// The screen under a rectangle in physical pixels.
void capture_screen(const std::string& name, int x, int y, int width, int height);
// The main window's inside, when shooting.
void shoot_main(const std::string& name);

// A new tab's address field shows its suggestions: waits for them briefly, and puts them away
// with Escape before a shot.
void put_away_suggestions();

// ---- The sign-in card and the chip ----

// "Sign in/chooser", "Sign in/email", "Reset password/form", "Reset password/sent", or "none".
std::string card_view();
std::string card_error();
std::string field_value(const std::string& name);
std::string chip_label();

// The chooser's buttons, in order.
inline const std::string kGoogleButton = ".signin-chooser .signin-method:nth-child(1)";
inline const std::string kMicrosoftButton = ".signin-chooser .signin-method:nth-child(2)";
inline const std::string kEmailButton = ".signin-chooser .signin-method:nth-child(4)";

// Clicks the middle of an element of a window's chrome once it is enabled and has stopped
// moving (the chooser's buttons fold away while a method works, and come back; the toolbar
// slides in).
void click(const std::string& selector, const std::string& window = "main");
// Clicks into a field of the card, selects what it holds and types over it.
void type_into(const std::string& name, const std::string& text);
// Makes the main window's active tab a start tab showing the card in the view named.
void show_card(const std::string& view);
void sign_in_with_email(const std::string& email, const std::string& password);

// ---- Tabs and what the chrome asked for them ----

// How many tabs the main window's chrome had created and sent somewhere, at a moment.
struct Mark {
    std::size_t created = 0, navigated = 0;
};
Mark mark();
// The id of the latest tab created at or sent to `url` after `since` ("" for none). Tab ids
// start again in a new window.
std::string tab_at(const std::string& url, Mark since = {});
// A script's value in a tab's page (a text in angle brackets when it failed).
Json in_page(const std::string& id, const std::string& script);
// The identity the service's page in a tab publishes, as "signed in as NAME" or "signed out".
std::string page_identity(const std::string& id);

// Saves the active tab's page with the toolbar's star and waits for the stored list to grow.
void save_active_page();

// ---- The reset ----

// Opens a hidden window of the test's own, which keeps the application running through the
// resets (they close every browser window).
void keep_application_running();
// Clears the browser through the open chip's button (`chip_open` runs while the chip is open)
// and waits for every browser window to go.
void clear_for_next_user(const std::function<void()>& chip_open = {});
// Opens the main window again, as the application does when activated without a window, and
// answers where its commands begin.
Mark reopen_main_window();

}  // namespace vessaro::test

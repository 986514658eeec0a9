#pragma once

// Driving a window's chrome in the running browser (see browser_harness.h) as a user does, and
// reading what it shows and what it asked of the shell. For suites that walk the real chrome
// with real input (desktop_input.h).

#include <cstddef>
#include <string>
#include <vector>

#include "support/browser_harness.h"

namespace vessaro::test {

// Pass to run_browser_tests: records, in arrival order, the commands the main window's chrome
// sends and the menu actions the shell delivers.
void record_main_chrome(shell::ApplicationSetup& setup);
// The arguments of every recorded command of that name, oldest first.
std::vector<Json> commands_named(const std::string& name);
std::vector<std::string> menu_actions();
// The last `count` recorded commands as text ("name {args}"), oldest first, for messages.
std::string last_commands(std::size_t count);

// The value of a script in a chrome page, or the error text in angle brackets.
Json chrome_value(const std::string& script, const std::string& window = "main");
bool chrome_shows(const std::string& script, const std::string& window = "main");
// Of the main window (without arguments, so that they can be waited for as they are), and of
// any window.
bool toolbar_revealed();
bool address_field_focused();
bool address_field_focused_in(const std::string& window);

// The main window's strip as the user reads it: tab texts in order, the selected one marked
// with "*"; and its tab ids in strip order, as the chrome last told the shell.
std::string strip();
std::vector<std::string> tab_ids();
std::string tab_id(std::size_t index);

bool page_has_focus(const std::string& id);

// Waits for a browser window that `before` did not list and answers its label ("" when none
// came in time).
std::string new_browser_window(const std::vector<std::string>& before);

// A loopback port that was free a moment ago, so that connecting to it is refused.
int closed_port();

}  // namespace vessaro::test

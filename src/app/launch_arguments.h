#pragma once

// Addresses given on the command line open as web tabs: the first launch's first address is
// the main window's first tab, and the rest (and those of later launches, which the running
// browser receives) open as new tabs in the focused browser window.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "shell/shell.h"
#include "tabs/early_tab.h"

namespace vessaro::app {

// What one command-line argument asks to open: an absolute URL as it is, an existing file as
// a file: URL, and other text as typed into the address bar (the chrome turns it into an
// address or a search). Options (beginning with "-") and empty text open nothing.
std::optional<std::string> address_from_argument(const std::string& argument,
                                                 const std::string& cwd);

// Seeds the main window with the first address, leaving the others in `args`. When that
// address can open before the chrome asks (see tabs/early_tab.h), the seed names the early tab
// and it is returned, with `nonce` in its id.
std::optional<tabs::EarlyTab> seed_main_window(shell::WindowSpec& main_window,
                                               std::vector<std::string>& args,
                                               const std::string& cwd, uint64_t nonce);

// Opens every address of a launch in the focused browser window ("main" when none has focus).
void open_launch_arguments(shell::Shell& shell, const shell::RunEvent::Arguments& arguments);

}  // namespace vessaro::app

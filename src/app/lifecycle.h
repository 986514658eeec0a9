#pragma once

#include <chrono>
#include <optional>

#include "app/browser.h"
#include "shell/shell.h"
#include "tabs/early_tab.h"

namespace vessaro::app {

// Runs once on the main thread before the main window is built: starts loading the content
// rules, and with an early tab planned for the main window, opens it as soon as they are ready
// (the window exists by then), to wait `early_tab_keep` for the chrome's claim.
void on_starting(Browser& browser, const std::optional<tabs::EarlyTab>& early_tab,
                 std::chrono::milliseconds early_tab_keep);

// Runs once on the main thread after the main window exists.
void on_started(Browser& browser);

// Every application run event: exit, window focus changes, reopen, later launches.
void on_run_event(Browser& browser, const shell::RunEvent& event);

}  // namespace vessaro::app

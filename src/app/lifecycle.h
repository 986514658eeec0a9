#pragma once

#include <chrono>
#include <optional>

#include "app/browser.h"
#include "shell/shell.h"
#include "tabs/early_tab.h"

namespace vessaro::app {

// Runs once on the main thread after the main window exists. With an early tab planned for
// the main window, it opens as soon as the content rules are ready, and waits `early_tab_keep`
// for the chrome's claim.
void on_started(Browser& browser, const std::optional<tabs::EarlyTab>& early_tab,
                std::chrono::milliseconds early_tab_keep);

// Every application run event: exit, window focus changes, reopen, later launches.
void on_run_event(Browser& browser, const shell::RunEvent& event);

}  // namespace vessaro::app

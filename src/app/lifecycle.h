#pragma once

#include "app/browser.h"
#include "shell/shell.h"

namespace vessaro::app {

// Runs once on the main thread after the main window exists.
void on_started(Browser& browser);

// Every application run event: exit, window focus changes, reopen, later launches.
void on_run_event(Browser& browser, const shell::RunEvent& event);

}  // namespace vessaro::app

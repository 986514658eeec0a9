#pragma once

#include "shell/shell.h"

namespace vessaro::app {

// Runs once on the main thread after the main window exists.
void on_started(shell::Shell& shell);

// Every application run event: exit, window focus changes, reopen, later launches.
void on_run_event(shell::Shell& shell, const shell::RunEvent& event);

}  // namespace vessaro::app

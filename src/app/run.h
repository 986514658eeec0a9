#pragma once

#include <chrono>

#include "shell/application.h"

namespace vessaro::app {

// What a run may change about start-up.
struct StartOptions {
    // How long the early tab of a command-line address waits for the chrome's claim.
    std::chrono::milliseconds early_tab_keep{20000};
};

// The browser's application setup: identity, the configured main window, the access rule,
// services and hooks. Building it registers the compiled-in assets; it runs on a thread with
// a large stack, and a failure ends the process with status 101.
shell::ApplicationSetup make_application_setup(const StartOptions& options = {});

// Starts the browser and runs it until the user quits; returns the process's exit status.
int run(int argc, char** argv);

}  // namespace vessaro::app

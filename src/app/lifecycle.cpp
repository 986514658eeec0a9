#include "app/lifecycle.h"

#include <type_traits>

#include "app/journal.h"
#include "app/launch_arguments.h"
#include "page/page_observer.h"

namespace vessaro::app {

void on_started(shell::Shell& shell) {
    // Tabs report their page loads to page observation, which sits above them.
    page::install_page_observation();
    // Content rules are compiled first (once content blocking exists), then crashes are
    // journaled, then the launch is recorded.
    configure_journal(shell.data_dir());
    install_panic_hook();
    journal().on_launch();
}

void on_run_event(shell::Shell& shell, const shell::RunEvent& event) {
    if (std::holds_alternative<shell::RunEvent::Exit>(event.event)) {
        // Deleting the sentinel is what marks this run as cleanly ended.
        journal().remove_sentinel();
    } else if (const auto* arguments = std::get_if<shell::RunEvent::Arguments>(&event.event)) {
        open_launch_arguments(shell, *arguments);
    }
}

}  // namespace vessaro::app

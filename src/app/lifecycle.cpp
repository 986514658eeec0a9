#include "app/lifecycle.h"

#include <type_traits>

#include "app/journal.h"
#include "app/labels.h"
#include "app/launch_arguments.h"
#include "page/page_observer.h"
#include "windows/browser_windows.h"
#include "windows/panels.h"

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
    } else if (const auto* focus = std::get_if<shell::RunEvent::WindowFocus>(&event.event)) {
        // Only tool panels react to focus changes here; other windows' are the shell's.
        if (is_tool_panel_label(focus->label)) {
            windows::tool_panel_focus_changed(shell, focus->label, focus->focused);
        }
    } else if (const auto* reopen = std::get_if<shell::RunEvent::Reopen>(&event.event)) {
        // With a window visible, activating the application is left to the shell.
        if (!reopen->has_visible_windows) {
            windows::reopen_browser_window(shell);
        }
    } else if (const auto* arguments = std::get_if<shell::RunEvent::Arguments>(&event.event)) {
        open_launch_arguments(shell, *arguments);
    }
}

}  // namespace vessaro::app

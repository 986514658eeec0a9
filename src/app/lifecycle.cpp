#include "app/lifecycle.h"

#include <cstdio>
#include <functional>
#include <type_traits>

#include "app/crash_recorder.h"
#include "app/launch_arguments.h"
#include "base/labels.h"
#include "windows/browser_windows.h"
#include "windows/panels.h"

namespace vessaro::app {

void on_starting(Browser& browser, const std::optional<tabs::EarlyTab>& early_tab,
                 std::chrono::milliseconds early_tab_keep) {
    // The early tab's first request waits for the content rules.
    std::function<void()> open_early;
    if (early_tab) {
        browser.tabs.early.plan(*early_tab, "main");
        open_early = [&browser, id = early_tab->id, early_tab_keep] {
            const shell::Rect size{0, 0, windows::kBrowserWindowSize.width,
                                   windows::kBrowserWindowSize.height};
            if (auto opened = tabs::open_early_tab(browser.tabs, id, size, early_tab_keep);
                !opened) {
                std::fprintf(stderr, "vessaro: the first page could not open early: %s\n",
                             opened.error().c_str());
            }
        };
    }
    browser.blocking.start(std::move(open_early));
}

void on_started(Browser& browser) {
    // Content rules are loading already; crashes are journaled, then the launch is recorded.
    install_panic_hook(browser.journal);
    browser.journal.on_launch();
}

void on_run_event(Browser& browser, const shell::RunEvent& event) {
    if (std::holds_alternative<shell::RunEvent::Exit>(event.event)) {
        // Downloads still running end with the program and leave nothing in the staging folder.
        browser.downloads.abandon_all();
        // Deleting the sentinel is what marks this run as cleanly ended.
        browser.journal.remove_sentinel();
    } else if (const auto* focus = std::get_if<shell::RunEvent::WindowFocus>(&event.event)) {
        // Only tool panels react to focus changes here; other windows' are the shell's.
        if (labels::is_tool_panel_label(focus->label)) {
            windows::tool_panel_focus_changed(browser.windows, focus->label, focus->focused);
        }
    } else if (const auto* reopen = std::get_if<shell::RunEvent::Reopen>(&event.event)) {
        // With a window visible, activating the application is left to the shell.
        if (!reopen->has_visible_windows) {
            windows::reopen_browser_window(browser.shell);
        }
    } else if (const auto* arguments = std::get_if<shell::RunEvent::Arguments>(&event.event)) {
        open_launch_arguments(browser.shell, *arguments);
    }
}

}  // namespace vessaro::app

#pragma once

// Everything the browser keeps for the life of the program: the platform and one owned object
// per subsystem, created at start-up before the first window and destroyed after the shell has
// stopped its workers. Command handlers, the start-up hook and the run and menu handlers reach
// what they need through it; tests build fresh ones over fakes.

#include <type_traits>

#include "app/journal.h"
#include "downloads/downloads.h"
#include "page/page_observation.h"
#include "privacy/content_blocking.h"
#include "privacy/editor_recovery.h"
#include "privacy/media_permission.h"
#include "privacy/site_data.h"
#include "shell/shell.h"
#include "tabs/tabs.h"
#include "windows/window_manager.h"

namespace vessaro::app {

struct Browser {
    explicit Browser(shell::Shell platform)
        : shell(platform),
          downloads(platform, downloads::settings_from_config()),
          tabs(platform, downloads),
          page(tabs),
          blocking(tabs),
          site_data(platform),
          editor_recovery(tabs, site_data),
          media_permissions(tabs),
          windows(platform),
          journal(platform.app.data_dir()) {}
    Browser(const Browser&) = delete;
    Browser& operator=(const Browser&) = delete;

    shell::Shell shell;
    downloads::Downloads downloads;
    tabs::Tabs tabs;
    page::PageObservation page;
    privacy::ContentBlocking blocking;
    privacy::SiteData site_data;
    // Built after page observation, so that at a navigation start it runs after the tab's user
    // agent is set.
    privacy::EditorRecovery editor_recovery;
    privacy::MediaPermissions media_permissions;
    windows::WindowManager windows;
    Journal journal;

    // The part a handler takes as its context: the browser itself, the platform or one of its
    // capabilities, or a subsystem's object.
    template <typename Part>
    Part& part() {
        if constexpr (std::is_same_v<Part, Browser>) {
            return *this;
        } else if constexpr (std::is_same_v<Part, shell::Shell>) {
            return shell;
        } else if constexpr (std::is_same_v<Part, shell::Windows>) {
            return shell.windows;
        } else if constexpr (std::is_same_v<Part, shell::WebViews>) {
            return shell.web_views;
        } else if constexpr (std::is_same_v<Part, shell::Events>) {
            return shell.events;
        } else if constexpr (std::is_same_v<Part, shell::AppServices>) {
            return shell.app;
        } else if constexpr (std::is_same_v<Part, shell::Threads>) {
            return shell.threads;
        } else if constexpr (std::is_same_v<Part, shell::Http>) {
            return shell.http;
        } else if constexpr (std::is_same_v<Part, downloads::Downloads>) {
            return downloads;
        } else if constexpr (std::is_same_v<Part, tabs::Tabs>) {
            return tabs;
        } else if constexpr (std::is_same_v<Part, page::PageObservation>) {
            return page;
        } else if constexpr (std::is_same_v<Part, privacy::ContentBlocking>) {
            return blocking;
        } else if constexpr (std::is_same_v<Part, privacy::SiteData>) {
            return site_data;
        } else if constexpr (std::is_same_v<Part, windows::WindowManager>) {
            return windows;
        } else {
            static_assert(std::is_same_v<Part, Journal>, "not a part of the browser");
            return journal;
        }
    }
};

}  // namespace vessaro::app

#pragma once

// Document-editor recovery: once per installation, the first time a tab starts loading a page of
// the document editor or the file-storage service (the configured editor hosts), the caches that
// site keeps in the tab stores are cleared and the tab reloads, so that the editor does not run
// on what it cached for the user agent tabs presented before. A marker file in the application's
// data directory (not its cache directory, which users clear) records that it was done.

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "privacy/site_data.h"
#include "shell/shell.h"
#include "tabs/tabs.h"

namespace vessaro::privacy {

// The marker's file name in the data directory; its content is "1", its existence is what
// counts.
inline constexpr std::string_view kEditorClearMarker = "ua_migration_cleared_google_v1";

// The marker's path, or nothing when the data directory is unknown.
std::optional<std::filesystem::path> editor_clear_flag_path(shell::AppServices& app);

struct EditorRecovery {
    // Subscribes to every tab's page loads. Subscribe it after page observation, which sets a
    // tab's user agent at the start of each load: the check runs after that.
    EditorRecovery(tabs::Tabs& observed, SiteData& cleared_through);
    EditorRecovery(const EditorRecovery&) = delete;
    EditorRecovery& operator=(const EditorRecovery&) = delete;

    // The check made at every navigation start of a tab: on an editor host, when neither this
    // run nor an earlier one (the marker) did it, writes the marker, clears the host's caches in
    // the tab stores and then reloads the tab if it is still open. True when it started the
    // clean-up. Failures (no data directory, an unwritable marker) are ignored; the navigation
    // is never held up.
    bool maybe_recover_once(const std::string& tab_id, const std::string& url);

    shell::Shell shell;
    SiteData& site_data;
    // Set when the clean-up starts in this run, before the marker is written, so that it is
    // attempted at most once per run even when the marker cannot be written.
    std::atomic<bool> cleared{false};
};

}  // namespace vessaro::privacy

#include "privacy/editor_recovery.h"

#include <memory>
#include <system_error>

#include "base/file_util.h"
#include "base/labels.h"
#include "base/url.h"
#include "tabs/host_rules.h"
#include "tabs/tab_observer.h"

namespace vessaro::privacy {

namespace {

// Writes the marker: its folder with any missing parents (0777 less the process's mask), then
// "1". Every failure is ignored; the clean-up goes on, and a later run tries again.
void write_marker(const std::filesystem::path& marker) {
    std::error_code error;
    std::filesystem::create_directories(marker.parent_path(), error);
    std::filesystem::path temp = marker;
    temp += ".tmp";
    (void)replace_file(marker, temp, "1");
}

class RecoveryObserver final : public tabs::TabObserver {
public:
    explicit RecoveryObserver(EditorRecovery& recovery) : m_recovery(recovery) {}

    void tab_created(const std::shared_ptr<tabs::TabState>&) override {}
    void load_started(const std::shared_ptr<tabs::TabState>& tab, const std::string& url) override {
        m_recovery.maybe_recover_once(tab->id(), url);
    }
    void load_committed(const std::shared_ptr<tabs::TabState>&, const std::string&) override {}
    void load_finished(const std::shared_ptr<tabs::TabState>&, const std::string&) override {}
    void load_failed(const std::shared_ptr<tabs::TabState>&, const std::string&,
                     const std::string&) override {}

private:
    EditorRecovery& m_recovery;
};

}  // namespace

std::optional<std::filesystem::path> editor_clear_flag_path(shell::AppServices& app) {
    auto data = app.data_dir();
    if (!data || data->empty()) {
        return std::nullopt;
    }
    return *data / kEditorClearMarker;
}

EditorRecovery::EditorRecovery(tabs::Tabs& observed, SiteData& cleared_through)
    : shell(observed.shell), site_data(cleared_through) {
    observed.observers.subscribe(std::make_shared<RecoveryObserver>(*this));
}

bool EditorRecovery::maybe_recover_once(const std::string& tab_id, const std::string& url) {
    auto parsed = Url::parse(url);
    if (!parsed) {
        return false;
    }
    const std::string host = parsed->hostname();
    if (host.empty() || !tabs::is_google_editor_host(host) || cleared.load()) {
        return false;
    }
    auto marker = editor_clear_flag_path(shell.app);
    if (!marker) {
        return false;
    }
    // A file, a folder or a link at the marker's path: done before.
    std::error_code error;
    if (std::filesystem::symlink_status(*marker, error).type() !=
        std::filesystem::file_type::not_found) {
        return false;
    }
    // Two tabs navigating at once start at most one clean-up.
    if (cleared.exchange(true)) {
        return false;
    }
    write_marker(*marker);

    // The caches of the host's site in the tab stores and the chrome's: the host itself, its
    // subdomains and its parent domains short of a public suffix.
    shell::WebViews& web_views = shell.web_views;
    const std::string label = labels::tab_label(tab_id);
    clear_site_caches_then(site_data, host, [&web_views, label] {
        // A tab closed meanwhile is not reloaded; its caches are cleared all the same.
        if (web_views.has_web_view(label)) {
            web_views.reload(label, false);
        }
    });
    return true;
}

}  // namespace vessaro::privacy

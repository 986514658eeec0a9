/*
 * Follows a download from the shell's request to its final event. A request gets a name, an id and
 * a path in the staging folder, and is kept in m_running under the shell's key. Completion takes
 * that entry out and hands it to a spawned task, which deletes a failed file or runs the finishing
 * checks and reports the outcome. m_mutex guards only the map; file work, scanning and events
 * happen outside it.
 */
#include "downloads/downloads.h"

#include <cstdio>

#include "base/clock.h"
#include "base/config.h"
#include "base/file_util.h"
#include "downloads/file_names.h"
#include "protocol/events.h"

namespace vessaro::downloads {

std::atomic<uint64_t> DL_SEQ{0};

// The counter separates downloads that start in the same millisecond, such as "1700000000000-4"
// and "1700000000000-5". It restarts at 0 with the process, so the time part is what tells runs
// apart.
std::string next_download_id(uint64_t now_ms) {
    return std::to_string(now_ms) + "-" + std::to_string(DL_SEQ.fetch_add(1));
}

DownloadSettings settings_from_config() {
    DownloadSettings settings;
    // An endpoint that is refused does not stop downloads: the reason goes to stderr, the setting
    // stays unset, and finished() then installs no scan step.
    auto endpoint = scan_endpoint_from(config().scan_endpoint);
    if (endpoint) {
        settings.scan_endpoint = std::move(*endpoint);
    } else {
        std::fprintf(stderr, "vessaro: no malware scan: %s\n", endpoint.error().c_str());
    }
    settings.clock = now_ms;
    settings.file_ops = make_posix_file_ops();
    return settings;
}

Downloads::Downloads(shell::Shell platform, DownloadSettings settings)
    : m_shell(platform), m_settings(std::move(settings)) {}

std::optional<std::filesystem::path> Downloads::requested(const DownloadOrigin& origin,
                                                          const shell::DownloadRequest& request) {
    PendingDownload download;
    download.tab_id = origin.tab_id;
    download.chrome = origin.chrome;
    download.is_private = origin.is_private;
    download.filename = choose_filename(
        request.suggested_filename ? std::optional<std::string_view>(*request.suggested_filename)
                                   : std::nullopt,
        request.url);

    const auto cache = m_shell.app.cache_dir();
    const std::optional<std::filesystem::path> staging =
        cache ? std::optional(*cache / kStagingFolderName) : std::nullopt;
    // Without a staging folder the download is refused: it gets an id only so that the event can
    // carry one, and is never entered in m_running, so a later finished() for its key does
    // nothing.
    if (!staging || !create_private_directories(*staging)) {
        download.id = next_download_id(m_settings.clock());
        report(download, download_event(download, "blocked", reasons::kNoStagingFolder));
        return std::nullopt;
    }
    // The unique prefix keeps two downloads with the same file name apart in the staging folder.
    download.id = next_download_id(m_settings.clock()) + "-" + download.filename;
    download.path = (*staging / download.id).string();
    {
        std::lock_guard lock(m_mutex);
        m_running.insert_or_assign(request.key, download);
    }
    report(download, download_event(download, "started"));
    return download.path;
}

void Downloads::finished(shell::DownloadKey key, bool succeeded) {
    std::optional<PendingDownload> download;
    {
        std::lock_guard lock(m_mutex);
        // Removing the entry under the lock lets one caller claim it. A repeated call, or one
        // after abandon_all, finds nothing and returns.
        if (auto found = m_running.find(key); found != m_running.end()) {
            download = std::move(found->second);
            m_running.erase(found);
        }
    }
    if (!download) {
        return;
    }
    // The task owns its copy of the download but uses `this`, so the Downloads object must outlive
    // it.
    m_shell.threads.spawn([this, download = std::move(*download), succeeded] {
        if (!succeeded) {
            m_settings.file_ops->unlink(download.path);
            report(download, download_event(download, "error", reasons::kIncomplete));
            return;
        }
        FinishEnvironment env{*m_settings.file_ops, m_shell.app.downloads_dir(), {}};
        if (m_settings.scan_endpoint) {
            env.scan = [this](const FileDigest& digest) {
                auto answer =
                    m_shell.http.post_json(*m_settings.scan_endpoint, scan_request_body(digest),
                                           shell::HttpLimits{kMaxScanAnswerBytes, kScanTimeout});
                // A failed request yields a default ScanVerdict instead of an error.
                return answer ? read_scan_answer(*answer) : ScanVerdict{};
            };
        }
        report(download, handle_finished_download(download, env));
    });
}

void Downloads::abandon_all() {
    std::map<shell::DownloadKey, PendingDownload> running;
    {
        std::lock_guard lock(m_mutex);
        // Swapping empties the map in one step, so the lock is not held during the deletions.
        // Downloads already claimed by finished() are not touched, and no events are sent.
        running.swap(m_running);
    }
    for (const auto& [key, download] : running) {
        m_settings.file_ops->unlink(download.path);
    }
}

size_t Downloads::running_count() const {
    std::lock_guard lock(m_mutex);
    return m_running.size();
}

// Called from requested() and from spawned tasks, so emitting must work from either thread.
void Downloads::report(const PendingDownload& download, const DownloadEvent& event) {
    protocol::emit_to(m_shell.events, download.chrome, protocol::events::kTabDownload,
                      download_payload(event));
}

}  // namespace vessaro::downloads

#pragma once

// The downloads of every tab: where the engine writes each one (a staging folder of the
// application's, never the Downloads folder itself), the table of those still running, keyed
// by the download, and what happens when the engine has finished one. Every step is reported
// to the chrome that owned the tab when the download started, as "tab://download".

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "downloads/file_ops.h"
#include "downloads/finished_download.h"
#include "shell/shell.h"

namespace vessaro::downloads {

// Numbers the download ids of the whole process; ids stay distinct across tabs and windows.
extern std::atomic<uint64_t> DL_SEQ;

// A download id: milliseconds since the epoch, "-", the next number of DL_SEQ.
std::string next_download_id(uint64_t now_ms);

// The staging folder's name in the application's cache directory.
inline constexpr std::string_view kStagingFolderName = "downloads-quarantine";

// How long the scan service may take to answer.
inline constexpr std::chrono::seconds kScanTimeout{10};

struct DownloadSettings {
    // The scan service's URL; nothing when none is configured.
    std::optional<std::string> scan_endpoint;
    std::function<uint64_t()> clock;
    std::shared_ptr<FileOps> file_ops;
};

// The deployment's settings: the configured scan endpoint (one line on standard error, and no
// service, when it is not an acceptable URL), the system clock and the real file system.
DownloadSettings settings_from_config();

// The tab a download starts in.
struct DownloadOrigin {
    std::string tab_id;
    // The label of the chrome that owns the tab now.
    std::string chrome;
    bool is_private = false;
};

class Downloads {
public:
    Downloads(shell::Shell platform, DownloadSettings settings);
    Downloads(const Downloads&) = delete;
    Downloads& operator=(const Downloads&) = delete;

    // The engine is about to start a download: chooses its name, stages it and reports
    // "started"; the staging path the engine is to write, or nothing to refuse it (reported
    // "blocked" when no staging folder can be made).
    std::optional<std::filesystem::path> requested(const DownloadOrigin& origin,
                                                   const shell::DownloadRequest& request);
    // The engine has finished writing (or given up on) a download it was given a staging path
    // for. The checks and the move run on a worker; a download not in the table is ignored.
    void finished(shell::DownloadKey key, bool succeeded);
    // When the program quits: forgets the downloads still running and deletes their staging
    // files (the engine cancels them).
    void abandon_all();

    size_t running_count() const;

private:
    void report(const PendingDownload& download, const DownloadEvent& event);

    shell::Shell m_shell;
    DownloadSettings m_settings;
    mutable std::mutex m_mutex;
    std::map<shell::DownloadKey, PendingDownload> m_running;
};

}  // namespace vessaro::downloads

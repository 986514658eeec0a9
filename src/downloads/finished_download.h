#pragma once

// A tab's download and the steps it goes through: its events as the owner chrome hears them,
// and the checks and the move that decide what becomes of a file the engine has finished
// writing into the staging folder.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "downloads/file_ops.h"
#include "downloads/scan_service.h"

namespace vessaro::downloads {

// One started download, from the engine's go-ahead until it has finished.
struct PendingDownload {
    // The staging file the engine writes to.
    std::string path;
    // The cleaned name to save it under in Downloads.
    std::string filename;
    // The id the chrome knows it by: the staging file's name.
    std::string id;
    // The tab it started in, the chrome that owned the tab then (which hears every step), and
    // whether the tab was private.
    std::string tab_id;
    std::string chrome;
    bool is_private = false;
};

// One step of a download, as "tab://download" carries it.
struct DownloadEvent {
    std::string tab_id;
    std::string id;
    std::string phase;  // "started", "saved", "unscanned", "blocked" or "error".
    std::string filename;
    std::optional<std::string> path;
    std::optional<std::string> reason;
    std::optional<uint16_t> risk_score;

    bool operator==(const DownloadEvent&) const = default;
};

// A step of `download` under its own name, with a reason when there is one.
DownloadEvent download_event(const PendingDownload& download, std::string_view phase,
                             std::optional<std::string_view> reason = std::nullopt);

Json download_payload(const DownloadEvent& event);

// The reasons the chrome is given.
namespace reasons {
inline constexpr std::string_view kNoStagingFolder = "Could not create a secure scan location";
inline constexpr std::string_view kIncomplete = "Download did not complete";
inline constexpr std::string_view kUnreadable = "Downloaded file could not be read for scanning";
inline constexpr std::string_view kNotSaved = "Could not save the downloaded file";
inline constexpr std::string_view kNoScanEndpoint =
    "Saved without full malware scan (scan endpoint not configured)";
inline constexpr std::string_view kScanUnavailable =
    "Saved without full malware scan (scan service unavailable)";
}  // namespace reasons

// What the checks of a finished download use.
struct FinishEnvironment {
    FileOps& ops;
    // The user's Downloads folder; nothing when it cannot be determined.
    std::optional<std::filesystem::path> downloads_dir;
    // Asks the scan service about a file; empty when no service is configured.
    std::function<ScanVerdict(const FileDigest&)> scan;
};

// Decides the fate of a download the engine finished writing: reads its first bytes, names an
// extension-less file after its content, refuses programs and scripts (deleting them), asks
// the scan service when there is one, and moves the file into Downloads under a free name.
// Returns the download's last event; its `filename` is the name the file was saved under.
// A private download leaves no staging file behind, even when saving fails.
DownloadEvent handle_finished_download(const PendingDownload& download,
                                       const FinishEnvironment& env);

}  // namespace vessaro::downloads

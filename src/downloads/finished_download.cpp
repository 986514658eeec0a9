/*
 * Decides what becomes of a staged download and builds the event that reports it. The checks run
 * from cheap to costly: the first bytes, then the digest and the scan service when there is one.
 * The move comes last, so a refused file is still in the staging folder and is deleted there. Each
 * way out returns one event, and nothing is kept between calls: the download and the environment
 * supply all that is needed.
 */
#include "downloads/finished_download.h"

#include <array>

#include "downloads/content_checks.h"
#include "downloads/file_names.h"
#include "downloads/move_file.h"

namespace vessaro::downloads {

namespace {

// A download that ends without a saved file; a private one takes its staging file with it.
DownloadEvent not_saved(const PendingDownload& download, const FinishEnvironment& env,
                        std::string_view reason) {
    // Otherwise the staging file is left where it is.
    if (download.is_private) {
        env.ops.unlink(download.path);
    }
    return download_event(download, "error", reason);
}

DownloadEvent blocked(const PendingDownload& download, const FinishEnvironment& env,
                      std::string filename, std::string_view label, uint16_t risk_score) {
    env.ops.unlink(download.path);
    DownloadEvent event = download_event(download, "blocked", label);
    // Replaces the name download_event copied from the download, since an extension may have been
    // added to it after the download started.
    event.filename = std::move(filename);
    event.risk_score = risk_score;
    return event;
}

}  // namespace

DownloadEvent download_event(const PendingDownload& download, std::string_view phase,
                             std::optional<std::string_view> reason) {
    DownloadEvent event;
    event.tab_id = download.tab_id;
    event.id = download.id;
    event.phase = phase;
    event.filename = download.filename;
    if (reason) {
        event.reason = std::string(*reason);
    }
    return event;
}

Json download_payload(const DownloadEvent& event) {
    Json payload{{"tabId", event.tab_id},
                 {"id", event.id},
                 {"phase", event.phase},
                 {"filename", event.filename}};
    // Optional fields that are not set are left out of the object, not sent as null.
    if (event.path) {
        payload["path"] = *event.path;
    }
    if (event.reason) {
        payload["reason"] = *event.reason;
    }
    if (event.risk_score) {
        payload["riskScore"] = *event.risk_score;
    }
    return payload;
}

DownloadEvent handle_finished_download(const PendingDownload& download,
                                       const FinishEnvironment& env) {
    std::array<uint8_t, kHeadBytes> buffer{};
    const long read = read_head(env.ops, download.path, buffer);
    if (read < 0) {
        return not_saved(download, env, reasons::kUnreadable);
    }
    // Only the bytes really read are examined, not the zeros after them; an empty file gives an
    // empty head and is no error.
    const auto head = std::span<const uint8_t>(buffer).first(static_cast<size_t>(read));

    std::string filename = download.filename;
    // A name that has an extension keeps it, whatever the content. Otherwise "report" with a
    // sniffed "pdf" becomes "report.pdf". This comes before the refusals, so that a blocked event
    // carries the completed name too.
    if (!split_ext(filename).extension) {
        if (const auto extension = sniff_extension(head)) {
            filename += ".";
            filename += *extension;
        }
    }
    if (const auto detection = detect_executable(head)) {
        return blocked(download, env, filename, detection->label, detection->risk_score);
    }

    // These values hold when no service is configured. With one, the verdict clears the reason or
    // puts another in its place.
    std::string_view saved_phase = "unscanned";
    std::optional<std::string_view> saved_reason = reasons::kNoScanEndpoint;
    if (env.scan) {
        const std::optional<FileDigest> digest = digest_file(env.ops, download.path);
        // A file that cannot be digested ends as an error and is not passed on as unscanned.
        if (!digest) {
            return not_saved(download, env, reasons::kUnreadable);
        }
        const ScanVerdict verdict = env.scan(*digest);
        if (verdict.kind == ScanVerdict::Kind::malicious) {
            return blocked(download, env, filename, verdict.label, verdict.risk_score);
        }
        if (verdict.kind == ScanVerdict::Kind::clean) {
            saved_phase = "saved";
            saved_reason.reset();
        } else {
            // Any verdict other than malicious or clean still lets the file be saved; the phase
            // stays "unscanned" and the reason tells the user why.
            saved_reason = reasons::kScanUnavailable;
        }
    }

    // An empty path counts as no folder: joined with "/" and a name, it would point into the root
    // folder.
    if (!env.downloads_dir || env.downloads_dir->empty()) {
        return not_saved(download, env, reasons::kNotSaved);
    }
    // Nothing can be moved into a folder that is not there (a file may have its name).
    const std::string folder = env.downloads_dir->string();
    if (env.ops.make_folders(folder) < 0) {
        return not_saved(download, env, reasons::kNotSaved);
    }
    MoveResult moved = move_into_folder(env.ops, download.path, folder, filename, download.id);
    if (moved.outcome == MoveOutcome::error) {
        return not_saved(download, env, reasons::kNotSaved);
    }
    DownloadEvent event = download_event(download, saved_phase, saved_reason);
    // The move may have picked a numbered name: when "a.txt" is taken, the event says "a (1).txt",
    // matching the path.
    event.filename = std::move(moved.filename);
    event.path = std::move(moved.path);
    return event;
}

}  // namespace vessaro::downloads

#pragma once

// Moves a checked download from the staging folder into the Downloads folder without ever
// replacing a file: the first free name of "name", "name (1)" … "name (999)", then once
// "name (download id)". A rename (or a second link) keeps large files from being copied on
// one volume; across volumes the name is claimed first and the file copied in chunks.

#include <string>
#include <string_view>

#include "downloads/file_ops.h"

namespace vessaro::downloads {

enum class MoveOutcome {
    // The file is in the folder and the staging file is gone.
    saved,
    // The file is in the folder, but the staging file could not be deleted.
    saved_staging_left,
    // Nothing was saved; the staging file stays.
    error,
};

struct MoveResult {
    MoveOutcome outcome = MoveOutcome::error;
    // The path and the name the file was saved under (empty on error).
    std::string path;
    std::string filename;
    // The errno of the failure that ended the move (0 when saved).
    int error = 0;
};

// The copy moves this many bytes at a time.
inline constexpr size_t kCopyChunkBytes = 64 * 1024;

// `filename` must be a plain name (no "/", not "." or ".."), else the move fails with EINVAL.
MoveResult move_into_folder(FileOps& ops, const std::string& staging_path,
                            const std::string& folder, std::string_view filename,
                            std::string_view download_id);

}  // namespace vessaro::downloads

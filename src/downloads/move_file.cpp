#include "downloads/move_file.h"

#include <cerrno>
#include <cstdint>
#include <optional>
#include <vector>

#include "downloads/file_names.h"

namespace vessaro::downloads {

namespace {

// How the file gets its new name; a failure moves on to the next way and stays there for the
// names that follow, since the file systems involved do not change between names.
enum class Method { rename, link, copy };

// Copies `from` into the newly created `handle` (the file at `to`). On failure the partial
// copy is deleted and the negative errno returned.
int copy_into(FileOps& ops, const std::string& from, int handle, const std::string& to) {
    int error = 0;
    const int source = ops.open_read(from);
    if (source < 0) {
        error = source;
    } else {
        std::vector<uint8_t> chunk(kCopyChunkBytes);
        for (;;) {
            const long n = ops.read(source, chunk);
            if (n <= 0) {
                error = static_cast<int>(n);
                break;
            }
            error = ops.write_all(handle,
                                  std::span<const uint8_t>(chunk).first(static_cast<size_t>(n)));
            if (error < 0) {
                break;
            }
        }
        ops.close(source);
    }
    const int closed = ops.close(handle);
    if (error == 0) {
        error = closed;
    }
    if (error < 0) {
        ops.unlink(to);
    }
    return error;
}

MoveResult saved(FileOps& ops, const std::string& staging_path, std::string path,
                 std::string filename, bool staging_still_there) {
    MoveResult out;
    out.outcome = MoveOutcome::saved;
    if (staging_still_there && ops.unlink(staging_path) < 0) {
        out.outcome = MoveOutcome::saved_staging_left;
    }
    out.path = std::move(path);
    out.filename = std::move(filename);
    return out;
}

MoveResult failed(int error) {
    MoveResult out;
    out.error = -error;
    return out;
}

bool unsupported(int error) {
    return error == -EINVAL || error == -ENOSYS || error == -EOPNOTSUPP || error == -EPERM;
}

}  // namespace

MoveResult move_into_folder(FileOps& ops, const std::string& staging_path,
                            const std::string& folder, std::string_view filename,
                            std::string_view download_id) {
    // Only a plain name in the folder itself: never a path that leads elsewhere.
    if (filename.empty() || filename == "." || filename == ".." ||
        filename.find('/') != std::string_view::npos ||
        filename.find('\0') != std::string_view::npos) {
        return failed(-EINVAL);
    }
    // A saved file never carries an execute bit; the staging file is ours, so clear it there.
    if (const int error = ops.clear_exec_bits(staging_path); error < 0) {
        return failed(error);
    }
    Method method = Method::rename;
    for (unsigned attempt = 0;; ++attempt) {
        const std::optional<std::string> name = candidate_name(filename, attempt, download_id);
        if (!name) {
            return failed(-EEXIST);
        }
        const std::string target = folder + "/" + *name;
        if (method == Method::rename) {
            const int error = ops.rename_noreplace(staging_path, target);
            if (error == 0) {
                return saved(ops, staging_path, target, *name, false);
            }
            if (error == -EEXIST) {
                continue;
            }
            method = error == -EXDEV ? Method::copy : Method::link;
        }
        if (method == Method::link) {
            const int error = ops.link(staging_path, target);
            if (error == 0) {
                return saved(ops, staging_path, target, *name, true);
            }
            if (error == -EEXIST) {
                continue;
            }
            if (!unsupported(error) && error != -EXDEV && error != -EMLINK) {
                return failed(error);
            }
            method = Method::copy;
        }
        const int handle = ops.create_exclusive(target);
        if (handle == -EEXIST) {
            continue;
        }
        if (handle < 0) {
            return failed(handle);
        }
        if (const int error = copy_into(ops, staging_path, handle, target); error < 0) {
            return failed(error);
        }
        return saved(ops, staging_path, target, *name, true);
    }
}

}  // namespace vessaro::downloads

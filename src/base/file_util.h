#pragma once

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vessaro {

// Files the program keeps for the user (store values, the journal, its marks) are readable by
// the user alone: they are created rw------- and their directories rwx------.
inline constexpr mode_t kPrivateFileMode = 0600;
inline constexpr mode_t kPrivateDirectoryMode = 0700;

// Creates `path` and any missing parents, each new one rwx------ (less the process's mask).
// Directories that exist already keep their modes. Failures carry the system's error text.
Result<void> create_private_directories(const std::filesystem::path& path);

// The whole content of a file, or nothing when it cannot be opened or read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Replaces `path` with `content` so that a reader (or the next start after the process is
// killed) sees either the old file or the new one, never a mix: the content goes to
// `temp_path` (a sibling on the same file system) first and is flushed to the disk, then the
// temporary file is renamed over `path`. The new file has `mode` (less the process's mask).
//
// The temporary file is created afresh and exclusively: whatever is at `temp_path` first (a
// file left by a crash, a planted symbolic link) is unlinked, never written through, and the
// creation refuses to follow a link planted between the two steps. The rename replaces a
// symbolic link at `path` itself rather than the file it points to. When a step fails the
// temporary file is removed and `path` is left as it was.
// Failures carry the system's error text.
Result<void> replace_file(const std::filesystem::path& path, const std::filesystem::path& temp_path,
                          std::string_view content, mode_t mode = kPrivateFileMode);

// Writes all of `content` to the open file `fd`, retrying short writes and interruptions;
// false (with errno set) on a failure.
bool write_all(int fd, std::string_view content);

// Appends `content` with a single write call, so that a concurrent reader never sees half of
// it. Creates the file rw------- (less the process's mask); refuses to write through a symbolic
// link at `path` ("Too many levels of symbolic links").
Result<void> append_file(const std::filesystem::path& path, std::string_view content);

}  // namespace vessaro

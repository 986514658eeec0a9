#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vessaro {

// The whole content of a file, or nothing when it cannot be opened or read.
std::optional<std::string> read_file(const std::filesystem::path& path);

// Replaces `path` with `content` so that a reader (or the next start after the process is
// killed) sees either the old file or the new one, never a mix: the content goes to
// `temp_path` (a sibling on the same file system) first and is flushed to the disk, then the
// temporary file is renamed over `path`.
// Failures carry the system's error text.
Result<void> replace_file(const std::filesystem::path& path, const std::filesystem::path& temp_path,
                          std::string_view content);

// Writes all of `content` to the open file `fd`, retrying short writes and interruptions;
// false (with errno set) on a failure.
bool write_all(int fd, std::string_view content);

// Appends `content` with a single write call, so that a concurrent reader never sees half of
// it. Creates the file with mode rw-rw-rw- less the process's mask.
Result<void> append_file(const std::filesystem::path& path, std::string_view content);

}  // namespace vessaro

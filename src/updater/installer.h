#pragma once

// Putting a verified update in place for the next start.

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace vessaro::updater {

// The path of the running executable (from /proc/self/exe). When the file has already been
// replaced, the kernel appends " (deleted)" to the old name; that suffix is dropped so the
// path names the file that will run next time.
Result<std::filesystem::path> running_executable();

// Replaces `target` with `content` as an executable (mode 0755). The content goes to a fresh
// temporary file beside the target (created exclusively, so nothing planted there is
// followed), is flushed to disk and then renamed over the target in one step: a program
// running from the old file keeps it, and the next start finds either the old file or the
// whole new one. On failure the temporary file is removed and the error reads "cannot install
// the update: …". Call only with content whose signature has been verified.
Result<void> install_executable(const std::filesystem::path& target, std::string_view content);

}  // namespace vessaro::updater

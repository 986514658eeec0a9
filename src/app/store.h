#pragma once

// The key-value store: a minimal persistent string-to-string map for the chrome, one file per
// key in the application data directory, read and written as whole values.
//
// File format: "vessaro-" + key + ".json" holds exactly the value text last written, byte for
// byte (the store does not parse it; the chrome happens to store JSON texts). A write goes to
// "vessaro-" + key + ".json.tmp" first and is then renamed over the file, so a reader, or the
// next start after a crash during a write, sees the old value or the new one, never a mix.
// Value files are rw------- and a data directory the store creates is rwx------; a temporary
// file left by a crash or a symbolic link planted at either name is never written through.
//
// Keys are non-empty and made of ASCII letters, digits, "-" and "_" only, so that a key can
// never name a file outside the data directory.
//
// A file that cannot be a value (not valid UTF-8, or larger than `kStoreValueLimit`) reads as
// missing; the next write of its key first moves it aside as "vessaro-" + key +
// ".json.unreadable" (replacing an older one), so the damaged bytes are kept for inspection.
//
// There is no lock: the commands that use the store are handled one at a time, so two writes
// of the same key never overlap.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vessaro::app {

inline constexpr std::string_view kInvalidStoreKey = "invalid store key";
// The largest value file read back, in bytes; the chrome's lists stay far below it.
inline constexpr std::uintmax_t kStoreValueLimit = 16 * 1024 * 1024;

// The file of `key` in `data_dir`, or nothing when the key is invalid or the directory is
// unknown.
std::optional<std::filesystem::path> store_path(
    const std::optional<std::filesystem::path>& data_dir, std::string_view key);

// The stored text, unchanged; nothing for an invalid key, a missing or unreadable file, a file
// larger than `kStoreValueLimit`, or a file that is not valid UTF-8.
std::optional<std::string> store_get(const std::optional<std::filesystem::path>& data_dir,
                                     std::string_view key);

// Replaces the value of `key`. Fails with "invalid store key" for an invalid key or an unknown
// directory, and with the system's error text when the file cannot be written, in which case
// the old value stays intact.
Result<void> store_set(const std::optional<std::filesystem::path>& data_dir, std::string_view key,
                       std::string_view value);

}  // namespace vessaro::app

#include "app/store.h"

#include <algorithm>

#include "base/file_util.h"
#include "base/text.h"

namespace vessaro::app {

namespace fs = std::filesystem;

namespace {

bool is_valid_key(std::string_view key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// Whether the file at `path` is too large to be a value; false when it cannot be examined.
bool too_large(const fs::path& path) {
    std::error_code error;
    const auto size = fs::file_size(path, error);
    return !error && size > kStoreValueLimit;
}

// Moves a regular file at `path` that cannot be read back as a value out of the way, so that
// the write replacing it does not destroy it.
void move_damaged_aside(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(fs::symlink_status(path, error))) {
        return;
    }
    bool damaged = too_large(path);
    if (!damaged) {
        const std::optional<std::string> value = read_file(path);
        damaged = value && !is_valid_utf8(*value);
    }
    if (damaged) {
        fs::path aside = path;
        aside += ".unreadable";
        fs::rename(path, aside, error);
    }
}

}  // namespace

std::optional<fs::path> store_path(const std::optional<fs::path>& data_dir, std::string_view key) {
    if (!is_valid_key(key) || !data_dir) {
        return std::nullopt;
    }
    return *data_dir / ("vessaro-" + std::string(key) + ".json");
}

std::optional<std::string> store_get(const std::optional<fs::path>& data_dir,
                                     std::string_view key) {
    const std::optional<fs::path> path = store_path(data_dir, key);
    if (!path) {
        return std::nullopt;
    }
    if (too_large(*path)) {
        return std::nullopt;
    }
    std::optional<std::string> value = read_file(*path);
    if (!value || !is_valid_utf8(*value)) {
        return std::nullopt;
    }
    return value;
}

Result<void> store_set(const std::optional<fs::path>& data_dir, std::string_view key,
                       std::string_view value) {
    const std::optional<fs::path> path = store_path(data_dir, key);
    if (!path) {
        return Error{std::string(kInvalidStoreKey)};
    }
    // A failure to create the directory shows up, with its reason, when the file is written.
    (void)create_private_directories(*data_dir);
    move_damaged_aside(*path);
    fs::path temp_path = *path;
    temp_path += ".tmp";
    return replace_file(*path, temp_path, value);
}

}  // namespace vessaro::app

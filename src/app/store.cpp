#include "app/store.h"

#include <algorithm>

#include "base/file_util.h"

namespace vessaro::app {

namespace fs = std::filesystem;

namespace {

bool is_valid_key(std::string_view key) {
    return !key.empty() && std::all_of(key.begin(), key.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '-' || c == '_';
    });
}

// Whether `text` is well-formed UTF-8: no stray continuation bytes, overlong forms,
// surrogates, values past U+10FFFF or sequences cut short.
bool is_valid_utf8(std::string_view text) {
    size_t i = 0;
    const auto byte = [&text](size_t at) { return static_cast<unsigned char>(text[at]); };
    while (i < text.size()) {
        const unsigned char lead = byte(i);
        size_t length = 1;
        unsigned char low = 0x80;
        unsigned char high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        }
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            low = lead == 0xE0 ? 0xA0 : 0x80;
            high = lead == 0xED ? 0x9F : 0xBF;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            low = lead == 0xF0 ? 0x90 : 0x80;
            high = lead == 0xF4 ? 0x8F : 0xBF;
        } else {
            return false;
        }
        if (text.size() - i < length || byte(i + 1) < low || byte(i + 1) > high) {
            return false;
        }
        for (size_t k = 2; k < length; ++k) {
            if (byte(i + k) < 0x80 || byte(i + k) > 0xBF) {
                return false;
            }
        }
        i += length;
    }
    return true;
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
    std::error_code ignored;
    fs::create_directories(*data_dir, ignored);
    fs::path temp_path = *path;
    temp_path += ".tmp";
    return replace_file(*path, temp_path, value);
}

}  // namespace vessaro::app

/*
 * Makes a uniquely named directory and passes its ownership from object to object, so that one
 * TempDir at a time deletes it. An empty path marks an object with nothing to delete: a failed
 * constructor leaves it so, and a move does the same to its source. Two free helpers read a file's
 * mode and write a file.
 */
#include "support/temp_dir.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <system_error>
#include <utility>

namespace vessaro::test {

TempDir::TempDir(std::string_view purpose) {
    std::error_code failed;
    const std::filesystem::path base = std::filesystem::temp_directory_path(failed);
    if (failed) {
        m_error = "no temporary directory: " + failed.message();
        return;
    }
    // mkdtemp rewrites the XXXXXX in place, so the name must be a mutable string.
    std::string name = (base / ("vessaro-" + std::string(purpose) + "-XXXXXX")).string();
    if (!::mkdtemp(name.data())) {
        m_error = "cannot create " + name + ": " + std::strerror(errno);
        return;
    }
    m_path = name;
}

TempDir::~TempDir() {
    remove();
}

TempDir::TempDir(TempDir&& other) noexcept
    : m_path(std::exchange(other.m_path, {})), m_error(std::move(other.m_error)) {}

TempDir& TempDir::operator=(TempDir&& other) noexcept {
    if (this != &other) {
        // The directory held so far goes first; after the next line its path is lost.
        remove();
        m_path = std::exchange(other.m_path, {});
        m_error = std::move(other.m_error);
    }
    return *this;
}

void TempDir::remove() {
    if (!m_path.empty()) {
        std::error_code ignored;
        // Failures land in the error code instead of being thrown into a destructor.
        std::filesystem::remove_all(m_path, ignored);
    }
}

std::vector<std::string> TempDir::entries() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_path)) {
        names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

unsigned mode_of(const std::filesystem::path& path) {
    struct stat status {};
    return ::lstat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

void write_plain(const std::filesystem::path& path, std::string_view content) {
    std::ofstream(path, std::ios::binary) << content;
}

}  // namespace vessaro::test

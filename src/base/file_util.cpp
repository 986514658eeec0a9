#include "base/file_util.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace vessaro {

namespace {

Error system_error() {
    return Error{std::strerror(errno)};
}

}  // namespace

bool write_all(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

std::optional<std::string> read_file(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return std::nullopt;
    }
    std::string content;
    char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            ::close(fd);
            return std::nullopt;
        }
        if (got == 0) {
            break;
        }
        content.append(buffer, static_cast<size_t>(got));
    }
    ::close(fd);
    return content;
}

Result<void> replace_file(const std::filesystem::path& path, const std::filesystem::path& temp_path,
                          std::string_view content) {
    const int fd = ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) {
        return system_error();
    }
    // The data reaches the disk before the rename does, so that a power loss right after the
    // rename leaves the new content rather than an empty file.
    if (!write_all(fd, content) || ::fdatasync(fd) != 0) {
        Error error = system_error();
        ::close(fd);
        return error;
    }
    if (::close(fd) != 0) {
        return system_error();
    }
    if (std::rename(temp_path.c_str(), path.c_str()) != 0) {
        return system_error();
    }
    return {};
}

Result<void> append_file(const std::filesystem::path& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666);
    if (fd < 0) {
        return system_error();
    }
    // One write call: with O_APPEND the kernel places it as a unit at the end of the file.
    const ssize_t written = ::write(fd, content.data(), content.size());
    Error error = written < 0 ? system_error() : Error{};
    ::close(fd);
    if (written < 0) {
        return error;
    }
    if (static_cast<size_t>(written) != content.size()) {
        return Error{"short write"};
    }
    return {};
}

}  // namespace vessaro

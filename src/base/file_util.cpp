#include "base/file_util.h"

#include <fcntl.h>
#include <sys/stat.h>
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

Result<void> create_private_directories(const std::filesystem::path& path) {
    // Component by component, like `mkdir -p`, so that each directory made here gets the mode.
    std::filesystem::path partial;
    for (const std::filesystem::path& part : path) {
        partial /= part;
        if (::mkdir(partial.c_str(), kPrivateDirectoryMode) != 0 && errno != EEXIST) {
            return system_error();
        }
    }
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0) {
        return system_error();
    }
    if (!S_ISDIR(status.st_mode)) {
        return Error{std::strerror(ENOTDIR)};
    }
    return {};
}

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
                          std::string_view content, mode_t mode) {
    // A leftover from a crash, or a link planted in its place, is removed rather than reused;
    // the exclusive creation below fails instead of following anything put there meanwhile.
    if (::unlink(temp_path.c_str()) != 0 && errno != ENOENT) {
        return system_error();
    }
    const int fd =
        ::open(temp_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
        return system_error();
    }
    const auto fail = [&](int error_number) {
        ::unlink(temp_path.c_str());
        return Error{std::strerror(error_number)};
    };
    // The data reaches the disk before the rename does, so that a power loss right after the
    // rename leaves the new content rather than an empty file.
    if (!write_all(fd, content) || ::fdatasync(fd) != 0) {
        const int error_number = errno;
        ::close(fd);
        return fail(error_number);
    }
    if (::close(fd) != 0) {
        return fail(errno);
    }
    if (std::rename(temp_path.c_str(), path.c_str()) != 0) {
        return fail(errno);
    }
    return {};
}

Result<void> append_file(const std::filesystem::path& path, std::string_view content) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_NOFOLLOW | O_CLOEXEC,
                          kPrivateFileMode);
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

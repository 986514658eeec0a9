/*
 * Finds the path of the running program and replaces a file with new content. The replacement
 * depends on its order: write, set the mode, flush, close, rename, then sync the directory. A
 * failure before the rename leaves the target as it was.
 */
#include "updater/installer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/file_util.h"

namespace vessaro::updater {

namespace {

constexpr std::string_view kDeletedSuffix = " (deleted)";

Error install_error(const std::filesystem::path& path, int error_number) {
    return Error{"cannot install the update: " + path.string() + ": " +
                 std::strerror(error_number)};
}

// Makes the rename itself durable. Best effort: the file is already in place either way.
void sync_directory(const std::filesystem::path& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

}  // namespace

Result<std::filesystem::path> running_executable() {
    std::error_code error;
    std::string path = std::filesystem::read_symlink("/proc/self/exe", error).string();
    if (error) {
        return Error{"cannot find the running executable: " + error.message()};
    }
    // The strict size test keeps the path from becoming empty. "/opt/app (deleted)" loses 10
    // characters and becomes "/opt/app".
    if (path.size() > kDeletedSuffix.size() && path.ends_with(kDeletedSuffix)) {
        path.resize(path.size() - kDeletedSuffix.size());
    }
    return std::filesystem::path(path);
}

Result<void> install_executable(const std::filesystem::path& target, std::string_view content) {
    if (target.filename().empty()) {
        return Error{"cannot install the update: " + target.string() + " is not a file name"};
    }
    std::filesystem::path directory = target.parent_path();
    // A bare file name has an empty parent; "." gives both the temporary file and sync_directory a
    // usable path.
    if (directory.empty()) {
        directory = ".";
    }
    // A hidden sibling on the same file system, so that the rename below is atomic.
    std::string temp = (directory / ("." + target.filename().string() + ".update-XXXXXX")).string();
    // mkostemp writes the chosen name over the X's in temp, so later steps use the real name.
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        return install_error(directory, errno);
    }
    // The error number is passed by value, so it is read from errno before close and unlink can
    // change it. Use this only while fd is still open.
    const auto fail = [&](int error_number, const std::filesystem::path& where) {
        ::close(fd);
        ::unlink(temp.c_str());
        return install_error(where, error_number);
    };
    if (!write_all(fd, content)) {
        return fail(errno, temp);
    }
    // mkostemp creates the file rw-------; the program must be runnable by everyone who could
    // run the old one.
    if (::fchmod(fd, 0755) != 0) {
        return fail(errno, temp);
    }
    // The content must reach the disk before the rename, or a crash could leave the target's name
    // on an incomplete file.
    if (::fsync(fd) != 0) {
        return fail(errno, temp);
    }
    // After a failed close the descriptor must not be closed again, so this path cleans up without
    // fail().
    if (::close(fd) != 0) {
        const int error_number = errno;
        ::unlink(temp.c_str());
        return install_error(temp, error_number);
    }
    if (::rename(temp.c_str(), target.c_str()) != 0) {
        const int error_number = errno;
        ::unlink(temp.c_str());
        return install_error(target, error_number);
    }
    sync_directory(directory);
    return {};
}

}  // namespace vessaro::updater

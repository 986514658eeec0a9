/*
 * Carries out the file operations as POSIX calls and turns a failure into a negative errno, so
 * that a caller can pick its next step by comparing codes. Handles are plain descriptors: whoever
 * opens one must pass it to close. Interrupted calls and partial writes are dealt with here and do
 * not reach the caller. Reading a file's head uses the interface alone, so it works with any
 * implementation of it.
 */
#include "downloads/file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>

namespace vessaro::downloads {

namespace {

int result(int rc) {
    return rc == 0 ? 0 : -errno;
}

class PosixFileOps final : public FileOps {
public:
    int rename_noreplace(const std::string& from, const std::string& to) override {
        return result(::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE));
    }

    int link(const std::string& from, const std::string& to) override {
        return result(::link(from.c_str(), to.c_str()));
    }

    int unlink(const std::string& path) override { return result(::unlink(path.c_str())); }

    int clear_exec_bits(const std::string& path) override {
        // The check and the change both go through this one descriptor, so they concern the same
        // file even if the path is renamed meanwhile. O_NONBLOCK keeps the open from waiting for a
        // writer when the path is a FIFO.
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            return -errno;
        }
        struct stat info {};
        int rc = ::fstat(fd, &info);
        if (rc == 0 && !S_ISREG(info.st_mode)) {
            errno = EINVAL;
            rc = -1;
        } else if (rc == 0 && (info.st_mode & 0111) != 0) {
            // The mask drops the three execute bits and keeps the others: 0755 becomes 0644.
            rc = ::fchmod(fd, info.st_mode & 07666);
        }
        // Taken before the close, which may overwrite errno.
        const int error = rc == 0 ? 0 : -errno;
        ::close(fd);
        return error;
    }

    int open_read(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        return fd >= 0 ? fd : -errno;
    }

    int create_exclusive(const std::string& path) override {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        return fd >= 0 ? fd : -errno;
    }

    long read(int handle, std::span<uint8_t> buffer) override {
        for (;;) {
            const ssize_t n = ::read(handle, buffer.data(), buffer.size());
            if (n >= 0) {
                return static_cast<long>(n);
            }
            // EINTR means that nothing was read yet, so the call is simply repeated.
            if (errno != EINTR) {
                return -errno;
            }
        }
    }

    int write_all(int handle, std::span<const uint8_t> data) override {
        while (!data.empty()) {
            const ssize_t n = ::write(handle, data.data(), data.size());
            if (n < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return -errno;
            }
            // A write may accept only part of the data; the loop goes on with the rest.
            data = data.subspan(static_cast<size_t>(n));
        }
        return 0;
    }

    int close(int handle) override { return result(::close(handle)); }

    int make_folders(const std::string& path) override {
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (error) {
            return -error.value();
        }
        // create_directories also returns false for a folder that already exists, so its return
        // value is ignored and the path itself is checked.
        return std::filesystem::is_directory(path, error) ? 0 : -ENOTDIR;
    }
};

}  // namespace

std::unique_ptr<FileOps> make_posix_file_ops() {
    return std::make_unique<PosixFileOps>();
}

long read_head(FileOps& ops, const std::string& path, std::span<uint8_t> buffer) {
    const int handle = ops.open_read(path);
    if (handle < 0) {
        return handle;
    }
    size_t filled = 0;
    long error = 0;
    // A short read does not mean the end of the file, so reading goes on until the buffer is full
    // or a read returns 0. An error discards the bytes read so far, and the handle is closed
    // either way.
    while (filled < buffer.size()) {
        const long n = ops.read(handle, buffer.subspan(filled));
        if (n < 0) {
            error = n;
            break;
        }
        if (n == 0) {
            break;
        }
        filled += static_cast<size_t>(n);
    }
    ops.close(handle);
    return error < 0 ? error : static_cast<long>(filled);
}

}  // namespace vessaro::downloads

#pragma once

// The few file operations the move into the Downloads folder needs, behind an interface so
// that tests can make them fail the way a full disk, a second volume or a racing download
// would. Every call returns 0 (or a count) on success and a negative errno on failure.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>

namespace vessaro::downloads {

class FileOps {
public:
    virtual ~FileOps() = default;

    // Renames `from` to `to` unless something (of any kind) already has the name `to`.
    virtual int rename_noreplace(const std::string& from, const std::string& to) = 0;
    // Gives the file `from` the second name `to`; never replaces.
    virtual int link(const std::string& from, const std::string& to) = 0;
    virtual int unlink(const std::string& path) = 0;
    // Removes the execute bits of the regular file `path` (a link is not followed).
    virtual int clear_exec_bits(const std::string& path) = 0;

    // Opens `path` for reading; returns a handle (>= 0).
    virtual int open_read(const std::string& path) = 0;
    // Creates `path` for writing, failing with -EEXIST when anything has that name (a
    // dangling link included); permission bits 0644 before the umask. Returns a handle.
    virtual int create_exclusive(const std::string& path) = 0;
    // Reads up to `buffer.size()` bytes; 0 at the end of the file.
    virtual long read(int handle, std::span<uint8_t> buffer) = 0;
    // Writes all of `data`.
    virtual int write_all(int handle, std::span<const uint8_t> data) = 0;
    virtual int close(int handle) = 0;
    // Creates the folder `path` and any missing parents (permission bits 0777 before the umask);
    // 0 when it is a folder afterwards.
    virtual int make_folders(const std::string& path) = 0;
};

// The real file system.
std::unique_ptr<FileOps> make_posix_file_ops();

// Reads at most the first `buffer.size()` bytes of `path` into `buffer`; returns the count,
// or a negative errno.
long read_head(FileOps& ops, const std::string& path, std::span<uint8_t> buffer);

}  // namespace vessaro::downloads

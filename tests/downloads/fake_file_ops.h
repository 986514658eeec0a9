/*
 * Keeps files and folders in one flat map from full path to entry, and no call asks whether a
 * parent folder exists. Calls return zero, a handle or a byte count on success and a negated errno
 * on failure. Rename, link and create share one order: log the call, run the racing hook, give the
 * forced error, then look at the entries. Tests set the fields beforehand and afterwards read
 * `entries`, `calls` and `open_handles()`.
 */
#pragma once

// An in-memory folder tree behind the file-operations interface, with failures on demand:
// a rename across volumes, a full disk after some bytes, a name taken just before a call.

#include <algorithm>
#include <cerrno>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "downloads/file_ops.h"

namespace vessaro::downloads::test {

class FakeFileOps final : public FileOps {
public:
    // Any kind of entry occupies its name, so a dangling link blocks a rename, link or create as a
    // file would. `open_read` accepts only `file`.
    enum class Kind { file, folder, dangling_link };
    struct Entry {
        Kind kind = Kind::file;
        std::string content;
        unsigned mode = 0644;
    };

    std::map<std::string, Entry> entries;

    // Failures to give (0: none).
    int rename_error = 0;
    // Holds a positive errno, which `link` negates; it applies to each call until it is reset.
    int link_error = 0;
    int create_error = 0;
    // A write that would take the file past this many bytes fails with ENOSPC.
    size_t space_left = static_cast<size_t>(-1);
    // Called with the target before each rename, link or create: a racing writer.
    std::function<void(const std::string&)> before_claim;

    // What happened, for the tests to check.
    std::vector<std::string> calls;

    // Replaces an existing entry and is not logged, so a racing hook can use it without disturbing
    // `calls`.
    void add_file(const std::string& path, std::string content, unsigned mode = 0644) {
        entries[path] = Entry{Kind::file, std::move(content), mode};
    }

    int rename_noreplace(const std::string& from, const std::string& to) override {
        calls.push_back("rename " + to);
        // Runs before the check for an existing target, so a file added by the hook makes this
        // call return `-EEXIST`.
        race(to);
        if (rename_error != 0) {
            return -rename_error;
        }
        if (entries.contains(to)) {
            return -EEXIST;
        }
        auto it = entries.find(from);
        if (it == entries.end()) {
            return -ENOENT;
        }
        // Adding to a `std::map` leaves `it` valid. Source and target cannot be the same path
        // here, as the check above has already refused that.
        entries[to] = it->second;
        entries.erase(from);
        return 0;
    }

    int link(const std::string& from, const std::string& to) override {
        calls.push_back("link " + to);
        race(to);
        if (link_error != 0) {
            return -link_error;
        }
        if (entries.contains(to)) {
            return -EEXIST;
        }
        auto it = entries.find(from);
        if (it == entries.end()) {
            return -ENOENT;
        }
        // Copies the entry, so later changes under one name do not show under the other.
        entries[to] = it->second;
        return 0;
    }

    int unlink(const std::string& path) override {
        calls.push_back("unlink " + path);
        // The attempt is logged even when it is made to fail.
        if (path == unlink_fails_for) {
            return -EACCES;
        }
        return entries.erase(path) > 0 ? 0 : -ENOENT;
    }

    int clear_exec_bits(const std::string& path) override {
        auto it = entries.find(path);
        if (it == entries.end()) {
            return -ENOENT;
        }
        // Clears the three execute bits and keeps the rest: 0755 becomes 0644.
        it->second.mode &= ~0111u;
        return 0;
    }

    int open_read(const std::string& path) override {
        auto it = entries.find(path);
        if (it == entries.end() || it->second.kind != Kind::file) {
            return -ENOENT;
        }
        const int handle = next_handle++;
        // Stores the path, not the content, so the entry has to stay in the map until reading is
        // done; otherwise `read` throws.
        readers[handle] = {path, 0};
        return handle;
    }

    int create_exclusive(const std::string& path) override {
        calls.push_back("create " + path);
        race(path);
        if (create_error != 0) {
            return -create_error;
        }
        if (entries.contains(path)) {
            return -EEXIST;
        }
        entries[path] = Entry{};
        const int handle = next_handle++;
        open_writers[handle] = path;
        return handle;
    }

    long read(int handle, std::span<uint8_t> buffer) override {
        auto& [path, offset] = readers.at(handle);
        const std::string& content = entries.at(path).content;
        // At the end of the content this is zero, which tells the caller that the file is
        // finished.
        const size_t n = std::min(buffer.size(), content.size() - offset);
        std::copy_n(content.begin() + static_cast<std::ptrdiff_t>(offset), n, buffer.begin());
        offset += n;
        return static_cast<long>(n);
    }

    int write_all(int handle, std::span<const uint8_t> data) override {
        std::string& content = entries.at(open_writers.at(handle)).content;
        // The comparison keeps the unsigned subtraction from wrapping when the file is already
        // past the limit. With a limit of 10, 8 bytes present and 5 to write, the room is 2: the
        // file grows to 10 bytes and the call returns `-ENOSPC`, leaving the partial content
        // behind.
        const size_t room = space_left > content.size() ? space_left - content.size() : 0;
        const size_t n = std::min(room, data.size());
        content.append(reinterpret_cast<const char*>(data.data()), n);
        return n < data.size() ? -ENOSPC : 0;
    }

    int close(int handle) override {
        // A handle sits in one of the two tables, and erasing a missing key does nothing.
        readers.erase(handle);
        open_writers.erase(handle);
        return 0;
    }

    // A folder and its parents come to exist, unless a file has one of their names.
    int make_folders(const std::string& path) override {
        calls.push_back("mkdir " + path);
        // The search starts at 1 to skip the leading slash, so `/a/b` makes `/a` and then `/a/b`.
        // The last part is the whole path, and the function returns before `slash + 1` could wrap
        // to zero.
        for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1)) {
            const std::string part = path.substr(0, slash);
            auto it = entries.find(part);
            if (it != entries.end() && it->second.kind != Kind::folder) {
                return -ENOTDIR;
            }
            entries[part] = Entry{Kind::folder, {}, 0755};
            if (slash == std::string::npos) {
                return 0;
            }
        }
    }

    // Deleting this path fails with EACCES.
    std::string unlink_fails_for;
    // Zero after an operation shows that it closed what it opened, on failure paths too.
    int open_handles() const { return static_cast<int>(readers.size() + open_writers.size()); }

private:
    void race(const std::string& path) {
        // Calling an empty `std::function` would throw, and most tests need no hook set.
        if (before_claim) {
            before_claim(path);
        }
    }

    // Handles are not reused, so reading or writing through a closed one throws instead of
    // reaching another file.
    int next_handle = 3;
    std::map<int, std::pair<std::string, size_t>> readers;
    std::map<int, std::string> open_writers;
};

}  // namespace vessaro::downloads::test

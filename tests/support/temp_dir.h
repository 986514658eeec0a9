#pragma once

// A fresh directory under the system's temporary directory for one test or one measured
// program, removed with everything in it when the object goes.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace vessaro::test {

class TempDir {
public:
    // Creates "<temporary directory>/vessaro-<purpose>-XXXXXX" (TMPDIR, else /tmp). When that
    // fails, path() is empty and error() says why.
    explicit TempDir(std::string_view purpose = "test");
    ~TempDir();
    TempDir(TempDir&& other) noexcept;
    TempDir& operator=(TempDir&& other) noexcept;
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    bool created() const { return !m_path.empty(); }
    explicit operator bool() const { return created(); }
    const std::string& error() const { return m_error; }

    const std::filesystem::path& path() const { return m_path; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return m_path / relative;
    }

    // The names of the directory's entries, sorted.
    std::vector<std::string> entries() const;

private:
    void remove();

    std::filesystem::path m_path;
    std::string m_error;
};

// The permission bits of `path` itself (a link is not followed); 0 when it is missing.
unsigned mode_of(const std::filesystem::path& path);

// Writes `content` to `path` as it is, without any of the program's own file rules.
void write_plain(const std::filesystem::path& path, std::string_view content);

}  // namespace vessaro::test

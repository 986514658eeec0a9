#pragma once

// What the desktop offers the application: its directories, the default handlers of URI
// schemes, and quitting. Toolkit-free; any thread.

#include <filesystem>
#include <optional>
#include <string>

namespace vessaro::shell {

class AppServices {
public:
    virtual ~AppServices() = default;

    virtual std::optional<std::filesystem::path> data_dir() = 0;
    virtual std::optional<std::filesystem::path> cache_dir() = 0;
    virtual std::filesystem::path downloads_dir() = 0;
    // Opens a URI with the desktop's default handler for its scheme, without a shell and
    // without waiting; failures are ignored.
    virtual void open_uri_externally(const std::string& uri) = 0;
    virtual void quit() = 0;
};

}  // namespace vessaro::shell

#pragma once

#include <gio/gio.h>

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace vessaro::shell {

// The compiled-in scripts of page-scripts/, looked up by file name on first use and kept for
// the life of the owner.
class PageScripts {
public:
    PageScripts() = default;
    PageScripts(const PageScripts&) = delete;
    PageScripts& operator=(const PageScripts&) = delete;
    ~PageScripts();

    // The script's text; empty when there is none. The text stays valid while this lives.
    std::string_view get(std::string_view name);

private:
    std::mutex m_mutex;
    std::map<std::string, GBytes*, std::less<>> m_loaded;
};

}  // namespace vessaro::shell

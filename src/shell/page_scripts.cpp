#include "shell/page_scripts.h"

#include <gio/gio.h>

#include <map>
#include <mutex>
#include <string>

namespace vessaro::shell {

std::string_view page_script(std::string_view name) {
    static std::mutex mutex;
    static std::map<std::string, GBytes*, std::less<>> loaded;
    std::lock_guard lock(mutex);
    auto found = loaded.find(name);
    if (found == loaded.end()) {
        const std::string path = "/com/vessaro/browser/page-scripts/" + std::string(name);
        GBytes* bytes =
            g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
        // Kept for the life of the program: callers hold views into it.
        found = loaded.emplace(std::string(name), bytes).first;
    }
    if (!found->second) {
        return {};
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(found->second, &size));
    return {data, size};
}

}  // namespace vessaro::shell

/*
 * Looks scripts up by name in the program's compiled-in GLib resources and hands out views into
 * bytes that stay referenced until the owner is destroyed.
 */
#include "shell/page_scripts.h"

namespace vessaro::shell {

PageScripts::~PageScripts() {
    for (auto& [name, bytes] : m_loaded) {
        if (bytes) {
            g_bytes_unref(bytes);
        }
    }
}

std::string_view PageScripts::get(std::string_view name) {
    std::lock_guard lock(m_mutex);
    auto found = m_loaded.find(name);
    if (found == m_loaded.end()) {
        const std::string path = "/com/vessaro/browser/page-scripts/" + std::string(name);
        GBytes* bytes =
            g_resources_lookup_data(path.c_str(), G_RESOURCE_LOOKUP_FLAGS_NONE, nullptr);
        // A null result is stored too, so a missing name is looked up just once.
        found = m_loaded.emplace(std::string(name), bytes).first;
    }
    if (!found->second) {
        return {};
    }
    gsize size = 0;
    const auto* data = static_cast<const char*>(g_bytes_get_data(found->second, &size));
    return {data, size};
}

}  // namespace vessaro::shell

/*
 * Writes the script statement that hands a new window its first page.
 */
#include "windows/window_seed.h"

#include "base/json.h"

namespace vessaro::windows {

std::string tearoff_seed_statement(const std::string& url, const std::optional<std::string>& title,
                                   bool incognito, const std::optional<std::string>& tab) {
    Json seed = Json::object();
    seed["url"] = url;
    // Members that do not apply are left out, not set to null or false, so the chrome must test
    // for their presence.
    if (title) {
        seed["title"] = *title;
    }
    if (incognito) {
        seed["incognito"] = true;
    }
    if (tab) {
        seed["tab"] = *tab;
    }
    return "window.__VESSARO_TEAROFF__ = " + to_json_text(seed) + ";";
}

}  // namespace vessaro::windows

#include "tabs/navigation_commands.h"

#include "base/labels.h"
#include "base/url.h"
#include "protocol/events.h"
#include "tabs/tab_id.h"

namespace vessaro::tabs {

Result<Json> navigate_tab(shell::WebViews& web_views, std::string id, std::string url) {
    auto parsed = Url::parse(url);
    if (!parsed) {
        return Error{"invalid url: " + url};
    }
    const std::string label = labels::tab_label(id);
    if (!web_views.has_web_view(label)) {
        return Error{"no tab " + id};
    }
    web_views.navigate(label, parsed->href());
    return Json(nullptr);
}

Result<Json> go_back(shell::WebViews& web_views, std::string id) {
    web_views.go_back(labels::tab_label(id));
    return Json(nullptr);
}

Result<Json> go_forward(shell::WebViews& web_views, std::string id) {
    web_views.go_forward(labels::tab_label(id));
    return Json(nullptr);
}

Result<Json> reload_tab(shell::WebViews& web_views, std::string id, bool) {
    const std::string label = labels::tab_label(id);
    if (web_views.has_web_view(label)) {
        web_views.reload(label, false);
    }
    return Json(nullptr);
}

Result<Json> open_devtools(shell::WebViews& web_views, std::string id) {
    web_views.open_inspector(labels::tab_label(id));
    return Json(nullptr);
}

Result<Json> find_in_tab(shell::Shell& shell, std::string tab_id, std::string query, bool forward,
                         bool match_case) {
    shell::FindRequest request;
    request.query = std::move(query);
    request.backwards = !forward;
    request.case_sensitive = match_case;
    shell::Events* events = &shell.events;
    shell.web_views.find_in_page(
        labels::tab_label(tab_id), std::move(request), [events, tab_id](bool found) {
            Json payload = Json::object();
            payload["tabId"] = tab_id;
            payload["found"] = found;
            protocol::emit_all(*events, protocol::events::kTabFindResult, std::move(payload));
        });
    return Json(nullptr);
}

Result<Json> print_tab(shell::WebViews& web_views, std::string tab_id) {
    web_views.print_page(labels::tab_label(tab_id));
    return Json(nullptr);
}

}  // namespace vessaro::tabs

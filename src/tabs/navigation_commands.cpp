/*
 * Carries out commands that name a tab by its id, turning the id into the label under which the
 * shell knows the tab's web view. Commands that replace the page record the pending navigation in
 * the tab's state before they call the engine, while zooming reads and updates the per-site levels
 * kept in that same state. Find replies at once and reports its outcome later through an event.
 */
#include "tabs/navigation_commands.h"

#include "base/labels.h"
#include "base/url.h"
#include "protocol/events.h"
#include "tabs/open_external.h"
#include "tabs/page_requests.h"
#include "tabs/tab_id.h"
#include "tabs/tab_zoom.h"
#include "tabs/tabs.h"

namespace vessaro::tabs {

namespace {

// A tab without recorded state is skipped, so callers need not look it up first.
void mark_navigation_pending(Tabs& tabs, const std::string& id) {
    if (auto tab = tabs.states.find(id)) {
        tab->mark_navigation_pending();
    }
}

}  // namespace

Result<Json> navigate_tab(Tabs& tabs, std::string id, std::string url) {
    auto parsed = Url::parse(url);
    if (!parsed) {
        return Error{"invalid url: " + url};
    }
    shell::WebViews& web_views = tabs.shell.web_views;
    const std::string label = labels::tab_label(id);
    if (!web_views.has_web_view(label)) {
        return Error{"no tab " + id};
    }
    // This comes after the web view check, so a "mailto:" address for a missing tab is still an
    // error, and before the pending mark, because the page stays and no load would follow.
    if (is_handed_to_desktop(parsed->href())) {
        open_external(tabs.shell.app, parsed->href());
        return Json(nullptr);
    }
    // Marking before the engine is asked puts the mark in place before any load callback of this
    // navigation can run.
    mark_navigation_pending(tabs, id);
    web_views.navigate(label, parsed->href());
    return Json(nullptr);
}

Result<Json> go_back(Tabs& tabs, std::string id) {
    mark_navigation_pending(tabs, id);
    tabs.shell.web_views.go_back(labels::tab_label(id));
    return Json(nullptr);
}

Result<Json> go_forward(Tabs& tabs, std::string id) {
    mark_navigation_pending(tabs, id);
    tabs.shell.web_views.go_forward(labels::tab_label(id));
    return Json(nullptr);
}

Result<Json> reload_tab(Tabs& tabs, std::string id, bool hard) {
    const std::string label = labels::tab_label(id);
    // The check keeps the mark off a tab that has no web view to reload.
    if (tabs.shell.web_views.has_web_view(label)) {
        mark_navigation_pending(tabs, id);
        tabs.shell.web_views.reload(label, hard);
    }
    return Json(nullptr);
}

Result<Json> zoom_tab(Tabs& tabs, std::string id, std::string change) {
    const auto parsed = parse_zoom_change(change);
    if (!parsed) {
        // At most 32 bytes of the caller's text are echoed, which bounds the message; substr
        // accepts shorter strings too.
        return Error{"unknown zoom change: " + change.substr(0, 32)};
    }
    auto tab = tabs.states.find(id);
    const std::string label = labels::tab_label(id);
    if (!tab) {
        return Json(nullptr);
    }
    auto url = tabs.shell.web_views.web_view_url(label);
    if (!url) {
        return Json(nullptr);
    }
    const std::string site = zoom_site(*url);
    const double level = next_zoom_level(tab->zoom.level(site), *parsed);
    // The stored level must change along with the web view's, since the page-load handler applies
    // the stored one again at each commit.
    tab->zoom.set(site, level);
    tabs.shell.web_views.set_zoom(label, level);
    return Json(nullptr);
}

Result<Json> focus_tab(shell::WebViews& web_views, std::string id) {
    web_views.focus_web_view(labels::tab_label(id));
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
    // The callback may run after this function has returned, so it holds its own copy of the tab
    // id and a pointer to the shell's events, which must outlive the search.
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

/*
 * Carries out page commands directly on the shell, keeping no tab state of its own: each turns the
 * tab id into a web view label and makes one shell call. Navigation is the one command that can
 * return an Error; the others reply with null whatever the shell call did.
 */
#include "tabs/page_commands.h"

#include "base/url.h"
#include "tabs/tab_id.h"

namespace vessaro::tabs {

Result<Json> navigate_tab(shell::Shell& shell, std::string id, std::string url) {
    auto parsed = Url::parse(url);
    // The URL is judged before the tab, so a bad URL for a missing tab reports the URL.
    if (!parsed) {
        return Error{"invalid url: " + url};
    }
    const std::string label = tab_label(id);
    if (!shell.has_web_view(label)) {
        return Error{"no tab " + id};
    }
    shell.navigate(label, parsed->href());
    return Json(nullptr);
}

Result<Json> go_back(shell::Shell& shell, std::string id) {
    shell.go_back(tab_label(id));
    return Json(nullptr);
}

Result<Json> go_forward(shell::Shell& shell, std::string id) {
    shell.go_forward(tab_label(id));
    return Json(nullptr);
}

Result<Json> reload_tab(shell::Shell& shell, std::string id, bool) {
    const std::string label = tab_label(id);
    if (shell.has_web_view(label)) {
        shell.reload(label, false);
    }
    return Json(nullptr);
}

Result<Json> open_devtools(shell::Shell& shell, std::string id) {
    shell.open_inspector(tab_label(id));
    return Json(nullptr);
}

Result<Json> find_in_tab(shell::Shell& shell, std::string tab_id, std::string query, bool forward,
                         bool match_case) {
    shell::FindRequest request;
    request.query = std::move(query);
    request.backwards = !forward;
    request.case_sensitive = match_case;
    // The result can arrive after this call has returned, so the callback copies the tab id and
    // keeps a pointer to the shell, which has to outlive the search.
    shell::Shell* sh = &shell;
    shell.find_in_page(tab_label(tab_id), std::move(request), [sh, tab_id](bool found) {
        Json payload = Json::object();
        payload["tabId"] = tab_id;
        payload["found"] = found;
        sh->emit_all("tab://find-result", std::move(payload));
    });
    return Json(nullptr);
}

Result<Json> print_tab(shell::Shell& shell, std::string tab_id) {
    shell.print_page(tab_label(tab_id));
    return Json(nullptr);
}

}  // namespace vessaro::tabs

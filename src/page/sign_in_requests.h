#pragma once

// Sign-in requests and where their results go. Two requesters use the sign-in window
// (shell/sign_in.h): the chrome, through the `shell_oauth` command, and the service's pages in a
// tab, through the content script's sign-in bridge, whose pending request the page poller takes
// from a trusted document. The rules themselves are in sign_in_rules.h.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "base/json.h"
#include "base/result.h"
#include "page/page_observation.h"
#include "page/page_report.h"
#include "shell/shell.h"
#include "tabs/tab_state.h"

namespace vessaro::page {

// `shell_oauth`: null at once, or an error naming why the request is refused (no window
// `owner`, an authorisation URL without the accepted prefix, a scheme that is not a custom
// one). The result reaches the chrome web view `owner` as "shell://oauth-result": the callback
// URL, or null when the window closed any other way.
Result<Json> shell_oauth(shell::Shell& shell, std::string owner, std::string auth_url,
                         std::string scheme);

// A request the poller took from the tab's document committed in `generation` (a trusted one)
// and accepted. The window belongs to the tab's owner chrome window; a tab whose owner window
// is gone is not served. When the tab's own newer request replaces the window, the replaced
// one hands the tab nothing (the bridge keeps only the newer request); replaced by another
// requester's, it hands the tab null.
void present_sign_in_request(PageObservation& page, const std::shared_ptr<tabs::TabState>& tab,
                             uint64_t generation, const OAuthRequest& request);

// Hands the result to the tab's sign-in bridge, only while the document committed in
// `generation` is still the tab's current one and on a trusted URL: a tab gone elsewhere gets
// nothing. A callback URL over kMaxCallbackUrlBytes is handed over as null.
void deliver_to_tab(shell::WebViews& web_views, const tabs::TabState& tab, uint64_t generation,
                    const std::optional<std::string>& callback_url);

}  // namespace vessaro::page

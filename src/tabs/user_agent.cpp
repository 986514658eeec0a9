/*
 * Picks one of two fixed user agent strings from a URL's host and passes a chosen string on to a
 * tab's web view. Text that does not parse and URLs without a host get the Chromium form.
 */
#include "tabs/user_agent.h"

#include "base/config.h"
#include "base/labels.h"
#include "base/url.h"
#include "tabs/host_rules.h"
#include "tabs/tab_id.h"

namespace vessaro::tabs {

std::string_view ua_for_url(const Url& url) {
    const std::string host = url.hostname();
    if (host.empty()) {
        return kChromeFormUserAgent;
    }
    // The streaming list is read from config() on each call; nothing is cached here.
    if (is_streaming_host(host, config().streaming_sites) || is_google_editor_host(host)) {
        return kEngineNativeUserAgent;
    }
    return kChromeFormUserAgent;
}

std::string_view ua_for_url(std::string_view url) {
    auto parsed = Url::parse(url);
    return parsed ? ua_for_url(*parsed) : kChromeFormUserAgent;
}

void set_tab_user_agent(shell::WebViews& web_views, const std::string& tab_id,
                        std::string_view user_agent) {
    web_views.set_user_agent(labels::tab_label(tab_id), std::string(user_agent));
}

}  // namespace vessaro::tabs

#pragma once

// The user agent a tab presents, chosen per URL: a Chromium-based desktop browser by default,
// the engine's own browser on the streaming sites and the document editor, whose players and
// editors are tuned to what they are told.

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace vessaro {
class Url;
}

namespace vessaro::tabs {

// Both present this platform (X11 on 64-bit x86 Linux), in the forms those browsers use.
inline constexpr std::string_view kChromeFormUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/140.0.0.0 Safari/537.36";
inline constexpr std::string_view kEngineNativeUserAgent =
    "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) "
    "Version/18.6 Safari/605.1.15";

std::string_view ua_for_url(const Url& url);
// The same for URL text; text that is not a URL gets the Chromium form.
std::string_view ua_for_url(std::string_view url);

// Sets the tab's user agent; nothing happens when the tab is gone.
void set_tab_user_agent(shell::WebViews& web_views, const std::string& tab_id,
                        std::string_view user_agent);

}  // namespace vessaro::tabs

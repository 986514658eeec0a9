#pragma once

#include <webkit2/webkit2.h>

#include <string>
#include <string_view>

namespace vessaro::shell {

// The built-in assets are served under the application's own origin.
inline constexpr std::string_view kAppScheme = "vessaro";
inline constexpr std::string_view kAppOrigin = "vessaro://app";

// The address a chrome web view loads for a built-in page: the assets' origin, or the
// development server when one is configured.
std::string chrome_page_url(std::string_view page);

// Whether a URL belongs to the chrome's own content (the origin chrome pages load from).
bool is_chrome_content_url(std::string_view url);

void register_asset_scheme(WebKitWebContext* context);

}  // namespace vessaro::shell

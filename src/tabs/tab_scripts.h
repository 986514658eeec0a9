#pragma once

// Turning the compiled-in page scripts into the texts that run: the values they share with
// this program are written into them here, from the program's own constants and configuration,
// so that the two sides cannot disagree.

#include <string>
#include <string_view>
#include <vector>

#include "shell/shell.h"

namespace vessaro::tabs {

// Placeholders as they appear in the scripts. The first two stand inside double quotes, as a
// string literal, and are replaced together with their quotes by a JSON string literal; the
// loopback one stands alone and becomes `true` or `false`; the trusted-location one stands
// alone and becomes the trusted-host rule's function expression.
inline constexpr std::string_view kAppVersionPlaceholder = "__VESSARO_APP_VERSION__";
inline constexpr std::string_view kServiceDomainPlaceholder = "__VESSARO_SERVICE_DOMAIN__";
inline constexpr std::string_view kTrustLoopbackPlaceholder = "__VESSARO_TRUST_LOOPBACK__";
inline constexpr std::string_view kTrustedLocationPlaceholder = "__VESSARO_TRUSTED_LOCATION__";

// Script files.
inline constexpr std::string_view kTabContentScript = "tab-content.js";
inline constexpr std::string_view kTabWatchScript = "tab-watch.js";
inline constexpr std::string_view kTrustedHostScript = "trusted-host.js";

// `text` with every quoted `placeholder` replaced by the JSON string literal of `value`.
std::string with_string_value(std::string text, std::string_view placeholder,
                              std::string_view value);
// `text` with every bare `placeholder` replaced by `replacement`.
std::string with_text(std::string text, std::string_view placeholder, std::string_view replacement);

// The tab content script for this application version and trusted-host rule (a function
// expression, as trusted_host_function gives it).
std::string tab_content_script(std::string_view script, std::string_view version,
                               std::string_view trusted_location);
// The trusted-host rule as a JavaScript function expression `(location) => boolean`, which
// judges a location's protocol, hostname and port.
std::string trusted_host_function(std::string_view script, std::string_view service_domain,
                                  bool trust_loopback);

// A call of the function expression `function_text` with the given argument expressions. The
// function text may end in a line comment.
std::string call_expression(std::string_view function_text, const std::vector<std::string>& args);

// The same, with the scripts read from the program and the values from its configuration.
std::string tab_content_script(shell::WebViews& web_views);
std::string trusted_host_function(shell::WebViews& web_views);

}  // namespace vessaro::tabs

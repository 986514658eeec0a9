#pragma once

// The page-info scripts as they are evaluated: each script file is a function expression, called
// with the shared pieces (favicon choice, identity copy, trusted-host rule) as arguments.

#include <string>
#include <string_view>

#include "shell/shell.h"

namespace vessaro::page {

inline constexpr std::string_view kFaviconScript = "page-info-favicon.js";
inline constexpr std::string_view kIdentityScript = "page-info-identity.js";
inline constexpr std::string_view kFinishedScript = "page-info-finished.js";
inline constexpr std::string_view kPollScript = "page-info-poll.js";
inline constexpr std::string_view kDismissProbeScript = "page-dismiss-probe.js";

// Answers a `PageInfo`: title, favicon, whether an icon is declared, and the identity object a
// page publishes, without a trust test (the shell tests the URL).
std::string finished_script(shell::WebViews& web_views);
// Answers a `PagePoll`: the same, with the trust test made in the page, the title observer's
// flag and, on trusted pages only, the identity and a pending sign-in request.
std::string poll_script(shell::WebViews& web_views);
// Answers the number of clicks since the last probe and starts counting again.
std::string dismiss_probe_script(shell::WebViews& web_views);

}  // namespace vessaro::page

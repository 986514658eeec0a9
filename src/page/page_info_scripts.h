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
inline constexpr std::string_view kIdentityReadScript = "page-identity-read.js";
inline constexpr std::string_view kDismissProbeScript = "page-dismiss-probe.js";

// For the shell's script world: answers a `PageInfo` (title, favicon, whether an icon is
// declared).
std::string finished_script(shell::WebViews& web_views);
// For the shell's script world: answers a `PagePoll`, the same with the title observer's flag.
std::string poll_script(shell::WebViews& web_views);
// For the page's world, on a trusted document only: answers the identity the page publishes and
// a pending sign-in request.
std::string identity_read_script(shell::WebViews& web_views);
// For the shell's script world: answers the number of clicks since the last probe and starts
// counting again.
std::string dismiss_probe_script(shell::WebViews& web_views);

}  // namespace vessaro::page

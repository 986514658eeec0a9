#pragma once

// Settings applied to tab web views beside their creation: the service session token handed to
// the service's own pages, and the colour shown past a page's edges.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/json.h"
#include "base/result.h"
#include "shell/shell.h"

namespace vessaro::tabs {

struct Tabs;

inline constexpr std::string_view kSetSessionScript = "session-set.js";
inline constexpr std::string_view kClearSessionScript = "session-clear.js";

// The script, for the shell's script world, that hands `token` to the page as
// `__VESSARO_SESSION__` when the document current when it runs is on a trusted host (tested
// again inside the page), or that clears the global in any document when there is no token;
// either way the tab content script dispatches "vessaro-session" on `window`.
std::string session_script(std::string_view set_script, std::string_view clear_script,
                           std::string_view trusted_host_function,
                           const std::optional<std::string>& token);

// Fails with "no tab " + id. A token goes only to a tab whose committed document is on a
// trusted host (and not on its way out); for any other the call does nothing. Taking the token
// away works on any document. The token is not kept natively.
Result<Json> set_tab_session(Tabs& tabs, std::string id, std::optional<std::string> token);

// A colour of exactly six hexadecimal digits (either case), after trimming white space from
// both ends and removing every leading "#"; nothing for any other text.
std::optional<shell::Rgb> parse_overscroll_color(std::string_view text);

// Overscroll `apply`: sets the web view's under-page colour; malformed colours and missing web
// views are ignored.
void apply_overscroll_color(shell::WebViews& web_views, const std::string& label,
                            std::string_view color);

// Remembers `color` for new tabs and applies it to the chrome and to the listed tabs. Never
// fails.
Result<Json> set_overscroll_color(Tabs& tabs, std::string chrome, std::string color,
                                  std::vector<std::string> ids);

}  // namespace vessaro::tabs

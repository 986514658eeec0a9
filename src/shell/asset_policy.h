#pragma once

// The content security policy sent with every built-in asset. Pure text work, so it is tested
// without a display.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/config.h"

namespace vessaro::shell {

// Scripts and everything else from the assets only; images from the assets or from data the
// shell handed over (tab icons arrive as PNG data URLs); no frames of any kind and no plug-ins.
// Connections go to the assets, to https and wss, and to each of `plain_http_origins` that is a
// plain-http loopback origin (a stand-in during development: "http://" with 127.x.x.x,
// "localhost" or "[::1]", and an optional port), named exactly, never by widening the policy to
// every http address. Anything else among them adds nothing, and an origin named twice is named
// once.
std::string asset_content_security_policy(const std::vector<std::string>& plain_http_origins);

// The policy for a configuration: its service origin, account emulator origin and the origin of
// its Google token endpoint are the candidates (a release configuration names none of them).
std::string asset_content_security_policy(const Config& config);

// The configuration line of a chrome web view, run before its bridge script:
// `var __VESSARO_SHELL_CONFIG__ = Object.freeze({...});` with its label, the service
// (`serviceOrigin`, `serviceDomain`, `trustLoopbackHosts`), the account service (`account`:
// `apiKey`, `authDomain`, `projectId`, `storageBucket`, `messagingSenderId`, `appId`), sign-in
// with Google (`googleClientId`, `googleAuthEndpoint`, `googleTokenEndpoint`) and the account
// emulator's origin (`emulatorOrigin`, "" for none), all as `config` states them; panels also
// learn whether the screen composites windows (`composited`): without a compositing manager
// their transparent pixels show black, so they draw opaque. The text is JSON, so nothing in it
// can end the statement.
std::string shell_config_line(const std::string& label, const Config& config,
                              std::optional<bool> composited);

// The origin ("scheme://host[:port]") of an http(s) URL, or the empty text when `url` has none.
std::string url_origin(std::string_view url);

}  // namespace vessaro::shell

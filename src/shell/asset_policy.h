#pragma once

// The content security policy sent with every built-in asset. Pure text work, so it is tested
// without a display.

#include <string>
#include <string_view>

namespace vessaro::shell {

// Scripts and everything else from the assets only; images from the assets or from data the
// shell handed over (tab icons arrive as PNG data URLs); no frames of any kind and no plug-ins.
// Connections go to the assets, to https and wss, and to the service's origin: a plain-http
// service origin (a loopback stand-in during development) is named exactly, never by widening
// the policy to every http address. An origin that is not a plain scheme, host and port adds
// nothing.
std::string asset_content_security_policy(std::string_view service_origin);

}  // namespace vessaro::shell

#pragma once

#include <webkit2/webkit2.h>

#include "shell/gobject_ptr.h"

namespace vessaro::shell {

enum class WebViewRole { Chrome, Tab };

// Engine settings for a new web view of the given role.
GObjectPtr<WebKitSettings> make_web_view_settings(WebViewRole role);

}  // namespace vessaro::shell

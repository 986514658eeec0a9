#pragma once

// The engine's own web view behind a label, for code that works with WebKitGTK directly
// (desktop input in the integration tests). Not part of the toolkit-free platform.

#include <webkit2/webkit2.h>

#include <functional>
#include <string>

#include "shell/application.h"

namespace vessaro::shell {

// Runs `work` with the web view on the main thread; it is not called when no web view has the
// label or the application is not the GTK shell.
void with_native_web_view(Application& application, const std::string& label,
                          std::function<void(WebKitWebView*)> work);

}  // namespace vessaro::shell

#pragma once

// Handing a URL to the desktop: mail, phone and message links, and web pages the user wants
// in another program.

#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "shell/shell.h"

namespace vessaro::tabs {

// Only these kinds leave the browser: the text must begin with "mailto:", "tel:", "sms:",
// "http://" or "https://", exactly (case-sensitive), and also be a URL.
bool accepts_external_url(std::string_view url);

// Opens an accepted URL (in its serialised form) with the desktop's default handler, without
// a shell and without waiting; anything else is ignored, as are failures.
void open_external(shell::AppServices& app, const std::string& url);

// The command: never fails.
Result<Json> open_external_command(shell::AppServices& app, std::string url);

}  // namespace vessaro::tabs

#pragma once

// Sign-in requests that the service's pages hand over through the content script's sign-in
// bridge, on their way to the system sign-in sheet.

#include <string>

#include "page/page_report.h"
#include "shell/shell.h"

namespace vessaro::page {

// Called for every request the poller accepted (a trusted page, and an authorisation URL with
// the accepted prefix). The system sign-in sheet is not part of the browser yet, so for now an
// accepted request is dropped here, like a refused one.
void present_sign_in_request(shell::Shell& shell, const std::string& tab_id,
                             const OAuthRequest& request);

}  // namespace vessaro::page

#pragma once

// The platform's HTTP client. Toolkit-free; called from worker threads, several at once.

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vessaro::shell {

// What one request may cost.
struct HttpLimits {
    size_t max_bytes = 0;
    // For the whole request, redirects and body included.
    std::chrono::seconds timeout{0};
};

class Http {
public:
    virtual ~Http() = default;
    // Fetches a URL's body with GET. Accepts only http and https URLs (redirects included),
    // never follows a redirect from https to http ("a redirect from https to http"), refuses
    // bodies over the limit and answers only a successful status with a body.
    virtual Result<std::string> get(const std::string& url, const HttpLimits& limits) = 0;
    // Sends `body` as JSON ("content-type: application/json") with POST and answers the
    // response's body, under the same rules as `get`, except that a redirect is a failure (a
    // request with a body is never sent on to another address).
    virtual Result<std::string> post_json(const std::string& url, const std::string& body,
                                          const HttpLimits& limits) = 0;
    // Whether the desktop's proxy settings connect to `url` directly, without a proxy. May
    // block (a proxy auto-configuration script can be consulted), so never on the main or the
    // command thread. A client that cannot tell answers false.
    virtual bool connects_directly(const std::string& url) = 0;
};

// The rule the client applies to each redirect, by the schemes (in any case) of the URL that
// answered and of the one it names: only to http or https, and never from https to http (what
// was asked for securely does not continue in the clear). Fails with the client's sentence.
Result<void> check_redirect(std::string_view from_scheme, std::string_view to_scheme);

// The client over the system's HTTP library.
std::shared_ptr<Http> make_http();

}  // namespace vessaro::shell

#pragma once

// The sign-in window: a small window of its own, transient for the window that asked, that
// shows an authorisation page in a web view of a fresh ephemeral engine context (no cookie or
// storage survives from one sign-in to the next) and ends at the first navigation to the
// requester's callback scheme. Toolkit-free; every method may be called from any thread, and
// the window lives on the main thread. What to accept and where the result goes are the
// page-observation subsystem's rules (src/page/sign_in_requests.h).

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace vessaro::shell {

struct SignInRequest {
    // The label of the top-level window the sign-in window belongs to.
    std::string owner;
    // The authorisation page, and the callback scheme (lower case) that ends the sign-in.
    std::string auth_url;
    std::string scheme;
    // The user agent the web view presents for a URL it navigates to (the tabs' rule).
    std::function<std::string(const std::string& url)> user_agent;
    // The window closes with no result after this long.
    std::chrono::seconds time_limit{180};
};

// Called once, on the main thread: the URL of the first navigation to the callback scheme, or
// nothing when the window closed any other way (its close button, Escape, the owner window
// closing, the time limit, a newer request, close_sign_in, a missing owner window).
using SignInDone = std::function<void(std::optional<std::string> callback_url)>;

class SignIn {
public:
    virtual ~SignIn() = default;

    // Shows the sign-in window for `request`. An open one is closed first, its requester
    // hearing nothing.
    virtual void present_sign_in(SignInRequest request, SignInDone done) = 0;
    // Closes the open sign-in window, if any; its requester hears nothing.
    virtual void close_sign_in() = 0;
};

}  // namespace vessaro::shell

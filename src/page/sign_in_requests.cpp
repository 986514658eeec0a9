/*
 * Opens sign-in windows for the chrome and for tabs, and routes each callback URL back to its
 * requester. Both paths test the request with sign_in_refusal and build it with window_request.
 * The chrome's answer leaves as an event to the owner window, a tab's as a script run by
 * deliver_to_tab. Tab requests carry a number and a document generation, both captured when the
 * window opens, so an answer is dropped once either is out of date.
 */
#include "page/sign_in_requests.h"

#include <cctype>
#include <string_view>

#include "base/config.h"
#include "base/labels.h"
#include "page/sign_in_rules.h"
#include "protocol/events.h"
#include "tabs/user_agent.h"

namespace vessaro::page {

namespace {

std::string lower_case(std::string text) {
    for (char& c : text) {
        // std::tolower is undefined for negative values, which a signed char gives for bytes above
        // 0x7F, hence the cast.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

shell::SignInRequest window_request(std::string owner, const std::string& auth_url,
                                    const std::string& scheme) {
    shell::SignInRequest request;
    request.owner = std::move(owner);
    request.auth_url = auth_url;
    // Schemes compare without regard to case; the engine gives them in lower case.
    request.scheme = lower_case(scheme);
    request.user_agent = [](const std::string& url) { return std::string(tabs::ua_for_url(url)); };
    request.time_limit = kSignInTimeLimit;
    return request;
}

// A URL of exactly kMaxCallbackUrlBytes still passes. A longer one becomes the same empty value as
// a window closed without an answer, so the requester cannot tell the two apart.
std::optional<std::string> bounded(std::optional<std::string> callback_url) {
    if (callback_url && callback_url->size() > kMaxCallbackUrlBytes) {
        return std::nullopt;
    }
    return callback_url;
}

}  // namespace

Result<Json> shell_oauth(shell::Shell& shell, std::string owner, std::string auth_url,
                         std::string scheme) {
    if (owner.empty() || !shell.windows.has_window(owner)) {
        return Error{"sign-in refused: the owner window is missing"};
    }
    if (auto refusal = sign_in_refusal(config(), auth_url, scheme)) {
        return Error{"sign-in refused: " + *refusal};
    }
    shell::Events* events = &shell.events;
    // `owner` is copied, not moved, into the request: the callback captures it too, and the order
    // in which arguments are evaluated is unspecified.
    shell.sign_in.present_sign_in(window_request(owner, auth_url, scheme),
                                  [events, owner](std::optional<std::string> callback_url) {
                                      callback_url = bounded(std::move(callback_url));
                                      protocol::emit_to(
                                          *events, owner, protocol::events::kOAuthResult,
                                          callback_url ? Json(*callback_url) : Json(nullptr));
                                  });
    return Json(nullptr);
}

void present_sign_in_request(PageObservation& page, const std::shared_ptr<tabs::TabState>& tab,
                             uint64_t generation, const OAuthRequest& request) {
    if (sign_in_refusal(config(), request.auth_url, request.scheme)) {
        return;
    }
    // A tab its chrome has not claimed yet is out of sight: nothing it asks for opens a window.
    if (page.tabs.owners.is_held(tab->id())) {
        return;
    }
    std::string owner = page.tabs.owners.owner_chrome(tab->id());
    if (!page.shell.windows.has_window(owner)) {
        return;
    }
    PageObservation* observation = &page;
    // Numbered before the window is presented, so that if presenting replaces this tab's older
    // window, that window's callback already finds a newer request.
    const uint64_t number = page.sign_in_requests.begin(tab->id());
    page.shell.sign_in.present_sign_in(
        window_request(std::move(owner), request.auth_url, request.scheme),
        [observation, tab, generation, number](std::optional<std::string> callback_url) {
            // A window the tab's own newer request replaced answers nothing: the bridge holds
            // only that newer request, which its own window answers.
            if (observation->sign_in_requests.finish(tab->id(), number)) {
                deliver_to_tab(observation->shell.web_views, *tab, generation, callback_url);
            }
        });
}

void deliver_to_tab(shell::WebViews& web_views, const tabs::TabState& tab, uint64_t generation,
                    const std::optional<std::string>& callback_url) {
    // Checked at delivery, because the tab may have navigated while the sign-in window was open.
    if (!tab.trusted_document(generation)) {
        return;
    }
    // The length limit is applied here because present_sign_in_request passes the URL on as it
    // came.
    web_views.evaluate_script(labels::tab_label(tab.id()), shell::ScriptWorld::Page,
                              sign_in_result_script(bounded(callback_url)),
                              [](Result<std::optional<std::string>>) {});
}

}  // namespace vessaro::page

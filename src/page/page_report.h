#pragma once

// What page-info answers mean. Answers come from scripts evaluated in web pages, so they are
// hostile input: anything unparsable, oversized or of the wrong type counts as absent, and an
// identity is rebuilt member by member before it goes anywhere.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"

namespace vessaro::page {

// Answers longer than this are not read at all.
inline constexpr size_t kMaxAnswerBytes = 1 << 20;
// A title as the chrome and the window title may show it: control characters (C0, DEL and C1)
// become spaces and bidirectional embedding, override and isolate controls are removed, so a
// page cannot make its title run backwards or across lines.
std::string displayable_title(std::string_view title);

// A title longer than this is cut (at a character boundary) before it is reported.
inline constexpr size_t kMaxTitleBytes = 4096;
// A favicon is reported only as an http, https or data URL of at most this length.
inline constexpr size_t kMaxFaviconBytes = 64 * 1024;

// A page-info answer: the finished-load script's `PageInfo`, the poll script's `PagePoll`, or
// what the identity read found on a trusted page; each sets only its own members. No member
// says whether the page is trusted: the shell never takes that from a page.
struct PageReport {
    // Absent when missing, not a string, or blank (white space only).
    std::optional<std::string> title;
    std::optional<std::string> favicon;
    bool icon_declared = false;
    // A rebuilt `BrowserIdentity`; absent unless the page gave an object.
    std::optional<Json> identity;
    bool title_dynamic = false;
    std::optional<std::string> oauth_request;
};

// Reads an answer as JSON text (nothing for `undefined`).
PageReport parse_page_report(const std::optional<std::string>& answer);

// `BrowserIdentity` in its fixed member order, with every member type-checked: `signedIn`
// (false unless a boolean), `name`, `avatarUrl`, `mood` and `mode` (null unless strings), then
// the contact members, `agenda` and `sessionToken`, each omitted unless of its type. Agenda
// items without a string `title` and `startsAt` are left out. Nothing unless `value` is an
// object.
std::optional<Json> rebuild_identity(const Json& value);

// The ready key: title, U+0000, favicon.
std::string ready_key(const std::optional<std::string>& title,
                      const std::optional<std::string>& favicon);

// "tab://lifecycle" payloads, members in order and absent ones omitted.
Json loading_payload(const std::string& tab_id, const std::string& url);
Json ready_payload(const std::string& tab_id, const std::optional<std::string>& title,
                   const std::optional<std::string>& favicon);
Json error_payload(const std::string& tab_id, const std::string& url, const std::string& error);

// A sign-in request the service's page handed over.
struct OAuthRequest {
    std::string auth_url;
    std::string scheme;
};
// The prefix of accepted authorisation URLs, from the configuration in force: the origin of
// Google's authorisation endpoint and "/" (release: "https://accounts.google.com/").
std::string accepted_auth_url_prefix();
// The request in `text` (JSON text of {authUrl, scheme}) if it parses and the sign-in rules
// accept it (sign_in_rules.h): its `authUrl` begins with the accepted prefix and its `scheme`
// is a custom scheme.
std::optional<OAuthRequest> accepted_oauth_request(std::string_view text);

// Poller schedule. Rounds are counted from 0; the first 12 come 0.7 s apart, the rest 2.5 s.
std::chrono::milliseconds poll_delay(uint32_t round);
// A page has settled when it declares its icon, is not trusted, has no dynamic title and its
// title and favicon have produced no event for two polls in a row.
bool page_settled(bool icon_declared, bool trusted, bool title_dynamic, uint32_t unchanged_streak);
// The round after one that brought the counter to `counter`, or nothing when polling ends: at
// most 132 rounds, unless the title is dynamic, which keeps the slow rounds going.
std::optional<uint32_t> next_round(uint32_t counter, bool title_dynamic);

}  // namespace vessaro::page

/*
 * Turns the untrusted text that page scripts answer into checked values, and holds the rules the
 * pollers follow. An answer is parsed under size and depth limits, then each member is read by
 * type, cleaned or dropped, so one bad member doesn't spoil the rest. A sign-in request stays raw
 * text in the report until accepted_oauth_request parses and judges it separately. The remaining
 * functions build the lifecycle payloads, the key that detects a repeated "ready", and the timing
 * and end of polling. Nothing here keeps state between calls.
 */
#include "page/page_report.h"

#include <algorithm>

#include "base/config.h"
#include "base/text.h"
#include "base/url.h"
#include "page/sign_in_rules.h"

namespace vessaro::page {

namespace {

// Cuts UTF-8 text to at most `limit` bytes without splitting a character.
std::string cut_utf8(std::string text, size_t limit) {
    if (text.size() <= limit) {
        return text;
    }
    size_t end = limit;
    // `text[end]` is the first byte to be dropped; if it is a continuation byte, the cut falls
    // inside a character and moves back to its lead byte. With limit 4, "abcé" (5 bytes) becomes
    // "abc".
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        --end;
    }
    text.resize(end);
    return text;
}

// Whether the UTF-8 sequence at the start of `text` (`length` bytes) is a bidirectional
// embedding, override or isolate control: U+202A–U+202E or U+2066–U+2069.
bool is_bidi_control(std::string_view text, size_t length) {
    // All these controls take three bytes starting with 0xE2: U+202A is E2 80 AA and U+2069 is E2
    // 81 A9.
    if (length != 3 || static_cast<unsigned char>(text[0]) != 0xE2) {
        return false;
    }
    const auto second = static_cast<unsigned char>(text[1]);
    const auto third = static_cast<unsigned char>(text[2]);
    return (second == 0x80 && third >= 0xAA && third <= 0xAE) ||
           (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

}  // namespace

std::string displayable_title(std::string_view title) {
    std::string shown;
    shown.reserve(title.size());
    while (!title.empty()) {
        // At least one byte is consumed each round, so the loop ends even if the length comes back
        // as 0.
        const size_t length = std::max<size_t>(utf8_sequence_length(title), 1);
        const auto lead = static_cast<unsigned char>(title[0]);
        const bool c0 = lead < 0x20 || lead == 0x7F;
        // U+0080 to U+009F are encoded as C2 80 to C2 9F; C2 A0, the no-break space, is kept.
        const bool c1 = length == 2 && lead == 0xC2 && static_cast<unsigned char>(title[1]) < 0xA0;
        // Control characters become a space so that the words around them stay apart ("a\tb" gives
        // "a b"), whereas bidirectional controls vanish. The result is never longer than the
        // input.
        if (c0 || c1) {
            shown += ' ';
        } else if (!is_bidi_control(title, length)) {
            shown.append(title.substr(0, length));
        }
        title.remove_prefix(length);
    }
    return shown;
}

namespace {

std::optional<std::string> string_member(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end() || !found->is_string()) {
        return std::nullopt;
    }
    return found->get<std::string>();
}

// Only a JSON `true` counts; a missing member, 1 or the string "true" reads as false.
bool flag_member(const Json& object, const char* key) {
    auto found = object.find(key);
    return found != object.end() && found->is_boolean() && found->get<bool>();
}

std::optional<std::string> non_blank(std::optional<std::string> text) {
    if (!text || is_blank(*text)) {
        return std::nullopt;
    }
    return text;
}

std::optional<std::string> acceptable_favicon(std::optional<std::string> favicon) {
    // The size is tested before parsing, so an oversized data URL costs no parse. What is returned
    // is the page's own text, not the parsed form.
    if (!favicon || favicon->size() > kMaxFaviconBytes) {
        return std::nullopt;
    }
    auto parsed = Url::parse(*favicon);
    if (!parsed) {
        return std::nullopt;
    }
    const std::string_view scheme = parsed->scheme();
    if (scheme != "http" && scheme != "https" && scheme != "data") {
        return std::nullopt;
    }
    return favicon;
}

// Answers a JSON null for an entry that is no object or lacks a string title or start;
// rebuild_identity leaves such entries out.
Json agenda_item(const Json& value) {
    if (!value.is_object()) {
        return nullptr;
    }
    auto title = string_member(value, "title");
    auto starts = string_member(value, "startsAt");
    if (!title || !starts) {
        return nullptr;
    }
    Json item = Json::object();
    item["title"] = *title;
    item["startsAt"] = *starts;
    for (const char* key : {"endsAt", "location"}) {
        if (auto text = string_member(value, key)) {
            item[key] = *text;
        }
    }
    if (auto all_day = value.find("allDay"); all_day != value.end() && all_day->is_boolean()) {
        item["allDay"] = all_day->get<bool>();
    }
    return item;
}

}  // namespace

PageReport parse_page_report(const std::optional<std::string>& answer) {
    PageReport report;
    if (!answer || answer->size() > kMaxAnswerBytes) {
        return report;
    }
    // Page objects nest a little (identity, agenda items); deeper answers are not ours.
    auto parsed = parse_json(*answer, 16);
    if (!parsed || !parsed->is_object()) {
        return report;
    }
    const Json& value = *parsed;
    if (auto title = string_member(value, "title")) {
        // The order matters: the cut bounds the work, cleaning can't lengthen the text beyond the
        // limit again, and the blank test comes last because a title made only of control
        // characters has by then become spaces.
        report.title = non_blank(displayable_title(cut_utf8(std::move(*title), kMaxTitleBytes)));
    }
    report.favicon = acceptable_favicon(non_blank(string_member(value, "favicon")));
    report.icon_declared = flag_member(value, "iconDeclared");
    report.title_dynamic = flag_member(value, "titleDynamic");
    if (auto identity = value.find("identity"); identity != value.end()) {
        report.identity = rebuild_identity(*identity);
    }
    if (auto request = string_member(value, "oauthReq"); request && !request->empty()) {
        report.oauth_request = std::move(request);
    }
    return report;
}

// Copies known keys of the expected type into a fresh object, so whatever else the page puts there
// goes no further. The fixed set also keeps unknown members from making identity_step see a
// change.
std::optional<Json> rebuild_identity(const Json& value) {
    if (!value.is_object()) {
        return std::nullopt;
    }
    Json identity = Json::object();
    identity["signedIn"] = flag_member(value, "signedIn");
    // These keys are always present, as null when the page gives no string; the contact fields
    // below are left out instead.
    for (const char* key : {"name", "avatarUrl", "mood", "mode"}) {
        auto text = string_member(value, key);
        identity[key] = text ? Json(*text) : Json(nullptr);
    }
    for (const char* key : {"email", "phone", "addressLine1", "addressLine2", "city", "region",
                            "postalCode", "country", "organization"}) {
        if (auto text = string_member(value, key)) {
            identity[key] = *text;
        }
    }
    // An array whose entries are all rejected still gives an empty agenda, while a value that is
    // no array gives no agenda at all.
    if (auto agenda = value.find("agenda"); agenda != value.end() && agenda->is_array()) {
        Json items = Json::array();
        for (const auto& entry : *agenda) {
            Json item = agenda_item(entry);
            if (!item.is_null()) {
                items.push_back(std::move(item));
            }
        }
        identity["agenda"] = std::move(items);
    }
    if (auto token = string_member(value, "sessionToken")) {
        identity["sessionToken"] = *token;
    }
    return identity;
}

std::string ready_key(const std::optional<std::string>& title,
                      const std::optional<std::string>& favicon) {
    std::string key = title.value_or("");
    // The NUL separator keeps pairs such as ("ab", "c") and ("a", "bc") apart. A missing text and
    // an empty one give the same key.
    key.push_back('\0');
    key += favicon.value_or("");
    return key;
}

Json loading_payload(const std::string& tab_id, const std::string& url) {
    Json payload = Json::object();
    payload["tabId"] = tab_id;
    payload["phase"] = "loading";
    payload["url"] = url;
    return payload;
}

Json ready_payload(const std::string& tab_id, const std::optional<std::string>& title,
                   const std::optional<std::string>& favicon) {
    Json payload = Json::object();
    payload["tabId"] = tab_id;
    payload["phase"] = "ready";
    if (title) {
        payload["title"] = *title;
    }
    if (favicon) {
        payload["favicon"] = *favicon;
    }
    return payload;
}

Json error_payload(const std::string& tab_id, const std::string& url, const std::string& error) {
    Json payload = Json::object();
    payload["tabId"] = tab_id;
    payload["phase"] = "error";
    payload["url"] = url;
    payload["error"] = error;
    return payload;
}

std::string accepted_auth_url_prefix() {
    return accepted_sign_in_prefix(config());
}

std::optional<OAuthRequest> accepted_oauth_request(std::string_view text) {
    if (text.size() > kMaxAnswerBytes) {
        return std::nullopt;
    }
    auto parsed = parse_json(text, 4);
    if (!parsed || !parsed->is_object()) {
        return std::nullopt;
    }
    auto auth_url = string_member(*parsed, "authUrl");
    auto scheme = string_member(*parsed, "scheme");
    // sign_in_refusal answers something only when it refuses, so a value here means the request is
    // dropped.
    if (!auth_url || !scheme || sign_in_refusal(config(), *auth_url, *scheme)) {
        return std::nullopt;
    }
    return OAuthRequest{std::move(*auth_url), std::move(*scheme)};
}

std::chrono::milliseconds poll_delay(uint32_t round) {
    // Rounds 0 to 11 are quick, 8.4 seconds in all, and later rounds wait 2.5 seconds each.
    return round < 12 ? std::chrono::milliseconds(700) : std::chrono::milliseconds(2500);
}

bool page_settled(bool icon_declared, bool trusted, bool title_dynamic, uint32_t unchanged_streak) {
    // A trusted document never settles, because each poll answer also triggers a fresh identity
    // read. Otherwise polling ends once an icon is declared and at least two polls in a row
    // brought no change, unless the title is marked dynamic.
    return icon_declared && !trusted && !title_dynamic && unchanged_streak >= 2;
}

std::optional<uint32_t> next_round(uint32_t counter, bool title_dynamic) {
    // The poller passes its finished round plus one. A page with a static title therefore gets at
    // most rounds 0 to 131, about 308 seconds of waiting.
    if (counter <= 131) {
        return counter;
    }
    if (!title_dynamic) {
        return std::nullopt;
    }
    // For a dynamic title, 132 is still used and 133 wraps to 12, not 0, so polling goes on at the
    // slow interval without returning to the quick rounds.
    return counter > 132 ? 12 : counter;
}

}  // namespace vessaro::page

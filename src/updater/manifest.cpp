/*
 * Reads the release manifest's JSON into typed values and decides whether it offers a newer
 * version. Parsing checks one member after another and returns at the first error. A missing build
 * for the platform is not an error at that stage; it becomes one in select_update, and only when
 * the version is newer. The signature is decoded here but not verified.
 */
#include "updater/manifest.h"

#include "base/app_info.h"
#include "base/url.h"
#include "updater/minisign.h"

namespace vessaro::updater {

namespace {

// The manifest is a handful of members; deeper nesting is not a manifest.
constexpr size_t kMaxDepth = 16;

bool is_digit(char c) {
    return c >= '0' && c <= '9';
}

// Whether `text` at `pattern`'s positions has digits where the pattern has 'd' and the very
// character elsewhere.
bool matches(std::string_view text, std::string_view pattern) {
    // Text beyond the pattern is ignored, so a caller that needs an exact match must check the
    // length itself.
    if (text.size() < pattern.size()) {
        return false;
    }
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == 'd' ? !is_digit(text[i]) : text[i] != pattern[i]) {
            return false;
        }
    }
    return true;
}

// RFC 3339 date-time: "YYYY-MM-DDTHH:MM:SS", optional fraction, then "Z" or "±HH:MM". The
// letters may be lower case. Field ranges are checked loosely (the date is shown, never
// computed with).
bool is_rfc3339(std::string_view text) {
    // 20 is the length of the shortest form, "2025-01-31T12:00:00Z". This test comes first because
    // text[10] and substr(11) rely on it.
    if (text.size() < 20 || !matches(text, "dddd-dd-dd") || (text[10] != 'T' && text[10] != 't') ||
        !matches(text.substr(11), "dd:dd:dd")) {
        return false;
    }
    // The patterns above have proved these positions to be digits, so subtracting '0' gives 0 to
    // 9: "12" becomes 1 * 10 + 2.
    const int month = (text[5] - '0') * 10 + (text[6] - '0');
    const int day = (text[8] - '0') * 10 + (text[9] - '0');
    const int hour = (text[11] - '0') * 10 + (text[12] - '0');
    const int minute = (text[14] - '0') * 10 + (text[15] - '0');
    const int second = (text[17] - '0') * 10 + (text[18] - '0');
    // Second 60 allows for a leap second. Day 31 is accepted in every month.
    if (month < 1 || month > 12 || day < 1 || day > 31 || hour > 23 || minute > 59 || second > 60) {
        return false;
    }
    // The date and time take 19 characters and the text has at least 20, so rest[0] exists.
    std::string_view rest = text.substr(19);
    if (rest[0] == '.') {
        // The count starts at 1 for the dot. ".25Z" ends at 3 and leaves "Z"; a dot without digits
        // stays at 1 and is refused.
        size_t digits = 1;
        while (digits < rest.size() && is_digit(rest[digits])) {
            ++digits;
        }
        if (digits == 1) {
            return false;
        }
        rest.remove_prefix(digits);
    }
    if (rest == "Z" || rest == "z") {
        return true;
    }
    // The size test is needed because matches() checks only a prefix; "+01:00" has exactly 6
    // characters.
    return rest.size() == 6 && (rest[0] == '+' || rest[0] == '-') &&
           matches(rest.substr(1), "dd:dd");
}

// The result has two layers: an error means the member has the wrong type, while success with an
// empty optional means it is absent or null. Callers must test the outer layer before using the
// inner one.
Result<std::optional<std::string>> optional_string(const Json& object, const char* name) {
    const auto found = object.find(name);
    if (found == object.end() || found->is_null()) {
        return std::optional<std::string>();
    }
    if (!found->is_string()) {
        return Error{std::string("the release manifest's \"") + name + "\" is not a string"};
    }
    return std::optional<std::string>(found->get<std::string>());
}

Result<Artifact> parse_artifact(const Json& entry, std::string_view platform) {
    const std::string where = "the release manifest's entry for " + std::string(platform);
    if (!entry.is_object()) {
        return Error{where + " is not an object"};
    }
    const auto url = entry.find("url");
    const auto signature = entry.find("signature");
    if (url == entry.end() || !url->is_string()) {
        return Error{where + " has no \"url\" string"};
    }
    if (signature == entry.end() || !signature->is_string()) {
        return Error{where + " has no \"signature\" string"};
    }
    // Plain http passes here as well as https; this check only rules out other schemes and text
    // that does not parse.
    const auto parsed = Url::parse(url->get<std::string>());
    if (!parsed || (parsed->scheme() != "http" && parsed->scheme() != "https")) {
        return Error{where + " has a \"url\" that is not an http or https URL"};
    }
    auto signature_text = decode_base64(signature->get<std::string>());
    if (!signature_text) {
        return Error{where + " has a \"signature\" that is not Base64"};
    }
    // The URL is stored as the parser writes it back, not as the manifest spelled it.
    return Artifact{parsed->href(), std::move(*signature_text)};
}

}  // namespace

Json Update::to_json() const {
    Json json = Json::object();
    json["version"] = version.text();
    // Absent values are written as null rather than left out, so the object has the same three
    // members each time.
    json["date"] = pub_date ? Json(*pub_date) : Json(nullptr);
    json["body"] = notes ? Json(*notes) : Json(nullptr);
    return json;
}

std::string platform_key() {
    return std::string(kOsName) + "-" + std::string(kArchName);
}

Result<Manifest> parse_manifest(std::string_view text, std::string_view platform) {
    const auto json = parse_json(text, kMaxDepth);
    if (!json || !json->is_object()) {
        return Error{"the release manifest is not a JSON object"};
    }
    const auto version = json->find("version");
    if (version == json->end() || !version->is_string()) {
        return Error{"the release manifest has no \"version\" string"};
    }
    Manifest manifest;
    const auto parsed_version = parse_version(version->get<std::string>());
    if (!parsed_version) {
        return Error{"the release manifest's version \"" + version->get<std::string>() +
                     "\" is not a semantic version"};
    }
    manifest.version = *parsed_version;

    auto notes = optional_string(*json, "notes");
    if (!notes) {
        return Error{notes.error()};
    }
    manifest.notes = std::move(*notes);
    auto pub_date = optional_string(*json, "pub_date");
    if (!pub_date) {
        return Error{pub_date.error()};
    }
    // The first star reaches the inner optional and the second its string, so a missing date skips
    // the format check.
    if (*pub_date && !is_rfc3339(**pub_date)) {
        return Error{"the release manifest's \"pub_date\" is not an RFC 3339 date"};
    }
    manifest.pub_date = std::move(*pub_date);

    const auto platforms = json->find("platforms");
    if (platforms == json->end() || !platforms->is_object()) {
        return Error{"the release manifest has no \"platforms\" object"};
    }
    const auto entry = platforms->find(std::string(platform));
    // Only the requested platform's entry is examined. If it is missing, the artifact stays empty;
    // if it is malformed, the whole parse fails.
    if (entry != platforms->end()) {
        auto artifact = parse_artifact(*entry, platform);
        if (!artifact) {
            return Error{artifact.error()};
        }
        manifest.artifact = std::move(*artifact);
    }
    return manifest;
}

Result<std::optional<Update>> select_update(Manifest manifest, const Version& current,
                                            std::string_view platform) {
    // Comparing versions first keeps a release that is not newer quiet even without a build. With
    // 1.2.3 running, 1.2.3 offers nothing, while 1.2.4 without a build is an error.
    if (manifest.version <= current) {
        return std::optional<Update>();
    }
    if (!manifest.artifact) {
        return Error{"the release " + manifest.version.text() + " has no build for " +
                     std::string(platform)};
    }
    // The manifest was taken by value, so its members can be moved out; the check above makes
    // dereferencing the artifact valid.
    return std::optional<Update>(Update{std::move(manifest.version), std::move(manifest.notes),
                                        std::move(manifest.pub_date),
                                        std::move(*manifest.artifact)});
}

}  // namespace vessaro::updater

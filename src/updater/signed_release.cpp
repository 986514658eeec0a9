/*
 * Reads the version and platform out of a signature's trusted comment and holds them against the
 * offered release and the running program. The parsing step turns the text into a SignedRelease,
 * and the checking step builds on it, stopping at the first rule that fails. No signature is
 * checked here, so the comment must be verified beforehand, as Updater::download_and_install does
 * by calling verify first.
 */
#include "updater/signed_release.h"

#include <optional>

namespace vessaro::updater {

namespace {

bool is_separator(char c) {
    return c == ' ' || c == '\t';
}

// The value of the one field called `name`; an error when it is absent or repeated.
Result<std::string_view> field(std::string_view comment, std::string_view name) {
    std::optional<std::string_view> found;
    while (!comment.empty()) {
        if (is_separator(comment.front())) {
            comment.remove_prefix(1);
            continue;
        }
        size_t end = 0;
        while (end < comment.size() && !is_separator(comment[end])) {
            ++end;
        }
        const std::string_view item = comment.substr(0, end);
        comment.remove_prefix(end);
        // The colon must directly follow the name: looking for "version", the item "versions:1" is
        // passed over, while a bare "version:" counts as found with an empty value.
        if (item.size() > name.size() && item.starts_with(name) && item[name.size()] == ':') {
            if (found) {
                return Error{"the update's signature names its " + std::string(name) + " twice"};
            }
            // This is a view into the caller's text, valid only as long as that text is.
            found = item.substr(name.size() + 1);
        }
    }
    if (!found) {
        return Error{"the update's signature does not name its " + std::string(name)};
    }
    return *found;
}

}  // namespace

Result<SignedRelease> parse_signed_release(std::string_view trusted_comment) {
    const auto version_text = field(trusted_comment, "version");
    if (!version_text) {
        return Error{version_text.error()};
    }
    const auto platform = field(trusted_comment, "platform");
    if (!platform) {
        return Error{platform.error()};
    }
    const auto version = parse_version(*version_text);
    if (!version) {
        return Error{"the update's signature names the version \"" + std::string(*version_text) +
                     "\", which is not a semantic version"};
    }
    return SignedRelease{*version, std::string(*platform)};
}

Result<void> check_signed_release(std::string_view trusted_comment, const Version& offered,
                                  std::string_view platform, const Version& running) {
    const auto signed_release = parse_signed_release(trusted_comment);
    if (!signed_release) {
        return Error{signed_release.error()};
    }
    // Build metadata takes no part in comparisons, so the texts are compared to bind it too.
    if (signed_release->version.text() != offered.text()) {
        return Error{"the update's signature is for version " + signed_release->version.text() +
                     ", not " + offered.text()};
    }
    if (signed_release->platform != platform) {
        return Error{"the update's signature is for " + signed_release->platform + ", not " +
                     std::string(platform)};
    }
    // Equal precedence is refused as well: with 1.2.3+a running, an offer of 1.2.3+b stops here,
    // because build metadata does not order versions.
    if (offered <= running) {
        return Error{"the update " + offered.text() + " is not newer than the running version " +
                     running.text()};
    }
    return {};
}

}  // namespace vessaro::updater

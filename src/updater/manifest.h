#pragma once

// The release manifest ("latest.json"), which the update endpoint serves:
//
//   {
//     "version": "1.2.3",                      semantic version, a leading "v" tolerated
//     "notes": "What changed",                 optional
//     "pub_date": "2025-01-31T12:00:00Z",      optional, RFC 3339
//     "platforms": {
//       "linux-x86_64": {                      "linux-" + the build's architecture name
//         "url": "https://…/vessaro",          the new executable; the updater fetches https only
//         "signature": "…"                     Base64 of the minisign signature file's text
//       }
//     }
//   }
//
// Members not named here are ignored, so the format can grow. A member named here with the
// wrong type is an error. The manifest is not signed: it only says where to look, and the
// artifact's signature, whose trusted comment names the version and the platform
// (signed_release.h), decides whether anything is installed.

#include <optional>
#include <string>
#include <string_view>

#include "base/json.h"
#include "base/result.h"
#include "updater/version.h"

namespace vessaro::updater {

// Where one platform's build lives and the signature that must verify it.
struct Artifact {
    std::string url;
    // The minisign signature file's text (already decoded from the manifest's Base64).
    std::string signature;
};

struct Manifest {
    Version version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    // This platform's build; nothing when the release has none.
    std::optional<Artifact> artifact;
};

// An update the running program can install.
struct Update {
    Version version;
    std::optional<std::string> notes;
    std::optional<std::string> pub_date;
    Artifact artifact;

    // What the chrome is told: {version, date, body}; absent date or notes are null.
    Json to_json() const;
};

// "linux-" followed by the build's architecture name.
std::string platform_key();

// Parses the manifest text and picks `platform`'s build. Fails with a sentence naming the
// member at fault.
Result<Manifest> parse_manifest(std::string_view text, std::string_view platform);

// The update the manifest offers over `current`: nothing unless its version is greater. A newer
// release without a build for this platform is an error, not silence, so that a broken release
// shows in the log.
Result<std::optional<Update>> select_update(Manifest manifest, const Version& current,
                                            std::string_view platform);

}  // namespace vessaro::updater

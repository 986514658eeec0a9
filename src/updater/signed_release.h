#pragma once

// What a release signature vouches for besides the bytes: the version and the platform of the
// build. Both are written into the signature's trusted comment, which the global signature
// covers, so a validly signed build cannot be offered under another version (an old release
// replayed as a new one) or for another machine.
//
// The trusted comment is a list of fields separated by spaces or tabs, each "name:value",
// and must hold exactly one of each of
//   version:<semantic version of the build>     e.g. version:1.2.3
//   platform:<the manifest's platform key>      e.g. platform:linux-x86_64
// Other fields (minisign's own "timestamp:…" and "file:…") are allowed and ignored. A release
// is signed with, for example:
//   minisign -S -m vessaro -t "version:1.2.3 platform:linux-x86_64"

#include <string>
#include <string_view>

#include "base/result.h"
#include "updater/version.h"

namespace vessaro::updater {

struct SignedRelease {
    Version version;
    std::string platform;
};

// The version and platform a trusted comment names. Fails with a sentence when either is
// missing, given twice or (the version) not a semantic version.
Result<SignedRelease> parse_signed_release(std::string_view trusted_comment);

// Whether a release may replace the running program: the signature's trusted comment names the
// manifest's version (build metadata included) and this platform, and that version is greater
// than the running one. Fails with a sentence naming the first rule that does not hold.
Result<void> check_signed_release(std::string_view trusted_comment, const Version& offered,
                                  std::string_view platform, const Version& running);

}  // namespace vessaro::updater

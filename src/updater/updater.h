#pragma once

// The self-update service: asks the release endpoint for its manifest, offers a newer
// release to the chrome, and downloads, verifies and installs it for the next start.
//
// Security rests on the signature: nothing is written to disk until the artifact's minisign
// signature verifies under the configured key and its trusted comment names the manifest's
// version and this platform (signed_release.h), and only a version greater than the running
// one is installed. The transport is https all the way: the manifest's and the artifact's URLs
// must be https, and the HTTP client never follows a redirect from https to http. The
// manifest's size and the artifact's size are capped, and every request has a time limit.

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "base/config.h"
#include "base/json.h"
#include "base/result.h"
#include "shell/application.h"
#include "shell/http.h"
#include "updater/manifest.h"

namespace vessaro::updater {

struct UpdaterSettings {
    static constexpr size_t kMaxManifestBytes = 1024 * 1024;
    static constexpr size_t kMaxArtifactBytes = 512 * 1024 * 1024;

    // The manifest's URL; empty means there are never updates and nothing is fetched.
    std::string endpoint;
    // The minisign public key's two-line text, Base64-encoded.
    std::string public_key;
    std::string current_version;
    std::string platform;
    // The file the update replaces, which is also the program a relaunch starts. The release
    // settings resolve it at start-up, before an update can rename anything over it; empty
    // means the running executable as found at installation.
    std::filesystem::path install_path;
    // Development only: also fetch plain http from the loopback hosts (127.0.0.1, localhost,
    // [::1]), for a local release server. Everything else must be https.
    bool allow_loopback_http = false;
    shell::HttpLimits manifest_limits{kMaxManifestBytes, std::chrono::seconds(30)};
    shell::HttpLimits artifact_limits{kMaxArtifactBytes, std::chrono::minutes(15)};
};

// The settings of a release build: endpoint, key and the loopback switch from the
// configuration, this build's version and platform, installing over the running executable
// (resolved now, at start-up).
UpdaterSettings settings_from_config(const Config& config);

// The updater fetches `url` only when it is https, or, with `allow_loopback_http`, http to a
// loopback host. Fails with "the updater fetches only https URLs: <url>".
Result<void> check_fetch_url(std::string_view url, bool allow_loopback_http);

class Updater final : public shell::UpdaterService {
public:
    Updater(UpdaterSettings settings, std::shared_ptr<shell::Http> http);

    // Fetches the manifest; the update as {version, date, body} when its version is greater
    // than the running one, else null. Remembers the update for `download_and_install`.
    Result<Json> check() override;
    // Downloads the update the last check found, verifies its signature and only then installs
    // it. Installing the same version again (every browser window drives its own check) is a
    // success that does nothing.
    Result<void> download_and_install() override;

private:
    const UpdaterSettings m_settings;
    const std::shared_ptr<shell::Http> m_http;

    // Guards the two members below; never held across network or disk work.
    std::mutex m_mutex;
    std::optional<Update> m_pending;
    std::optional<Version> m_installed;
    // Serialises installations, so that two windows never write the executable at once.
    std::mutex m_install_mutex;
};

// The update service over the platform's HTTP client.
std::shared_ptr<shell::UpdaterService> make_updater(UpdaterSettings settings,
                                                    std::shared_ptr<shell::Http> http);

}  // namespace vessaro::updater

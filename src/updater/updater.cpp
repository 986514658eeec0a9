#include "updater/updater.h"

#include "base/app_info.h"
#include "base/url.h"
#include "updater/installer.h"
#include "updater/minisign.h"
#include "updater/signed_release.h"

namespace vessaro::updater {

UpdaterSettings settings_from_config(const Config& config) {
    UpdaterSettings settings;
    settings.endpoint = config.updater_endpoint;
    settings.public_key = config.updater_public_key;
    settings.current_version = std::string(kVersion);
    settings.platform = platform_key();
    settings.allow_loopback_http = config.updater_allow_loopback_http;
    // After an update the running file has been renamed over, and the kernel's link names the
    // old, deleted file; the path read now is the one to install to and to start again.
    if (auto running = running_executable()) {
        settings.install_path = std::move(*running);
    }
    return settings;
}

Result<void> check_fetch_url(std::string_view url, bool allow_loopback_http) {
    const std::optional<Url> parsed = Url::parse(url);
    if (parsed && parsed->scheme() == "https") {
        return {};
    }
    if (parsed && parsed->scheme() == "http" && allow_loopback_http) {
        const std::string host = parsed->hostname();
        if (host == "127.0.0.1" || host == "localhost" || host == "[::1]") {
            return {};
        }
    }
    return Error{"the updater fetches only https URLs: " + std::string(url)};
}

Updater::Updater(UpdaterSettings settings, std::shared_ptr<shell::Http> http)
    : m_settings(std::move(settings)), m_http(std::move(http)) {}

Result<Json> Updater::check() {
    if (m_settings.endpoint.empty()) {
        return Json(nullptr);
    }
    const auto current = parse_version(m_settings.current_version);
    if (!current) {
        return Error{"the running version \"" + m_settings.current_version +
                     "\" is not a semantic version"};
    }
    // A key that cannot verify anything makes every update uninstallable; say so now rather
    // than after a download.
    if (m_settings.public_key.empty()) {
        return Error{"the update signing key is not configured"};
    }
    if (auto key = parse_encoded_public_key(m_settings.public_key); !key) {
        return Error{"the update signing key is not usable: " + key.error()};
    }
    if (auto allowed = check_fetch_url(m_settings.endpoint, m_settings.allow_loopback_http);
        !allowed) {
        return Error{"cannot fetch the release manifest: " + allowed.error()};
    }
    auto text = m_http->get(m_settings.endpoint, m_settings.manifest_limits);
    if (!text) {
        return Error{"cannot fetch the release manifest: " + text.error()};
    }
    auto manifest = parse_manifest(*text, m_settings.platform);
    if (!manifest) {
        return Error{manifest.error()};
    }
    auto update = select_update(std::move(*manifest), *current, m_settings.platform);
    if (!update) {
        return Error{update.error()};
    }
    Json answer = *update ? (*update)->to_json() : Json(nullptr);
    std::lock_guard lock(m_mutex);
    m_pending = std::move(*update);
    return answer;
}

Result<void> Updater::download_and_install() {
    std::lock_guard install_lock(m_install_mutex);
    std::optional<Update> update;
    {
        std::lock_guard lock(m_mutex);
        if (!m_pending) {
            return Error{"no update is available: check for one first"};
        }
        if (m_installed && *m_installed == m_pending->version) {
            return {};
        }
        update = m_pending;
    }
    auto key = parse_encoded_public_key(m_settings.public_key);
    if (!key) {
        return Error{"the update signing key is not usable: " + key.error()};
    }
    // A signature that cannot even be read is refused before anything is downloaded.
    auto signature = parse_signature(update->artifact.signature);
    if (!signature) {
        return Error{"the update's signature is not valid: " + signature.error()};
    }
    if (auto allowed = check_fetch_url(update->artifact.url, m_settings.allow_loopback_http);
        !allowed) {
        return Error{"cannot download the update: " + allowed.error()};
    }
    auto content = m_http->get(update->artifact.url, m_settings.artifact_limits);
    if (!content) {
        return Error{"cannot download the update: " + content.error()};
    }
    // The one gate before the disk: the key id, the signature over the content and the
    // signature over the trusted comment must all hold.
    if (auto verified = verify(*key, *signature, *content); !verified) {
        return Error{"the update's signature is not valid: " + verified.error()};
    }
    // The trusted comment, now known to be signed, must bind this very release to this
    // machine, and the release must still be newer than what runs.
    const auto running_version = parse_version(m_settings.current_version);
    if (!running_version) {
        return Error{"the running version \"" + m_settings.current_version +
                     "\" is not a semantic version"};
    }
    if (auto bound = check_signed_release(signature->trusted_comment, update->version,
                                          m_settings.platform, *running_version);
        !bound) {
        return Error{"the update is refused: " + bound.error()};
    }
    std::filesystem::path target = m_settings.install_path;
    if (target.empty()) {
        auto running = running_executable();
        if (!running) {
            return Error{"cannot install the update: " + running.error()};
        }
        target = std::move(*running);
    }
    if (auto installed = install_executable(target, *content); !installed) {
        return installed;
    }
    std::lock_guard lock(m_mutex);
    m_installed = update->version;
    return {};
}

std::shared_ptr<shell::UpdaterService> make_updater(UpdaterSettings settings,
                                                    std::shared_ptr<shell::Http> http) {
    return std::make_shared<Updater>(std::move(settings), std::move(http));
}

}  // namespace vessaro::updater

#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vessaro {

// How web views use the GPU. Without a GPU the accelerated path renders through software GL
// and costs memory and CPU for nothing, so deployments choose.
enum class GpuPolicy { Never, OnDemand, Always };

// The 170 advertising and tracking hosts blocked in third-party requests, as shipped.
std::vector<std::string> shipped_block_list();

// The account service's web configuration, as its client library takes it. All empty in a
// release without an account service: the chrome then says sign-in is unavailable.
struct AccountServiceConfig {
    std::string api_key, auth_domain, project_id, storage_bucket, messaging_sender_id, app_id;
};

// Everything a deployment decides, in one typed place. The defaults below are the release
// configuration, compiled in; tests replace the whole record in-process before start-up.
struct Config {
    // The service's web origin (search, predictions, personal pages) and its domain, which
    // with its subdomains, over https on the default port, makes up the trusted hosts.
    std::string service_origin = "https://vessaro.com";
    std::string service_domain = "vessaro.com";
    // Local development only: also trust the loopback host names.
    bool trust_loopback_hosts = false;

    // Registrable domains of video-streaming and video-news services. Tabs on these sites (and
    // their subdomains) present the engine's own user agent, because the sites tune their
    // players to the browser they are told about.
    std::vector<std::string> streaming_sites = {
        "youtube.com",    "netflix.com",       "twitch.tv",  "vimeo.com",       "hulu.com",
        "disneyplus.com", "primevideo.com",    "max.com",    "dailymotion.com", "crunchyroll.com",
        "peacocktv.com",  "paramountplus.com", "tubitv.com", "pluto.tv",        "cnn.com",
        "bbc.co.uk",      "nbcnews.com",
    };
    // Google's online document editor and file-storage hosts. They also get the engine's own
    // user agent, and their caches are cleared once after the user-agent change.
    std::vector<std::string> google_editor_hosts = {"docs.google.com", "drive.google.com"};
    // Tests only: tab web views get the engine's mock camera and microphone, so that a page's
    // request reaches the prompt on a machine without devices (the engine refuses earlier).
    bool mock_capture_devices = false;
    // The account service, and sign-in with Google: the client id the chrome asks Google's
    // authorisation endpoint for (empty: none), the endpoint itself and the token endpoint the
    // chrome redeems the answer at. Sign-in requests (from the chrome or the service's pages)
    // are presented only when their URL begins with the authorisation endpoint's origin and
    // "/". The emulator origin is empty unless the account service is a local emulator.
    AccountServiceConfig account_service;
    std::string google_client_id;
    std::string google_auth_endpoint = "https://accounts.google.com/o/oauth2/v2/auth";
    std::string google_token_endpoint = "https://oauth2.googleapis.com/token";
    std::string account_emulator_origin;

    // The release manifest ("latest.json") and the minisign public key that signs updates,
    // in its two-line text form encoded as one Base64 string. An empty endpoint means the
    // updater never offers an update.
    std::string updater_endpoint;
    std::string updater_public_key;
    // Local development only: let the updater fetch plain http from loopback hosts. Release
    // builds fetch updates over https alone.
    bool updater_allow_loopback_http = false;

    // The malware-scan service that downloads are described to before they are saved: an
    // https URL (plain http only to a loopback host); empty for none. Taken once from the
    // environment variable VESSARO_SCAN_ENDPOINT.
    std::string scan_endpoint;

    // When non-empty, chrome web views load from this development server instead of the
    // built-in assets.
    std::string dev_server_url;

    GpuPolicy gpu_policy = GpuPolicy::Never;

    // Content blocking: requests from a page to these hosts (and their subdomains), or to a
    // host followed by the path prefix of an entry that carries one, are blocked when the page
    // is on another site. Lower-case host names of a-z, 0-9, "." and "-"; the path prefix may
    // also hold "/" and "_". Another entry is left out of the rules.
    std::vector<std::string> block_list = shipped_block_list();
};

// The development configuration: the release one with the service, the account service and
// Google's endpoints all on the loopback stand-in at `port` (the service and the emulator on
// 127.0.0.1, Google's endpoints on 127.0.0.2), and loopback hosts trusted. A build made with
// the CMake setting VESSARO_DEV_SERVICE=http://127.0.0.1:PORT compiles it in.
Config development_config(uint16_t port);

// The configuration in force. Set it (if at all) before the application starts; it is read
// from every thread afterwards and never changes while the program runs.
const Config& config();
void set_config(Config config);

}  // namespace vessaro

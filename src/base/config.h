#pragma once

#include <string>

namespace vessaro {

// How web views use the GPU. Without a GPU the accelerated path renders through software GL
// and costs memory and CPU for nothing, so deployments choose.
enum class GpuPolicy { Never, OnDemand, Always };

// Everything a deployment decides, in one typed place. The defaults below are the release
// configuration, compiled in; tests replace the whole record in-process before start-up.
struct Config {
    // The service's web origin (search, predictions, personal pages) and its domain, which
    // with its subdomains makes up the trusted hosts.
    std::string service_origin = "https://vessaro.com";
    std::string service_domain = "vessaro.com";
    // Local development only: also trust the loopback host names.
    bool trust_loopback_hosts = false;

    // The release manifest ("latest.json") and the minisign public key that signs updates,
    // in its two-line text form encoded as one Base64 string. An empty endpoint means the
    // updater never offers an update.
    std::string updater_endpoint;
    std::string updater_public_key;

    // When non-empty, chrome web views load from this development server instead of the
    // built-in assets.
    std::string dev_server_url;

    GpuPolicy gpu_policy = GpuPolicy::Never;
};

// The configuration in force. Set it (if at all) before the application starts; it is read
// from every thread afterwards and never changes while the program runs.
const Config& config();
void set_config(Config config);

}  // namespace vessaro

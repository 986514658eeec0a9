#include "base/config.h"

#include <cstdlib>
#include <utility>

namespace vessaro {

namespace {

Config make_build_config() {
    Config config;
#ifdef VESSARO_DEV_SERVER_URL
    config.dev_server_url = VESSARO_DEV_SERVER_URL;
#endif
    // The one setting a deployment gives through the environment.
    if (const char* endpoint = std::getenv("VESSARO_SCAN_ENDPOINT")) {
        config.scan_endpoint = endpoint;
    }
    return config;
}

Config& current() {
    static Config config = make_build_config();
    return config;
}

}  // namespace

const Config& config() {
    return current();
}

void set_config(Config config) {
    current() = std::move(config);
}

}  // namespace vessaro

/*
 * Keeps the process-wide configuration in one static record, built on first use from compile-time
 * settings and one environment variable. Readers get a reference to that record, and replacing the
 * configuration assigns over it in place. No lock guards the assignment, so it has to come before
 * other threads start reading.
 */
#include "base/config.h"

#include <cstdlib>
#include <string>
#include <utility>

namespace vessaro {

namespace {

Config make_build_config() {
#ifdef VESSARO_DEV_SERVICE_PORT
    Config config = development_config(VESSARO_DEV_SERVICE_PORT);
#else
    Config config;
#endif
#ifdef VESSARO_DEV_SERVER_URL
    config.dev_server_url = VESSARO_DEV_SERVER_URL;
#endif
    // The one setting a deployment gives through the environment.
    if (const char* endpoint = std::getenv("VESSARO_SCAN_ENDPOINT")) {
        // A variable that is set but empty also lands here and leaves scanning without an
        // endpoint.
        config.scan_endpoint = endpoint;
    }
    return config;
}

Config& current() {
    static Config config = make_build_config();
    return config;
}

}  // namespace

Config development_config(uint16_t port) {
    const std::string at = ":" + std::to_string(port);
    Config config;
    config.service_origin = "http://127.0.0.1" + at;
    config.trust_loopback_hosts = true;
    config.account_service = AccountServiceConfig{
        .api_key = "demo-vessaro-local-stand-in-key-0000000",
        .auth_domain = "127.0.0.1",
        .project_id = "demo-vessaro",
        .storage_bucket = "demo-vessaro.appspot.com",
        .messaging_sender_id = "000000000000",
        .app_id = "1:000000000000:web:0000000000000000",
    };
    config.google_client_id = "000000000000-vessaro-dev.apps.googleusercontent.com";
    config.google_auth_endpoint = "http://127.0.0.2" + at + "/o/oauth2/v2/auth";
    config.google_token_endpoint = "http://127.0.0.2" + at + "/token";
    config.account_emulator_origin = "http://127.0.0.1" + at;
    return config;
}

const Config& config() {
    return current();
}

// The whole record is replaced, including a scan endpoint taken from the environment.
void set_config(Config config) {
    current() = std::move(config);
}

}  // namespace vessaro

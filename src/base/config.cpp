#include "base/config.h"

#include <utility>

namespace vessaro {

namespace {

Config make_build_config() {
    Config config;
#ifdef VESSARO_DEV_SERVER_URL
    config.dev_server_url = VESSARO_DEV_SERVER_URL;
#endif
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

#pragma once

// The ports the web engine refuses to load from http and https URLs.

#include <cstdint>

namespace vessaro::tabs {

// Whether the engine refuses an http or https URL on `port` (its blocked-port list).
bool is_restricted_port(uint16_t port);

}  // namespace vessaro::tabs

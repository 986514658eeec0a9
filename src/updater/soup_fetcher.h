#pragma once

// The updater's HTTP client, over libsoup.

#include <memory>
#include <string>

#include "shell/application.h"
#include "updater/updater.h"

namespace vessaro::updater {

// GET over libsoup with a session of its own per request, so that worker threads never share
// one. Redirects are followed by hand, at most five, and only to http and https URLs. Every
// network wait is bounded by an I/O time-out, and the whole request by the limit's time-out,
// after which it is cancelled. A body is refused as soon as it is known to exceed the limit
// (from Content-Length, or while reading).
class SoupFetcher final : public Fetcher {
public:
    Result<std::string> fetch(const std::string& url, const FetchLimits& limits) override;
};

// The update service of a release build: `settings` over the network.
std::shared_ptr<shell::UpdaterService> make_updater(UpdaterSettings settings);

}  // namespace vessaro::updater

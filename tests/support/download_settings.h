#pragma once

// Settings for the downloads subsystem in unit tests: a fixed clock, no scan service and the
// real file system (tests give the fake app services a temporary cache and Downloads folder).

#include <memory>

#include "downloads/downloads.h"

namespace vessaro::test {

inline constexpr uint64_t kDownloadClockMs = 1700000000000;

inline downloads::DownloadSettings download_settings() {
    downloads::DownloadSettings settings;
    settings.clock = [] { return kDownloadClockMs; };
    settings.file_ops = downloads::make_posix_file_ops();
    return settings;
}

}  // namespace vessaro::test

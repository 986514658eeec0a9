#pragma once

#include <chrono>
#include <cstdint>

namespace vessaro {

// Milliseconds since 1970-01-01 UTC; 0 if the system clock is set earlier than that.
inline uint64_t now_ms() {
    const auto since_epoch = std::chrono::system_clock::now().time_since_epoch();
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(since_epoch).count();
    return ms > 0 ? static_cast<uint64_t>(ms) : 0;
}

}  // namespace vessaro

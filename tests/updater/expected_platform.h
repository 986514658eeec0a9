#pragma once

// The release manifest's key for the machine these tests are built for, written out: "linux-"
// and the architecture's name as the updater spells it.

#include <string_view>

namespace vessaro::updater::test {

#if defined(__x86_64__)
inline constexpr std::string_view kExpectedPlatform = "linux-x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kExpectedPlatform = "linux-aarch64";
#elif defined(__i386__)
inline constexpr std::string_view kExpectedPlatform = "linux-x86";
#elif defined(__arm__)
inline constexpr std::string_view kExpectedPlatform = "linux-arm";
#elif defined(__riscv) && __riscv_xlen == 64
inline constexpr std::string_view kExpectedPlatform = "linux-riscv64";
#else
#error "no expected release manifest key for this architecture"
#endif

}  // namespace vessaro::updater::test

#pragma once

#include <string_view>

namespace vessaro {

// The application's identity, fixed at build time.
inline constexpr std::string_view kProductName = "Vessaro";
inline constexpr std::string_view kAppId = "com.vessaro.browser";
inline constexpr std::string_view kVersion = "0.0.9";
inline constexpr std::string_view kPackageDescription =
    "Vessaro Browser — native Linux shell (GTK and WebKitGTK)";

// The processor architecture the program was built for, as recorded in diagnostics.
#if defined(__x86_64__)
inline constexpr std::string_view kArchName = "x86_64";
#elif defined(__aarch64__)
inline constexpr std::string_view kArchName = "aarch64";
#elif defined(__i386__)
inline constexpr std::string_view kArchName = "x86";
#elif defined(__arm__)
inline constexpr std::string_view kArchName = "arm";
#elif defined(__riscv) && __riscv_xlen == 64
inline constexpr std::string_view kArchName = "riscv64";
#else
inline constexpr std::string_view kArchName = "unknown";
#endif

inline constexpr std::string_view kOsName = "linux";

}  // namespace vessaro

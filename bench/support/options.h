#pragma once

// Small helpers for the drivers' command-line options.

#include <string>
#include <string_view>
#include <vector>

namespace vessaro::bench {

// "a,b,c" → {"a", "b", "c"}.
inline std::vector<std::string> split_list(const std::string& text, char separator = ',') {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos) {
            return parts;
        }
        start = end + 1;
    }
}

// The hardware-acceleration policies the probe and the floor take as --gpu=NAME.
inline bool is_gpu_policy(std::string_view name) {
    return name == "never" || name == "on-demand" || name == "always";
}

inline bool are_gpu_policies(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
        if (!is_gpu_policy(name)) {
            return false;
        }
    }
    return !names.empty();
}

}  // namespace vessaro::bench

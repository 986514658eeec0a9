#pragma once

// Checks on the first bytes of a finished download: the extension its content shows, and
// whether it is a program or a script that must not be saved.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace vessaro::downloads {

// Only this many bytes at the start of a file are ever read or looked at.
inline constexpr size_t kHeadBytes = 512;

// The extension (without ".") shown by the first bytes of a file: known binary signatures
// first, then HTML, SVG, XML and JSON text. Bytes past the first 512 are ignored.
std::optional<std::string_view> sniff_extension(std::span<const uint8_t> head);

// A program or script recognised by its first bytes.
struct Detection {
    std::string_view label;
    uint16_t risk_score = 0;

    bool operator==(const Detection&) const = default;
};

std::optional<Detection> detect_executable(std::span<const uint8_t> head);

}  // namespace vessaro::downloads

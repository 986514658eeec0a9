#pragma once

// The optional malware-scan service. When one is configured, a download that passes the local
// checks is described to it by its SHA-256 digest and size — nothing else leaves the machine —
// and its verdict decides whether the file is saved.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "downloads/file_ops.h"

namespace vessaro::downloads {

// The service's URL as configured: https, or plain http to a loopback host. Empty means no
// service; anything else is refused with the reason.
Result<std::optional<std::string>> scan_endpoint_from(std::string_view configured);

// What is sent about a file.
struct FileDigest {
    std::string sha256_hex;  // 64 lower-case hexadecimal digits.
    uint64_t size = 0;
};

// Reads the whole file in chunks (memory stays flat whatever its size) and digests it; nothing
// when it cannot be read.
std::optional<FileDigest> digest_file(FileOps& ops, const std::string& path);

// The request body: {"sha256": hex, "size": n}.
std::string scan_request_body(const FileDigest& digest);

// What the service said. `unavailable` covers every answer that is neither verdict (no
// answer, an error status, malformed or oversized text, an unknown verdict).
struct ScanVerdict {
    enum class Kind { clean, malicious, unavailable };
    Kind kind = Kind::unavailable;
    // For `malicious`: the service's label (bounded) and score, or the defaults below.
    std::string label;
    uint16_t risk_score = 0;
};

inline constexpr std::string_view kDefaultScanLabel = "Flagged by the scan service";
inline constexpr uint16_t kDefaultScanRiskScore = 100;
// The longest label taken from the service, in bytes (cut at a character boundary).
inline constexpr size_t kMaxScanLabelBytes = 200;
// The largest answer read from the service.
inline constexpr size_t kMaxScanAnswerBytes = 16 * 1024;

ScanVerdict read_scan_answer(std::string_view answer);

}  // namespace vessaro::downloads

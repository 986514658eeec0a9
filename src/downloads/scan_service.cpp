/*
 * Holds the local side of the exchange with a scan service; the sending itself is left to the
 * caller. The configured text is first checked and turned into an endpoint or an error. For a
 * file, the digest and byte count go into a FileDigest, which becomes the JSON request body, and
 * the service's reply text is then read into a ScanVerdict. The functions share no state, and a
 * reply that can't be understood ends as the `unavailable` verdict rather than as an error.
 */
#include "downloads/scan_service.h"

#include <sodium.h>

#include <array>
#include <vector>

#include "base/json.h"
#include "base/text.h"
#include "base/url.h"

namespace vessaro::downloads {

namespace {

// The chunk read at a time while digesting.
constexpr size_t kDigestChunkBytes = 256 * 1024;

// The parser writes an IPv4 address as four decimal numbers, so only such a host is one.
bool is_loopback_host(const std::string& host) {
    const bool ipv4 = host.find_first_not_of("0123456789.") == std::string::npos;
    return host == "localhost" || host == "[::1]" || (ipv4 && host.starts_with("127."));
}

// A label fit to show: control characters become spaces, white space at the ends goes, and at
// most kMaxScanLabelBytes stay.
std::string trimmed_label(std::string text) {
    for (char& c : text) {
        // Without the cast, bytes from 0x80 up would be negative where char is signed, and every
        // non-ASCII character would turn into spaces.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
        }
    }
    // The inner trim keeps leading space from using up the byte limit; the outer one removes a
    // space that the cut may leave at the end.
    return std::string(trim_white_space(cut_utf8(trim_white_space(text), kMaxScanLabelBytes)));
}

}  // namespace

Result<std::optional<std::string>> scan_endpoint_from(std::string_view configured) {
    if (configured.empty()) {
        return std::optional<std::string>();
    }
    const std::optional<Url> url = Url::parse(configured);
    if (url && (url->scheme() == "https" ||
                (url->scheme() == "http" && is_loopback_host(url->hostname())))) {
        // The caller gets the parser's serialized form of the URL, not the text as configured.
        return std::optional<std::string>(url->href());
    }
    return Error{"the scan endpoint must be an https URL (or http on this machine), not " +
                 std::string(cut_utf8(configured, 200))};
}

std::optional<FileDigest> digest_file(FileOps& ops, const std::string& path) {
    const int handle = ops.open_read(path);
    if (handle < 0) {
        return std::nullopt;
    }
    crypto_hash_sha256_state state;
    crypto_hash_sha256_init(&state);
    std::vector<uint8_t> chunk(kDigestChunkBytes);
    uint64_t size = 0;
    long n = 0;
    // A positive count is data, zero ends the file and a negative count is a failure. An empty
    // file therefore still gets a digest, with size 0.
    while ((n = ops.read(handle, chunk)) > 0) {
        crypto_hash_sha256_update(&state, chunk.data(), static_cast<unsigned long long>(n));
        size += static_cast<uint64_t>(n);
    }
    ops.close(handle);
    // Checked only after the close, so that a failed read releases the handle too; a partial
    // digest is never returned.
    if (n < 0) {
        return std::nullopt;
    }
    std::array<uint8_t, crypto_hash_sha256_BYTES> hash{};
    crypto_hash_sha256_final(&state, hash.data());
    // Two digits for each of the 32 hash bytes plus the terminating NUL that sodium_bin2hex
    // writes, 65 characters in all.
    std::array<char, crypto_hash_sha256_BYTES * 2 + 1> hex{};
    sodium_bin2hex(hex.data(), hex.size(), hash.data(), hash.size());
    return FileDigest{std::string(hex.data()), size};
}

std::string scan_request_body(const FileDigest& digest) {
    return to_json_text(Json{{"sha256", digest.sha256_hex}, {"size", digest.size}});
}

ScanVerdict read_scan_answer(std::string_view answer) {
    // Starts as `unavailable`, so each early return below, and a verdict string that matches
    // neither case, reports just that.
    ScanVerdict verdict;
    if (answer.size() > kMaxScanAnswerBytes) {
        return verdict;
    }
    const std::optional<Json> json = parse_json(answer, 16);
    if (!json || !json->is_object()) {
        return verdict;
    }
    const auto said = json->find("verdict");
    if (said == json->end() || !said->is_string()) {
        return verdict;
    }
    if (*said == "clean") {
        verdict.kind = ScanVerdict::Kind::clean;
    } else if (*said == "malicious") {
        verdict.kind = ScanVerdict::Kind::malicious;
        // The defaults go in first; a label or score that is missing, of the wrong type or out of
        // bounds leaves them standing without weakening the verdict.
        verdict.label = kDefaultScanLabel;
        verdict.risk_score = kDefaultScanRiskScore;
        if (const auto label = json->find("label"); label != json->end() && label->is_string()) {
            const std::string text = trimmed_label(label->get<std::string>());
            if (!text.empty()) {
                verdict.label = text;
            }
        }
        // Only whole numbers from 0 to 100 are taken: 101, -5 and 7.5 all leave the score at 100.
        // The range is tested before the narrowing cast, which would turn 65536 into 0.
        if (const auto score = json->find("riskScore");
            score != json->end() && score->is_number_unsigned() &&
            score->get<uint64_t>() <= kDefaultScanRiskScore) {
            verdict.risk_score = static_cast<uint16_t>(score->get<uint64_t>());
        }
    }
    return verdict;
}

}  // namespace vessaro::downloads

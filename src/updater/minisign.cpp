/*
 * Parses minisign public keys and signatures and checks data against them with libsodium. Parsing
 * is strict about line counts, comment prefixes and decoded lengths, and the fixed-size copies
 * rely on those length checks. Verification takes the parsed values and compares key ids, then
 * checks the file signature, then the signature over the trusted comment. Until it succeeds, the
 * parsed trusted comment is only text and must not be relied on.
 */
#include "updater/minisign.h"

#include <sodium.h>

#include <cstdio>
#include <cstring>
#include <vector>

namespace vessaro::updater {

namespace {

constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";
constexpr std::string_view kTrustedPrefix = "trusted comment: ";
// minisign's own bounds on comments; anything longer did not come from it.
constexpr size_t kMaxUntrustedComment = 1024;
constexpr size_t kMaxTrustedComment = 8192;
constexpr size_t kMaxSignatureText = 16 * 1024;

bool sodium_ready() {
    // Idempotent and thread-safe; a negative value means the library cannot be used.
    return sodium_init() >= 0;
}

// Splits text into lines at "\n", dropping one "\r" before each "\n". A final line end is
// optional, but an empty line anywhere else (including a second line end at the end) is kept
// as a line, so that stray content makes the line count wrong and the text is refused.
std::vector<std::string_view> split_lines(std::string_view text) {
    // The lines are views into the caller's text, which must outlive them. "a\r\nb\n" gives "a"
    // and "b", while "a\n\n" gives "a" and an empty line.
    std::vector<std::string_view> lines;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        // Without a line end, end is npos and substr takes all the remaining text.
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r') {
            line.remove_suffix(1);
        }
        lines.push_back(line);
        if (end == std::string_view::npos) {
            break;
        }
        text.remove_prefix(end + 1);
    }
    return lines;
}

bool is_comment_line(std::string_view line, std::string_view prefix, size_t max_length) {
    // The prefix comparison must come first: it fails for a line shorter than the prefix, so the
    // subtraction after it cannot wrap around.
    return line.substr(0, prefix.size()) == prefix && line.size() - prefix.size() <= max_length &&
           line.find('\r') == std::string_view::npos && line.find('\0') == std::string_view::npos;
}

// N comes from the destination array and the source length is not checked, so callers must first
// make sure that bytes holds at least N.
template <size_t N>
void copy_bytes(std::array<uint8_t, N>& out, std::string_view bytes) {
    std::memcpy(out.data(), bytes.data(), N);
}

}  // namespace

std::optional<std::string> decode_base64(std::string_view text) {
    if (!sodium_ready()) {
        return std::nullopt;
    }
    // Four characters decode to three bytes, and the extra 3 cover an incomplete group. For 56
    // characters the buffer is 45 bytes; a public key fills 42 of them, and the resize below drops
    // the rest.
    std::string bytes(text.size() / 4 * 3 + 3, '\0');
    size_t length = 0;
    // No characters to ignore, and a null end pointer: the whole input must be one Base64
    // value, so trailing junk is an error rather than silently skipped.
    if (sodium_base642bin(reinterpret_cast<unsigned char*>(bytes.data()), bytes.size(), text.data(),
                          text.size(), nullptr, &length, nullptr,
                          sodium_base64_VARIANT_ORIGINAL) != 0) {
        return std::nullopt;
    }
    bytes.resize(length);
    return bytes;
}

std::string key_id_text(const KeyId& key_id) {
    std::string text;
    // Bytes are printed from last to first, so an id starting with bytes 01 02 ends in "0201". The
    // test decrements i after comparing, which lets the unsigned index reach 0 and stop.
    for (size_t i = key_id.size(); i-- > 0;) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", key_id[i]);
        text += digits;
    }
    return text;
}

Result<PublicKey> parse_public_key(std::string_view text) {
    const auto lines = split_lines(text);
    if (lines.size() != 2 || !is_comment_line(lines[0], kUntrustedPrefix, kMaxUntrustedComment)) {
        return Error{"the public key is not a minisign public key"};
    }
    const auto bytes = decode_base64(lines[1]);
    // The 42 bytes are a 2-byte algorithm, an 8-byte key id at offset 2 and a 32-byte key at
    // offset 10.
    if (!bytes || bytes->size() != 2 + 8 + 32) {
        return Error{"the public key's Base64 line is malformed"};
    }
    if (bytes->substr(0, 2) != "Ed") {
        return Error{"the public key is not an Ed25519 key"};
    }
    PublicKey key;
    copy_bytes(key.key_id, std::string_view(*bytes).substr(2, 8));
    copy_bytes(key.key, std::string_view(*bytes).substr(10, 32));
    return key;
}

// Here the whole key text is itself wrapped in Base64, so the key line is decoded twice: once with
// its comment here, then alone in parse_public_key.
Result<PublicKey> parse_encoded_public_key(std::string_view base64) {
    const auto text = decode_base64(base64);
    if (!text) {
        return Error{"the public key is not valid Base64"};
    }
    return parse_public_key(*text);
}

Result<Signature> parse_signature(std::string_view text) {
    // Checked before splitting, so oversized input costs no further work. The two longest comments
    // allowed total 9216 bytes, which leaves room under 16384 for the prefixes and Base64 lines.
    if (text.size() > kMaxSignatureText) {
        return Error{"the signature is too long"};
    }
    const auto lines = split_lines(text);
    if (lines.size() != 4 || !is_comment_line(lines[0], kUntrustedPrefix, kMaxUntrustedComment) ||
        !is_comment_line(lines[2], kTrustedPrefix, kMaxTrustedComment)) {
        return Error{"the signature is not a minisign signature"};
    }
    const auto bytes = decode_base64(lines[1]);
    // The 74 bytes have the public key's layout, with a 64-byte signature at offset 10 in place of
    // the key.
    if (!bytes || bytes->size() != 2 + 8 + 64) {
        return Error{"the signature's Base64 line is malformed"};
    }
    Signature signature;
    const std::string_view algorithm = std::string_view(*bytes).substr(0, 2);
    // Letter case matters: "Ed" signs the content itself, "ED" its hash. The choice is recorded
    // here and acted on in verify().
    if (algorithm == "Ed") {
        signature.algorithm = SignatureAlgorithm::Legacy;
    } else if (algorithm == "ED") {
        signature.algorithm = SignatureAlgorithm::Prehashed;
    } else {
        return Error{"the signature uses an unsupported algorithm"};
    }
    copy_bytes(signature.key_id, std::string_view(*bytes).substr(2, 8));
    copy_bytes(signature.signature, std::string_view(*bytes).substr(10, 64));
    // The prefix is dropped because the global signature covers only the text after it.
    signature.trusted_comment = std::string(lines[2].substr(kTrustedPrefix.size()));
    const auto global = decode_base64(lines[3]);
    if (!global || global->size() != 64) {
        return Error{"the signature's trusted comment signature is malformed"};
    }
    copy_bytes(signature.global_signature, *global);
    return signature;
}

Result<void> verify(const PublicKey& key, const Signature& signature, std::string_view data) {
    if (!sodium_ready()) {
        return Error{"the signature cannot be checked: libsodium did not start"};
    }
    // The id is only a label and proves nothing, but comparing it first gives a clearer error than
    // a failed signature check would.
    if (signature.key_id != key.key_id) {
        return Error{"the update was signed with another key (key id " +
                     key_id_text(signature.key_id) + ", expected " + key_id_text(key.key_id) + ")"};
    }
    const auto* data_bytes = reinterpret_cast<const unsigned char*>(data.data());
    // Starts as a failure, so only a successful check can turn it into 0.
    int file_check = -1;
    if (signature.algorithm == SignatureAlgorithm::Prehashed) {
        std::array<unsigned char, crypto_generichash_BYTES_MAX> hash{};
        static_assert(crypto_generichash_BYTES_MAX == 64, "minisign hashes with BLAKE2b-512");
        // The null key and zero length ask for a plain, unkeyed hash. The 64-byte result, not the
        // content, is what the signature is checked against.
        if (crypto_generichash(hash.data(), hash.size(), data_bytes, data.size(), nullptr, 0) !=
            0) {
            return Error{"the update could not be hashed"};
        }
        file_check = crypto_sign_verify_detached(signature.signature.data(), hash.data(),
                                                 hash.size(), key.key.data());
    } else {
        file_check = crypto_sign_verify_detached(signature.signature.data(), data_bytes,
                                                 data.size(), key.key.data());
    }
    if (file_check != 0) {
        return Error{"the signature does not match the update's content"};
    }
    // The global signature covers the file signature and the trusted comment together.
    std::string signed_comment(reinterpret_cast<const char*>(signature.signature.data()),
                               signature.signature.size());
    signed_comment += signature.trusted_comment;
    // Checked with the same key as the file signature. Without this step, a genuine file signature
    // could carry a comment its signer never wrote.
    if (crypto_sign_verify_detached(signature.global_signature.data(),
                                    reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                    signed_comment.size(), key.key.data()) != 0) {
        return Error{"the signature's trusted comment has been altered"};
    }
    return {};
}

}  // namespace vessaro::updater

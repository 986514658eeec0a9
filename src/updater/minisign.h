#pragma once

// Minisign public keys and signatures, and their verification with libsodium.
//
// A public key is two lines of text:
//   untrusted comment: <anything>
//   Base64 of: "Ed" (2 bytes) ‖ key id (8 bytes) ‖ Ed25519 public key (32 bytes)
//
// A signature is four lines of text:
//   untrusted comment: <anything>
//   Base64 of: algorithm (2 bytes, "Ed" or "ED") ‖ key id (8 bytes) ‖ signature (64 bytes)
//   trusted comment: <text>
//   Base64 of: global signature (64 bytes)
//
// Algorithm "Ed" signs the file itself; "ED" signs the file's BLAKE2b-512 hash (unkeyed), which
// minisign uses by default. The global signature signs the 64-byte signature followed by the
// trusted comment's text, so the trusted comment cannot be altered either. Base64 is the
// standard alphabet with padding, decoded strictly: no white space, nothing after the end.
// Lines end with "\n" (a "\r" before it is tolerated); the last line's end is optional.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace vessaro::updater {

using KeyId = std::array<uint8_t, 8>;

struct PublicKey {
    KeyId key_id{};
    std::array<uint8_t, 32> key{};
};

enum class SignatureAlgorithm { Legacy, Prehashed };  // "Ed" and "ED".

struct Signature {
    SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed;
    KeyId key_id{};
    std::array<uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<uint8_t, 64> global_signature{};
};

// Strict standard Base64 with padding; nothing when `text` is not exactly that.
std::optional<std::string> decode_base64(std::string_view text);

// The key id as minisign prints it: the 8 bytes read as a little-endian number, in hex.
std::string key_id_text(const KeyId& key_id);

// Parses the two-line public key text.
Result<PublicKey> parse_public_key(std::string_view text);
// Parses the public key as the configuration holds it: the two-line text, Base64-encoded.
Result<PublicKey> parse_encoded_public_key(std::string_view base64);

// Parses the four-line signature text.
Result<Signature> parse_signature(std::string_view text);

// Checks, in this order, that the signature was made with `key` (same key id), that it signs
// `data` (or its hash, for "ED"), and that the global signature covers the trusted comment.
// Fails with a sentence naming the first check that did not hold.
Result<void> verify(const PublicKey& key, const Signature& signature, std::string_view data);

}  // namespace vessaro::updater

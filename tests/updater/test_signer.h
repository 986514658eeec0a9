#pragma once

// Minisign keys and signatures made in the test with libsodium, so that tests need neither the
// minisign tool nor a stored secret key. The key pair comes from a fixed seed: it is a test key
// and signs nothing else.

#include <sodium.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "updater/minisign.h"

namespace vessaro::updater::test {

inline std::string encode_base64(std::string_view bytes) {
    std::string text(sodium_base64_ENCODED_LEN(bytes.size(), sodium_base64_VARIANT_ORIGINAL), '\0');
    sodium_bin2base64(text.data(), text.size(),
                      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      sodium_base64_VARIANT_ORIGINAL);
    text.resize(text.size() - 1);  // The terminating NUL.
    return text;
}

template <size_t N>
std::string_view as_text(const std::array<uint8_t, N>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), N};
}

// The parts of a signature file, so that tests can alter any of them before writing it out.
struct SignatureParts {
    std::string algorithm;
    KeyId key_id{};
    std::array<uint8_t, 64> signature{};
    std::string trusted_comment;
    std::array<uint8_t, 64> global_signature{};

    std::string text() const {
        return "untrusted comment: signature from the test key\n" +
               encode_base64(algorithm + std::string(as_text(key_id)) +
                             std::string(as_text(signature))) +
               "\ntrusted comment: " + trusted_comment + "\n" +
               encode_base64(as_text(global_signature)) + "\n";
    }
};

class TestSigner {
public:
    explicit TestSigner(uint8_t seed_byte = 1, KeyId key_id = {1, 2, 3, 4, 5, 6, 7, 8})
        : m_key_id(key_id) {
        if (sodium_init() < 0) {
            std::abort();
        }
        std::array<uint8_t, crypto_sign_SEEDBYTES> seed{};
        seed.fill(seed_byte);
        crypto_sign_seed_keypair(m_public.data(), m_secret.data(), seed.data());
    }

    std::string public_key_text() const {
        return "untrusted comment: minisign public key " + key_id_text(m_key_id) + "\n" +
               encode_base64("Ed" + std::string(as_text(m_key_id)) +
                             std::string(as_text(m_public))) +
               "\n";
    }
    // The form the configuration holds.
    std::string public_key_setting() const { return encode_base64(public_key_text()); }

    SignatureParts sign_parts(std::string_view data, SignatureAlgorithm algorithm,
                              std::string trusted_comment) const {
        SignatureParts parts;
        parts.algorithm = algorithm == SignatureAlgorithm::Prehashed ? "ED" : "Ed";
        parts.key_id = m_key_id;
        parts.trusted_comment = std::move(trusted_comment);
        std::string message(data);
        if (algorithm == SignatureAlgorithm::Prehashed) {
            std::array<uint8_t, crypto_generichash_BYTES_MAX> hash{};
            crypto_generichash(hash.data(), hash.size(),
                               reinterpret_cast<const unsigned char*>(data.data()), data.size(),
                               nullptr, 0);
            message = std::string(as_text(hash));
        }
        crypto_sign_detached(parts.signature.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(message.data()), message.size(),
                             m_secret.data());
        const std::string global = std::string(as_text(parts.signature)) + parts.trusted_comment;
        crypto_sign_detached(parts.global_signature.data(), nullptr,
                             reinterpret_cast<const unsigned char*>(global.data()), global.size(),
                             m_secret.data());
        return parts;
    }

    // minisign's own trusted comment, which binds no release.
    std::string sign(std::string_view data,
                     SignatureAlgorithm algorithm = SignatureAlgorithm::Prehashed) const {
        return sign_parts(data, algorithm, "timestamp:1700000000\tfile:vessaro").text();
    }

    // A release's signature: the trusted comment names the build's version and platform as the
    // updater requires (updater/signed_release.h), "version:<v> platform:<p>", here after
    // minisign's usual fields.
    std::string sign_release(std::string_view data, std::string_view version,
                             std::string_view platform) const {
        return sign_parts(data, SignatureAlgorithm::Prehashed, release_comment(version, platform))
            .text();
    }
    static std::string release_comment(std::string_view version, std::string_view platform) {
        return "timestamp:1700000000\tfile:vessaro\tversion:" + std::string(version) +
               " platform:" + std::string(platform);
    }

private:
    KeyId m_key_id;
    std::array<uint8_t, crypto_sign_PUBLICKEYBYTES> m_public{};
    std::array<uint8_t, crypto_sign_SECRETKEYBYTES> m_secret{};
};

}  // namespace vessaro::updater::test

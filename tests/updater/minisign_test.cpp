// Minisign: keys and signatures made by the minisign tool verify, and every alteration of the
// key, the file, the signature or its trusted comment is refused.

#include "updater/minisign.h"

#include <gtest/gtest.h>

#include <functional>

#include "minisign_fixtures.h"
#include "test_signer.h"

namespace vessaro::updater {
namespace {

using test::SignatureParts;
using test::TestSigner;

// Uses EXPECT because ASSERT returns without a value and does not compile in a function that
// returns one. After a failure the caller gets a default key, so the test goes on without
// dereferencing an error.
PublicKey must_parse_key(std::string_view text) {
    auto key = parse_public_key(text);
    EXPECT_TRUE(key) << key.error();
    return key ? *key : PublicKey{};
}

// Parses the key, then the signature, then verifies, and hands back the first error met, so a test
// sees one message whichever step refuses.
Result<void> verify_text(std::string_view key_text, std::string_view signature_text,
                         std::string_view data) {
    auto key = parse_public_key(key_text);
    if (!key) {
        return Error{key.error()};
    }
    auto signature = parse_signature(signature_text);
    if (!signature) {
        return Error{signature.error()};
    }
    return verify(*key, *signature, data);
}

TEST(Minisign, VerifiesSignaturesMadeByTheMinisignTool) {
    for (const char* signature :
         {test::kMinisignTestPrehashedSignature, test::kMinisignTestLegacySignature}) {
        auto verified =
            verify_text(test::kMinisignTestPublicKey, signature, test::kMinisignTestArtifact);
        EXPECT_TRUE(verified) << verified.error();
    }
    EXPECT_EQ(key_id_text(must_parse_key(test::kMinisignTestPublicKey).key_id), "D25487595A816FCE");
    auto parsed = parse_signature(test::kMinisignTestLegacySignature);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->algorithm, SignatureAlgorithm::Legacy);
    EXPECT_EQ(parsed->trusted_comment, "vessaro test release 1.2.3");
}

TEST(Minisign, RefusesAMinisignToolSignatureOverOtherContent) {
    for (const char* signature :
         {test::kMinisignTestPrehashedSignature, test::kMinisignTestLegacySignature}) {
        // One character differs, an exclamation mark for the full stop, and the length stays the
        // same, so the refusal cannot come from the size.
        auto verified = verify_text(test::kMinisignTestPublicKey, signature,
                                    "Vessaro test artifact: not a real program!\n");
        ASSERT_FALSE(verified);
        EXPECT_EQ(verified.error(), "the signature does not match the update's content");
    }
}

TEST(Minisign, VerifiesBothAlgorithmsAndToleratesCrLfLineEnds) {
    const TestSigner signer;
    const std::string data = "the new program";
    for (auto algorithm : {SignatureAlgorithm::Prehashed, SignatureAlgorithm::Legacy}) {
        std::string text = signer.sign(data, algorithm);
        EXPECT_TRUE(verify_text(signer.public_key_text(), text, data));
        std::string crlf;
        for (char c : text) {
            crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
        }
        EXPECT_TRUE(verify_text(signer.public_key_text(), crlf, data));
        text.pop_back();  // The last line end is optional.
        EXPECT_TRUE(verify_text(signer.public_key_text(), text, data));
    }
}

TEST(Minisign, RefusesEveryAlteredSignature) {
    const TestSigner signer;
    const std::string data = "the new program";
    struct Case {
        const char* name;
        std::function<std::string()> signature;
        std::string data;
        const char* error;
    };
    // Signs first and applies the change afterwards, so the signatures still belong to the
    // unaltered parts. The change is copied into the returned lambda because it is a parameter of
    // this one and would be gone by the time of the call; signer and data live until the test
    // ends.
    const auto altered = [&](std::function<void(SignatureParts&)> change) {
        return [&signer, &data, change] {
            SignatureParts parts =
                signer.sign_parts(data, SignatureAlgorithm::Prehashed, "timestamp:1\tfile:vessaro");
            change(parts);
            return parts.text();
        };
    };
    // The messages show which check fires. Seed 2 keeps the default key id, so it passes the id
    // comparison and fails on the signature; the reversed id stops at the comparison. Ids print
    // last byte first: {8, 7, ... 1} gives 0102030405060708. Switching ED to Ed has a signature
    // over the hash checked against the file itself. The global signature covers the signature
    // bytes and the trusted comment, so a flipped bit in signature[63] breaks both, and the
    // content mismatch is the one reported.
    const Case cases[] = {
        {"tampered file", [&] { return signer.sign(data); }, "the new programme",
         "the signature does not match the update's content"},
        {"tampered file, legacy", [&] { return signer.sign(data, SignatureAlgorithm::Legacy); },
         "The new program", "the signature does not match the update's content"},
        {"empty file", [&] { return signer.sign(data); }, "",
         "the signature does not match the update's content"},
        {"another key with the same key id", [&] { return TestSigner(2).sign(data); }, data,
         "the signature does not match the update's content"},
        {"another key id",
         [&] {
             return TestSigner(1, {8, 7, 6, 5, 4, 3, 2, 1}).sign(data);
         },
         data,
         "the update was signed with another key (key id 0102030405060708, expected "
         "0807060504030201)"},
        {"algorithm switched to legacy", altered([](SignatureParts& p) { p.algorithm = "Ed"; }),
         data, "the signature does not match the update's content"},
        {"unknown algorithm", altered([](SignatureParts& p) { p.algorithm = "EC"; }), data,
         "the signature uses an unsupported algorithm"},
        {"tampered trusted comment",
         altered([](SignatureParts& p) { p.trusted_comment = "timestamp:2\tfile:vessaro"; }), data,
         "the signature's trusted comment has been altered"},
        {"tampered global signature",
         altered([](SignatureParts& p) { p.global_signature[0] ^= 1; }), data,
         "the signature's trusted comment has been altered"},
        {"tampered signature", altered([](SignatureParts& p) { p.signature[63] ^= 0x80; }), data,
         "the signature does not match the update's content"},
    };
    for (const auto& c : cases) {
        auto verified = verify_text(signer.public_key_text(), c.signature(), c.data);
        ASSERT_FALSE(verified) << c.name;
        EXPECT_EQ(verified.error(), c.error) << c.name;
    }
}

TEST(Minisign, RefusesMalformedSignatureText) {
    const TestSigner signer;
    const std::string good = signer.sign("x");
    // These are offsets of the first Base64 character, of the line end after it and of the text's
    // last line end. Inserting at a line end puts the junk on the Base64 line itself, not on a new
    // one.
    const size_t second_line = good.find('\n') + 1;
    const size_t second_end = good.find('\n', second_line);
    const size_t last_end = good.size() - 1;
    // The searches include "timestamp" because "trusted comment: " alone would already match
    // inside "untrusted comment: " on the first line; 17 is the length of that prefix with its
    // space. The signature line encodes 2 + 8 + 64 = 74 bytes in 100 characters, and erasing 4
    // leaves well-formed Base64 of 71 bytes.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"junk after the signature's Base64", std::string(good).insert(second_end, "AAAA")},
        {"one junk character after the signature's Base64",
         std::string(good).insert(second_end, "=")},
        {"white space after the signature's Base64", std::string(good).insert(second_end, " ")},
        {"junk after the global signature's Base64", std::string(good).insert(last_end, "QQ==")},
        {"a space inside the Base64", std::string(good).insert(second_line + 8, " ")},
        {"a blank line at the end", good + "\n"},
        {"a fifth line", good + "untrusted comment: more\n"},
        {"no untrusted comment prefix", "comment: x" + good.substr(good.find('\n'))},
        {"no trusted comment prefix",
         std::string(good).replace(good.find("trusted comment: timestamp"), 17, "comment: ")},
        {"three lines", good.substr(0, good.find("trusted comment: timestamp"))},
        {"a short signature", std::string(good).erase(second_line, 4)},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_FALSE(parse_signature(text)) << name;
    }
}

TEST(Minisign, RefusesMalformedPublicKeys) {
    const TestSigner signer;
    const std::string good = signer.public_key_text();
    const size_t second_line = good.find('\n') + 1;
    // A key is 2 + 8 + 32 = 42 bytes, which is 56 Base64 characters without padding. The inserted
    // AAAA therefore still decodes, to 45 bytes, and the length has to give it away. The Xd case
    // has the right 42 bytes under the wrong algorithm; the short key has 41.
    const std::pair<const char*, std::string> cases[] = {
        {"empty", ""},
        {"one line", good.substr(second_line)},
        {"trailing Base64 junk", std::string(good).insert(good.size() - 1, "AAAA")},
        {"a third line", good + "x\n"},
        {"not an Ed25519 key",
         "untrusted comment: k\n" + test::encode_base64("Xd" + std::string(40, '\1')) + "\n"},
        {"a short key",
         "untrusted comment: k\n" + test::encode_base64("Ed" + std::string(39, '\1')) + "\n"},
        {"a signature instead of a key", signer.sign("x")},
    };
    for (const auto& [name, text] : cases) {
        EXPECT_FALSE(parse_public_key(text)) << name;
    }
}

TEST(Minisign, ReadsTheConfiguredKeyAsBase64OfItsText) {
    const TestSigner signer;
    const std::string setting = signer.public_key_setting();
    auto key = parse_encoded_public_key(setting);
    ASSERT_TRUE(key) << key.error();
    EXPECT_EQ(key_id_text(key->key_id), "0807060504030201");
    // The configuration's form of a minisign key (a 16-digit key id in the comment) is 152
    // characters long.
    const std::string tool_key = test::encode_base64(test::kMinisignTestPublicKey);
    // The text is 113 bytes, 56 in the comment line and 57 in the key line with their line ends.
    // That makes 38 groups of four characters, and 38 * 4 = 152.
    EXPECT_EQ(tool_key.size(), 152u);
    EXPECT_TRUE(parse_encoded_public_key(tool_key));
    // The setting ends in padding, so AAAA follows a finished encoding, and one character fewer
    // breaks the groups of four. The key's plain text is refused as well: the setting has a single
    // form.
    EXPECT_FALSE(parse_encoded_public_key(setting + "AAAA"));
    EXPECT_FALSE(parse_encoded_public_key(setting.substr(0, setting.size() - 1)));
    EXPECT_FALSE(parse_encoded_public_key(""));
    EXPECT_FALSE(parse_encoded_public_key(signer.public_key_text()));
}

TEST(DecodeBase64, AcceptsOnlyPaddedStandardBase64) {
    EXPECT_EQ(decode_base64("aGk="), "hi");
    EXPECT_EQ(decode_base64(""), "");
    // "aGl=" differs from "aGk=" only in bits that the padding discards: l is 37, binary 100101,
    // and its last two bits must be zero as they are in k, 36. Accepting it would give "hi" two
    // spellings. The - and _ belong to the URL-safe alphabet.
    for (const char* bad : {"aGk", "aGk=x", "aGk= ", " aGk=", "aG-=", "aG_=", "aGl=", "a\nGk="}) {
        EXPECT_FALSE(decode_base64(bad)) << bad;
    }
}

}  // namespace
}  // namespace vessaro::updater

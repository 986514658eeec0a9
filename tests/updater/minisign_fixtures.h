#pragma once

// Made once with the minisign tool (0.11) and a throw-away key pair kept for nothing else:
//   minisign -G -W -p vessaro-test.pub -s vessaro-test.key
//   minisign -S -s vessaro-test.key -m artifact.bin -x artifact-prehashed.sig -t "$COMMENT"
//   minisign -S -l -s vessaro-test.key -m artifact.bin -x artifact-legacy.sig -t "$COMMENT"
// with COMMENT="vessaro test release 1.2.3".
// They prove that our reading of the formats agrees with the tool's, which the signatures made
// in the tests with libsodium cannot do on their own.

namespace vessaro::updater::test {

inline constexpr const char* kMinisignTestPublicKey =
    "untrusted comment: minisign public key D25487595A816FCE\n"
    "RWTOb4FaWYdU0oGjVj4wdkQdexaU6dFE5HCuCdkTAmiShIqllSW0FVME\n";

inline constexpr const char* kMinisignTestArtifact = "Vessaro test artifact: not a real program.\n";

// The default algorithm: "ED", the signature covers the file's BLAKE2b-512 hash.
inline constexpr const char* kMinisignTestPrehashedSignature =
    "untrusted comment: signature from minisign secret key\n"
    "RUTOb4FaWYdU0gYdjFGBzIPscGsygbF3jPfSrWFCJ6yHOVrNOj4sYgRfwy+Yo1f/"
    "xkqraZKNNffDG2rErguY4YW2eHL9vtIufwU=\n"
    "trusted comment: vessaro test release 1.2.3\n"
    "3CVvzkgLlUhgEY/z/aw/YSZa+0wvPyYxugOetYAow7of4+oi44DmwlVedICbeDnbzZmBm5mIZuZrjJeT1edJBA==\n";

// The legacy algorithm ("-l"): "Ed", the signature covers the file itself.
inline constexpr const char* kMinisignTestLegacySignature =
    "untrusted comment: signature from minisign secret key\n"
    "RWTOb4FaWYdU0rECP8SuuGnzqvNPyI2kIivuQmjU5Z1Z7ZN96wa281kqOlSWK+"
    "P1O1zlVyyvzS9l1QhiTC1eoPdQxNMxAiPEcwc=\n"
    "trusted comment: vessaro test release 1.2.3\n"
    "sUkyjv+5Aiuai2AYt9i0OfOrKiPlZkHMAiLvPgXM8gFjHghydPKp/RdifPr/3ZcrRzuy4vDXe552YdfoG63iDA==\n";

}  // namespace vessaro::updater::test

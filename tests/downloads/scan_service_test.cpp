// The scan service: which endpoints are accepted, what is sent and how answers are read.

#include "downloads/scan_service.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json.h"
#include "downloads/fake_file_ops.h"

namespace vessaro::downloads {
namespace {

TEST(ScanService, AcceptsHttpsAndLoopbackHttpOnly) {
    // A null `url` in an accepted row means that no endpoint is configured, which is valid and
    // differs from a refused one. Accepted URLs come back normalized, with scheme and host in
    // lower case and "/" for an empty path. Plain http needs a host that is loopback as a whole: a
    // test for the prefix "127." would let "127.0.0.1.evil.example" through.
    const struct {
        const char* configured;
        bool accepted;
        const char* url;
    } cases[] = {
        {"", true, nullptr},
        {"https://scan.example.com/v1/check", true, "https://scan.example.com/v1/check"},
        {"HTTPS://Scan.Example.com", true, "https://scan.example.com/"},
        {"http://127.0.0.1:8080/scan", true, "http://127.0.0.1:8080/scan"},
        {"http://localhost:9/scan", true, "http://localhost:9/scan"},
        {"http://[::1]/scan", true, "http://[::1]/scan"},
        {"http://scan.example.com/", false, nullptr},
        {"http://127.evil.example/", false, nullptr},
        {"http://127.0.0.1.evil.example/", false, nullptr},
        {"ftp://127.0.0.1/", false, nullptr},
        {"file:///tmp/scan", false, nullptr},
        {"not a url", false, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configured);
        const auto endpoint = scan_endpoint_from(c.configured);
        // Must stop the case on a mismatch, because the lines below read either the value or the
        // error, and only one of them is there.
        ASSERT_EQ(endpoint.ok(), c.accepted);
        if (c.accepted) {
            // The null pointer is turned into nullopt first; building a std::string from it would
            // be undefined.
            EXPECT_EQ(*endpoint, c.url ? std::optional<std::string>(c.url) : std::nullopt);
        } else {
            // The message has to name https so that the user learns what is accepted.
            EXPECT_NE(endpoint.error().find("https"), std::string::npos);
        }
    }
}

TEST(ScanService, SendsOnlyTheDigestAndTheSize) {
    test::FakeFileOps fs;
    // 307200 bytes of content, which must not show up in the request body.
    fs.add_file("/f", std::string(300 * 1024, 'a'));
    const auto digest = digest_file(fs, "/f");
    ASSERT_TRUE(digest);
    EXPECT_EQ(digest->size, 300u * 1024);
    EXPECT_EQ(digest->sha256_hex.size(), 64u);
    const auto body = parse_json(scan_request_body(*digest));
    ASSERT_TRUE(body);
    // Compares the whole object, so an extra member such as a file name or a URL would fail the
    // test.
    EXPECT_EQ(*body, (Json{{"sha256", digest->sha256_hex}, {"size", 300 * 1024}}));
    EXPECT_FALSE(digest_file(fs, "/missing"));
    EXPECT_EQ(fs.open_handles(), 0);
}

TEST(ScanService, ReadsVerdictsAndTreatsEverythingElseAsUnavailable) {
    using Kind = ScanVerdict::Kind;
    const std::string long_label(300, 'x');
    // A malicious verdict stands even when its details are unusable. A missing, negative or
    // non-numeric score becomes 100, as does 250, and a missing or blank label gets the default
    // text. Control characters in a label turn into spaces, and 300 characters are cut to 200. A
    // verdict that is not exactly one of the known words, an answer that is no JSON object and one
    // that is too long are all unavailable, never clean.
    const struct {
        std::string answer;
        Kind kind;
        std::string label;
        uint16_t score;
    } cases[] = {
        {R"({"verdict":"clean"})", Kind::clean, "", 0},
        {R"({"verdict":"malicious","label":"Trojan.X","riskScore":70})", Kind::malicious,
         "Trojan.X", 70},
        {R"({"verdict":"malicious"})", Kind::malicious, "Flagged by the scan service", 100},
        {R"({"verdict":"malicious","label":" \n ","riskScore":"70"})", Kind::malicious,
         "Flagged by the scan service", 100},
        {R"({"verdict":"malicious","label":"a\u0007b","riskScore":250})", Kind::malicious, "a b",
         100},
        {R"({"verdict":"malicious","riskScore":-1})", Kind::malicious,
         "Flagged by the scan service", 100},
        {R"({"verdict":"malicious","label":")" + long_label + R"("})", Kind::malicious,
         std::string(200, 'x'), 100},
        {R"({"verdict":"CLEAN"})", Kind::unavailable, "", 0},
        {R"({"verdict":"unknown"})", Kind::unavailable, "", 0},
        {R"(["clean"])", Kind::unavailable, "", 0},
        {"clean", Kind::unavailable, "", 0},
        {"", Kind::unavailable, "", 0},
        {R"({"verdict":"clean","pad":")" + std::string(20000, ' ') + R"("})", Kind::unavailable, "",
         0},
    };
    for (const auto& c : cases) {
        // Cut to 80 characters because one answer is more than 20000 long and would flood the
        // failure output.
        SCOPED_TRACE(c.answer.substr(0, 80));
        const ScanVerdict verdict = read_scan_answer(c.answer);
        EXPECT_EQ(verdict.kind, c.kind);
        EXPECT_EQ(verdict.label, c.label);
        EXPECT_EQ(verdict.risk_score, c.score);
    }
}

}  // namespace
}  // namespace vessaro::downloads

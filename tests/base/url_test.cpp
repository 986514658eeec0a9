/*
 * Checks URL parsing, serialising, origins, percent-encoding and host conversion, first against
 * two conformance data files and then against small tables written out here. For the data files, a
 * helper turns an entry into a list of differences, where an empty list means the case passed, and
 * the test loop turns a non-empty list into one failure message. The focused tables pin down rules
 * that are easier to read as input and result side by side. Inputs in messages go mostly through
 * `escaped`, since many hold control or non-ASCII bytes.
 */
#include "base/url.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#ifndef VESSARO_WPT_URL_DIR
#error "VESSARO_WPT_URL_DIR must name the directory holding urltestdata.json and toascii.json"
#endif

namespace vessaro {
namespace {

// Shows control characters and non-ASCII bytes as escapes, so failing inputs stay readable.
std::string escaped(std::string_view text) {
    std::string output = "\"";
    for (const char c : text) {
        // Where `char` is signed, a byte such as 0xE9 is negative and would print as more than two
        // hex digits without this cast.
        const auto byte = static_cast<unsigned char>(c);
        // Quotes and backslashes are escaped as well, so the closing quote of the output cannot be
        // mistaken for part of the text.
        if (byte < 0x20 || byte >= 0x7F || c == '"' || c == '\\') {
            // An escape such as `\xE9` takes four characters and the terminator, so eight are
            // enough.
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\x%02X", byte);
            output += escape;
        } else {
            output.push_back(c);
        }
    }
    return output + "\"";
}

// Reads one of the conformance data files; a missing or broken file yields null, which the
// suites report as a failure instead of silently running nothing.
nlohmann::json load_conformance_file(const std::string& name) {
    std::ifstream file(std::string(VESSARO_WPT_URL_DIR) + "/" + name);
    if (!file) {
        return nullptr;
    }
    // With exceptions off, malformed text gives the library's discarded value. That is not an
    // array either, so the `is_array` checks in the tests catch it just as they catch null.
    return nlohmann::json::parse(file, nullptr, /*allow_exceptions=*/false);
}

// ---- urltestdata.json ----------------------------------------------------------------------

// Both conformance suites run as one table-driven test each: the data is read once, and every
// failing case reports its input, its base and each field that differed.

std::string describe_case(const nlohmann::json& entry) {
    std::string text = "input " + escaped(entry.at("input").get<std::string>());
    // A base that is absent or null means the input is parsed on its own, so it is left out of the
    // message.
    if (entry.contains("base") && entry["base"].is_string()) {
        text += " base " + escaped(entry["base"].get<std::string>());
    }
    return text;
}

// Turns a missing port into the empty string, the form it is compared in with the `port` field of
// the data; 8080 becomes "8080".
std::string port_text(const Url& url) {
    return url.port() ? std::to_string(*url.port()) : std::string();
}

// Returns what differed between the parse result and the case, or nothing when it passes.
std::vector<std::string> url_case_differences(const nlohmann::json& entry) {
    // An entry without a `failure` field is expected to parse, hence the default.
    const bool must_fail = entry.value("failure", false);
    std::optional<Url> base;
    if (entry.contains("base") && entry["base"].is_string()) {
        base = Url::parse(entry["base"].get<std::string>());
        if (!base) {
            // With an unusable base there is nothing to resolve against, so a case that expects
            // failure is already satisfied. For other cases the broken base is itself the
            // difference to report.
            if (must_fail) {
                return {};
            }
            return {"the base failed to parse"};
        }
    }
    // The pointer refers to the local `base`, which outlives the call; null asks for parsing
    // without a base.
    const std::optional<Url> url =
        Url::parse(entry.at("input").get<std::string>(), base ? &*base : nullptr);
    // Settled before any expected field is read, because `at("href")` throws when an entry lacks
    // that field.
    if (must_fail) {
        if (url) {
            return {"expected failure, got " + escaped(url->href())};
        }
        return {};
    }
    if (!url) {
        return {"failed to parse, expected " + escaped(entry.at("href").get<std::string>())};
    }
    // The first member of each pair is also the key looked up in the entry, so a new row here is
    // enough to check another field. The accessors are read only now, after `url` is known to hold
    // a value.
    const std::pair<const char*, std::string> actual[] = {
        {"href", url->href()},
        {"protocol", url->protocol()},
        {"username", std::string(url->username())},
        {"password", std::string(url->password())},
        {"host", url->host()},
        {"hostname", url->hostname()},
        {"port", port_text(*url)},
        {"pathname", url->pathname()},
        {"search", url->search()},
        {"hash", url->hash()},
        {"origin", url->origin()},
    };
    std::vector<std::string> differences;
    for (const auto& [field, value] : actual) {
        // Some cases leave out fields (chiefly the origin of file: URLs, which is up to the
        // browser), and those are not checked.
        if (!entry.contains(field)) {
            continue;
        }
        const std::string expected = entry[field].get<std::string>();
        if (value != expected) {
            differences.push_back(std::string(field) + ": expected " + escaped(expected) +
                                  ", got " + escaped(value));
        }
    }
    return differences;
}

TEST(UrlConformance, ParsesEveryCaseOfTheWptUrlTestDataAsExpected) {
    const nlohmann::json data = load_conformance_file("urltestdata.json");
    // Fatal, because looping over null would run no case and looping over an object would visit
    // its values.
    ASSERT_TRUE(data.is_array()) << "urltestdata.json is missing or not a JSON array";
    size_t total = 0;
    size_t passed = 0;
    for (const nlohmann::json& entry : data) {
        if (!entry.is_object()) {
            continue;  // Strings are comments.
        }
        // Counted after the comment strings are skipped, so the printed total covers real cases
        // only.
        ++total;
        const std::vector<std::string> differences = url_case_differences(entry);
        if (differences.empty()) {
            ++passed;
            continue;
        }
        std::string message = describe_case(entry);
        for (const std::string& difference : differences) {
            message += "\n  " + difference;
        }
        // Does not end the test, so a single run lists the failing cases together.
        ADD_FAILURE() << message;
    }
    std::printf("urltestdata.json: %zu of %zu cases passed\n", passed, total);
    // An empty array gets past the `is_array` check, and without this line the suite would pass
    // having checked nothing.
    EXPECT_GT(total, 0u);
}

// ---- toascii.json ----------------------------------------------------------------------------

std::vector<std::string> to_ascii_case_differences(const nlohmann::json& entry) {
    const std::string input = entry.at("input").get<std::string>();
    // Places the input as the host of a whole URL, so one entry exercises both the URL parser and
    // `domain_to_ascii`. The path `/x` marks where the host has to end.
    const std::optional<Url> url = Url::parse("https://" + input + "/x");
    // An output that is not a string marks a host that must be refused. Only the URL parser is
    // asked in that case.
    if (!entry.at("output").is_string()) {
        if (url) {
            return {"expected failure, got " + escaped(url->href())};
        }
        return {};
    }
    const std::string output = entry["output"].get<std::string>();
    std::vector<std::string> differences;
    const std::optional<std::string> ascii = domain_to_ascii(input);
    // An empty optional is unequal to any string, so a failed conversion lands here too and is
    // reported as "failure".
    if (ascii != output) {
        differences.push_back("domain_to_ascii: expected " + escaped(output) + ", got " +
                              (ascii ? escaped(*ascii) : std::string("failure")));
    }
    // Returns with what was gathered so far, since the checks below read from the URL.
    if (!url) {
        differences.push_back("the URL failed to parse");
        return differences;
    }
    const std::pair<const char*, std::string> checks[] = {
        {"host", url->host()},
        {"hostname", url->hostname()},
    };
    for (const auto& [field, value] : checks) {
        if (value != output) {
            differences.push_back(std::string(field) + ": expected " + escaped(output) + ", got " +
                                  escaped(value));
        }
    }
    // Building the expected `href` from `output` shows that the input stayed within the host: a
    // character that ended the host early would push text into the path or another part.
    if (url->pathname() != "/x" || url->href() != "https://" + output + "/x") {
        differences.push_back("href: got " + escaped(url->href()));
    }
    return differences;
}

TEST(DomainToAsciiConformance, ConvertsEveryHostOfTheWptToAsciiDataAsExpected) {
    const nlohmann::json data = load_conformance_file("toascii.json");
    // Same guard as in the suite above, needed because a failed load arrives as a value and not as
    // an exception.
    ASSERT_TRUE(data.is_array()) << "toascii.json is missing or not a JSON array";
    size_t total = 0;
    size_t passed = 0;
    for (const nlohmann::json& entry : data) {
        if (!entry.is_object()) {
            continue;
        }
        ++total;
        const std::vector<std::string> differences = to_ascii_case_differences(entry);
        if (differences.empty()) {
            ++passed;
            continue;
        }
        std::string message = "input " + escaped(entry.at("input").get<std::string>());
        for (const std::string& difference : differences) {
            message += "\n  " + difference;
        }
        // One entry gives one message, even if the URL and the direct conversion both went wrong.
        ADD_FAILURE() << message;
    }
    std::printf("toascii.json: %zu of %zu cases passed\n", passed, total);
    EXPECT_GT(total, 0u);
}

// ---- Focused cases ---------------------------------------------------------------------------

TEST(UrlOrigin, IsATupleForWebSchemesTheInnerUrlsForBlobAndNullOtherwise) {
    const struct {
        const char* input;
        const char* origin;
    } cases[] = {
        {"https://example.com/a?b#c", "https://example.com"},
        {"HTTPS://User:Pw@EXAMPLE.com:443/", "https://example.com"},
        {"http://example.com:8080/", "http://example.com:8080"},
        {"ws://[::1]:81/", "ws://[::1]:81"},
        {"wss://127.1/", "wss://127.0.0.1"},
        {"ftp://files.example/", "ftp://files.example"},
        {"https://faß.de/", "https://xn--fa-hia.de"},
        {"blob:https://example.com/0f6e-41b2", "https://example.com"},
        {"blob:http://example.com:81/x", "http://example.com:81"},
        {"blob:ftp://example.com/x", "null"},
        {"blob:blob:https://example.com/x", "null"},
        {"blob:not-a-url", "null"},
        {"file:///etc/hosts", "null"},
        {"data:text/plain,hi", "null"},
        {"about:blank", "null"},
        {"web+app://example.com/", "null"},
    };
    for (const auto& test : cases) {
        const std::optional<Url> url = Url::parse(test.input);
        // Has to be fatal, as the next line dereferences the result.
        ASSERT_TRUE(url.has_value()) << test.input;
        EXPECT_EQ(url->origin(), test.origin) << test.input;
    }
}

TEST(UrlValidity, AcceptsOnlyInputThatParsesWithoutABase) {
    // Surrounding spaces and newlines are stripped, a bare scheme such as `a:` is enough, and
    // `http:example.com` parses despite its missing slashes. Numbers are checked at their limits:
    // port 65536 is one past the largest, and 0x100000000 is one past the largest IPv4 address.
    const struct {
        const char* input;
        bool valid;
    } cases[] = {
        {"https://example.com", true},
        {"  https://example.com/\n", true},
        {"mailto:someone@example.com", true},
        {"file:", true},
        {"a:", true},
        {"http:example.com", true},
        {"", false},
        {"example.com", false},
        {"//example.com/", false},
        {"/path", false},
        {"1http://example.com", false},
        {"http://", false},
        {"http://exa mple.com/", false},
        {"http://[::1/", false},
        {"http://example.com:65536/", false},
        {"http://user@/", false},
        {"https://0x100000000/", false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(is_valid_absolute_url(test.input), test.valid) << escaped(test.input);
    }
}

TEST(UrlParse, ReadsInvalidUtf8AsReplacementCharacters) {
    // The number of replacement characters matters. The cut-off sequence E2 82 gives one, while
    // the encoded surrogate ED A0 80 gives three, one for each byte, because no valid sequence
    // starts that way. In an `http` host the result is a failure, but in the host of the unknown
    // scheme `sc` it is percent-encoded. The explicit length 21 keeps the zero byte and the `x`
    // behind the 19 characters before them.
    const struct {
        std::string input;
        std::optional<std::string> href;
    } cases[] = {
        {"http://example.com/\xFF", "http://example.com/%EF%BF%BD"},
        {"http://example.com/?\xE2\x82", "http://example.com/?%EF%BF%BD"},
        {"http://example.com/#\xED\xA0\x80", "http://example.com/#%EF%BF%BD%EF%BF%BD%EF%BF%BD"},
        {"sc:\xC0\xAF", "sc:%EF%BF%BD%EF%BF%BD"},
        {"sc://\xF4\x90\x80\x80/", "sc://%EF%BF%BD%EF%BF%BD%EF%BF%BD%EF%BF%BD/"},
        {std::string("http://example.com/\0x", 21), "http://example.com/%00x"},
        {"http://\xFF.example/", std::nullopt},
        {"http://%FF.example/", std::nullopt},
    };
    for (const auto& test : cases) {
        const std::optional<Url> url = Url::parse(test.input);
        // Compares success with success first, so inside the branch below `test.href` is known to
        // hold a value.
        ASSERT_EQ(url.has_value(), test.href.has_value()) << escaped(test.input);
        if (url) {
            EXPECT_EQ(url->href(), *test.href) << escaped(test.input);
        }
    }
}

TEST(PercentEncoding, EncodesEachSetsCharactersAndAllNonAscii) {
    // Holds the ASCII punctuation marks, the first and last digit and letters, the delete
    // character and one two-byte character, so a change to a set's membership shows up as a
    // changed string.
    const std::string printable = " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~\x7F\xC3\xA9";
    // A percent sign stays as it is in every set but `Component`, so text that is already escaped
    // is not escaped twice by the others. The apostrophe is encoded by `SpecialQuery` alone.
    const struct {
        PercentEncodeSet set;
        const char* encoded;
    } cases[] = {
        {PercentEncodeSet::C0Control, " !\"#$%&'()*+,-./09:;<=>?@AZ[\\]^_`az{|}~%7F%C3%A9"},
        {PercentEncodeSet::Fragment, "%20!%22#$%&'()*+,-./09:;%3C=%3E?@AZ[\\]^_%60az{|}~%7F%C3%A9"},
        {PercentEncodeSet::Query, "%20!%22%23$%&'()*+,-./09:;%3C=%3E?@AZ[\\]^_`az{|}~%7F%C3%A9"},
        {PercentEncodeSet::SpecialQuery,
         "%20!%22%23$%&%27()*+,-./09:;%3C=%3E?@AZ[\\]^_`az{|}~%7F%C3%A9"},
        {PercentEncodeSet::Path,
         "%20!%22%23$%&'()*+,-./09:;%3C=%3E%3F@AZ[\\]%5E_%60az%7B|%7D~%7F%C3%A9"},
        {PercentEncodeSet::Userinfo,
         "%20!%22%23$%&'()*+,-.%2F09%3A%3B%3C%3D%3E%3F%40AZ%5B%5C%5D%5E_%60az%7B%7C%7D~%7F%C3%A9"},
        // The same as JavaScript's encodeURIComponent().
        {PercentEncodeSet::Component,
         "%20!%22%23%24%25%26'()*%2B%2C-.%2F09%3A%3B%3C%3D%3E%3F%40AZ%5B%5C%5D%5E_%60az%7B%7C%7D~%"
         "7F%C3%A9"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(utf8_percent_encode(printable, test.set), test.encoded)
            << "set " << static_cast<int>(test.set);
    }
    // The invalid byte becomes U+FFFD first, and its three UTF-8 bytes are what gets encoded.
    EXPECT_EQ(utf8_percent_encode("\xFF", PercentEncodeSet::C0Control), "%EF%BF%BD");
}

TEST(PercentEncoding, DecodesOnlyCompleteEscapes) {
    // Decoding is a single pass: `%25%s%1G` becomes `%%s%1G`, and the new percent sign does not
    // start another escape. Hex digits may be in either case. `%FF` gives the raw byte, so the
    // result need not be valid UTF-8.
    const struct {
        const char* input;
        const char* decoded;
    } cases[] = {
        {"%25%s%1G", "%%s%1G"}, {"\xE2\x80\xBD%25%2E", "\xE2\x80\xBD%."},
        {"a%2", "a%2"},         {"%", "%"},
        {"%c3%A9", "\xC3\xA9"}, {"%FF", "\xFF"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(percent_decode(test.input), test.decoded) << escaped(test.input);
    }
}

TEST(DomainToAscii, LowercasesAsciiAndChecksStd3RulesAndLengthsOnlyWhenStrict) {
    // Strict mode also refuses the underscore, the empty label in `a..example` and the malformed
    // Punycode of `xn--a`, which lenient mode lets through unchanged. A label made of nothing but
    // a zero-width joiner, and empty input, fail in both modes.
    const struct {
        const char* input;
        std::optional<std::string> lenient;
        std::optional<std::string> strict;
    } cases[] = {
        {"Example.COM", "example.com", "example.com"},
        {"Bücher.example", "xn--bcher-kva.example", "xn--bcher-kva.example"},
        {"a_b.example", "a_b.example", std::nullopt},
        {"xn--a.example", "xn--a.example", std::nullopt},
        {"a..example", "a..example", std::nullopt},
        {"\xE2\x80\x8D.example", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
    };
    for (const auto& test : cases) {
        // Leaving out the second argument selects lenient mode.
        EXPECT_EQ(domain_to_ascii(test.input), test.lenient) << escaped(test.input);
        EXPECT_EQ(domain_to_ascii(test.input, /*be_strict=*/true), test.strict)
            << escaped(test.input);
    }
}

TEST(DomainToAscii, FollowsTheCurrentIdnaTableWhereOlderUnicodeDataDiffers) {
    // Each pair must convert alike: the first spelling's status changed in Unicode 15.1 or
    // 16.0 from disallowed (or "ss") to the form on the right.
    const struct {
        // Where `b` or `e` follows a byte escape, the literal is split, because both letters are
        // hex digits and would become part of the escape.
        const char* updated;
        const char* equivalent;
    } cases[] = {
        {"\xE1\x82\xA0.example", "\xE2\xB4\x80.example"},      // U+10A0 -> U+2D00
        {"\xE2\x84\xB2.example", "\xE2\x85\x8E.example"},      // U+2132 -> U+214E
        {"\xF0\xAF\xA5\x9F.example", "\xE7\xAB\xAE.example"},  // U+2F95F -> U+7AEE
        {"a\xE3\x85\xA4"
         "b.example",
         "ab.example"},  // U+3164 ignored
        {"a\xF0\x9D\x85\xB3"
         "b.example",
         "ab.example"},  // U+1D173 ignored
        {"stra\xE1\xBA\x9E"
         "e.example",
         "stra\xC3\x9F"
         "e.example"},  // U+1E9E -> U+00DF
    };
    for (const auto& test : cases) {
        const std::optional<std::string> expected = domain_to_ascii(test.equivalent);
        // Without this check a pair whose two spellings both failed to convert would compare equal
        // and pass.
        ASSERT_TRUE(expected.has_value()) << escaped(test.equivalent);
        EXPECT_EQ(domain_to_ascii(test.updated), expected) << escaped(test.updated);
    }
}

}  // namespace
}  // namespace vessaro
